#pragma once
// gunwale config convert: a configuration converted along the version
// graph to another version.

#include <cstdio>

int runConfigConvert(int argc, char** argv);
void configConvertUsage(std::FILE* out);
