#include "mid.h"
#include "mid/detail/helper.h"
#include <top/top.h>
// #include "top/top.h"
