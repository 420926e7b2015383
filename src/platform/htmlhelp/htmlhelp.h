#pragma once
// Help viewers and document opening.

#include "platform/htmlhelp/help_viewers.h"
#include "platform/htmlhelp/html_help.h"
#include "platform/htmlhelp/shell_execute.h"
