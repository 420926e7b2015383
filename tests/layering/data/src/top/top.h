#pragma once
#include "mid/mid.h"
#include "base/base.h"
