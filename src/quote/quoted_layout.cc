#include "quote/quoted_layout.h"
