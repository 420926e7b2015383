#pragma once
// The process-wide lock around every parse of a script, the syntax
// checker's and the rule engine's compiles alike: the scanner's locations,
// the compiler's passed-event counter and the parser heap are process-wide,
// so only one script is parsed at a time. Each plug-in instance acquires it
// once when it is made and releases it once when it goes; the first
// acquisition creates the mutex and the release that brings the count to 0
// deletes it. Whoever also takes the rule engines' lock takes that one
// first. Every release also frees the compiler's process-wide state through
// the installed release hook.

#include "common/foundation/lock.h"

void acquireScriptParserLock();
void releaseScriptParserLock();
// Takes and releases the lock, so that a running compilation has finished.
void waitScriptParserIdle();
// The mutex while some instance holds the lock; null otherwise (nothing is
// then locked).
lock::MutexI* scriptParserMutex();
// Frees what the compiler keeps process-wide (its parser heap; with the
// last release also the rule engines' lock); both are made again on their
// next use. Called after each release, with last set when no instance holds
// the lock any more. Null: nothing.
void setScriptParserReleaseHook(void (*hook)(bool last));
