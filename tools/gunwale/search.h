#pragma once
// gunwale search: a forensic search over a recording, one line per result.

#include <cstdio>

int runSearch(int argc, char** argv);
void searchUsage(std::FILE* out);
