#pragma once
// Includes a header of a library above its own.
#include "low/own.h"
#include "top/thing.h"
