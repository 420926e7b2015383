#pragma once
// The subcommands of gunwale. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 bad input, 2 bad arguments.

#include <cstdio>

int runDump(int argc, char** argv);
void dumpUsage(std::FILE* out);
int runConfig(int argc, char** argv);
void configUsage(std::FILE* out);
int runTranslate(int argc, char** argv);
void translateUsage(std::FILE* out);
int runStyle(int argc, char** argv);
void styleUsage(std::FILE* out);
int runColordb(int argc, char** argv);
void colordbUsage(std::FILE* out);
int runRules(int argc, char** argv);
void rulesUsage(std::FILE* out);
int runFit(int argc, char** argv);
void fitUsage(std::FILE* out);
int runScene(int argc, char** argv);
void sceneUsage(std::FILE* out);
int runHost(int argc, char** argv);
void hostUsage(std::FILE* out);
