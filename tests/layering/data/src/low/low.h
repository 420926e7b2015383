#pragma once
#include "base/base.h"
#include "group/all.h"
#include "low/other.h"
