#pragma once
// gunwale analyse: a capture's metadata through the world state, one line
// per event it raises.

#include <cstdio>

int runAnalyse(int argc, char** argv);
void analyseUsage(std::FILE* out);
