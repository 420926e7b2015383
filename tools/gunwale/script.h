#pragma once
// gunwale script: checking and compiling task scripts.

#include <cstdio>

int runScript(int argc, char** argv);
void scriptUsage(std::FILE* out);
