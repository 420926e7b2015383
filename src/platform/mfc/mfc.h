#pragma once
// The class library in one include. Further classes add their headers here.

#include "platform/mfc/cmenu.h"
#include "platform/mfc/cwnd.h"
#include "platform/mfc/cwinapp.h"
