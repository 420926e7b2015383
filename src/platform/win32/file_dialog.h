#pragma once
// The common file dialogs in one include.

#include "platform/win32/file_dialog/file_dialog.h"
