#pragma once
// Includes only its own library and support.
#include <vector>

#include "low/upward.h"
#include "support/text.h"
