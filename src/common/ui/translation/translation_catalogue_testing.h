#pragma once
// Test seam of the translation catalogue: reading from an open stream.

#include <cstdio>

// Adds the pairs read from file (from its current position to its end).
void readTranslations(std::FILE* file);
