#pragma once
// Where the set-up pages' popup window goes: the set-up model's own record.

#include "common/wizard/dialog/menu/tab_info.h"
