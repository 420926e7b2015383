#include "low/low.h"
#include "mid/mid.h"
#include "group/loose.h"
