#pragma once
// The class library in one include. Further classes add their headers here.

#include "platform/mfc/cdc.h"
#include "platform/mfc/cdialog.h"
#include "platform/mfc/cmenu.h"
#include "platform/mfc/controls.h"
#include "platform/mfc/cwinapp.h"
#include "platform/mfc/cwnd.h"
#include "platform/mfc/gdi_objects.h"
#include "platform/mfc/message_map.h"
#include "platform/mfc/value_types.h"
