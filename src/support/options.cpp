/*
 * Finds one line's delay among ranges that may overlap.
 */
#include "support/options.h"

namespace kvl {

int Options::lineDelay(int line) const {
  int delay = 0;
  // No early exit: a later match must overwrite an earlier one.
  for (const LineDelayRange& range : lineDelays)
    if (range.from <= line && line <= range.to) delay = range.delay;
  return delay;
}

}  // namespace kvl
