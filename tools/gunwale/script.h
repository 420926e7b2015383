#pragma once
// gunwale script: checking and compiling task scripts.

#include <cstdio>
#include <string>

int runScript(int argc, char** argv);
void scriptUsage(std::FILE* out);
// The line a compiler message names ("... in line N" or "in lines N"), 0
// when it names none.
int compilerMessageLine(const std::string& message);
