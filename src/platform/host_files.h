// The host's file system, as the line files use it.
#pragma once
