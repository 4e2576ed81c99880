// Includes the libraries its list names.
#include "low/own.h"
#include "mid/part.h"
#include "top/fine.h"
