#pragma once
#include <vector>
#include "low/low.h"
  #  include "base/base.h"
