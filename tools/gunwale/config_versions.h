#pragma once
// gunwale config versions and gunwale config check: the versions the
// conversion graph knows, and a configuration checked against the rules of
// its version.

#include <cstdio>

int runConfigVersions(int argc, char** argv);
void configVersionsUsage(std::FILE* out);
int runConfigCheck(int argc, char** argv);
void configCheckUsage(std::FILE* out);
