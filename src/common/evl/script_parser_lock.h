#pragma once
// The process-wide lock around every compilation of a script model: the
// scanner's locations, the compiler's passed-event counter and the parser
// heap are process-wide, so only one script is compiled at a time. Each
// plug-in instance acquires it once when it is made and releases it once
// when it goes; the first acquisition creates the mutex and the release
// that brings the count to 0 deletes it. Every release also frees the
// compiler's process-wide state through the installed release hook.

#include "common/foundation/lock.h"

void acquireScriptParserLock();
void releaseScriptParserLock();
// Takes and releases the lock, so that a running compilation has finished.
void waitScriptParserIdle();
// The mutex while some instance holds the lock; null otherwise.
lock::MutexI* scriptParserMutex();
// Frees what the compiler keeps process-wide (its parser heap, the rule
// engines' lock); both are made again on their next use. Null: nothing.
void setScriptParserReleaseHook(void (*hook)());
