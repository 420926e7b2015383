#include "top/top.h"
#include "tool/tool.h"
