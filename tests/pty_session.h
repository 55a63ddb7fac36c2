// Runs a program on a real pseudo-terminal, for the terminal tests.
#pragma once
