#include "tool/tool.h"
#include "mid/mid.h"
