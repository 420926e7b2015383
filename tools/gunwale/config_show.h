#pragma once
// gunwale config show and gunwale config roundtrip: a configuration blob
// loaded into the configuration record, printed or stored again.

#include <cstdio>

int runConfigShow(int argc, char** argv);
void configShowUsage(std::FILE* out);
int runConfigRoundtrip(int argc, char** argv);
void configRoundtripUsage(std::FILE* out);
