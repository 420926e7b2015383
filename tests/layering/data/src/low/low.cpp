#include "low/low.h"
#include "mid/mid.h"
#include "group/loose.h"
#include "low/inner/inner.h"
