#pragma once
// The editing component in one include: the "Scintilla" window class, its
// messages and notifications (namespace sci) and the registration of the
// module "SciLexer.dll" that provides it.

#include "platform/scintilla/editor/editor.h"
#include "platform/scintilla/editor/messages.h"
