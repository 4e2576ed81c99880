#include "driver/entry.h"

#include <cstdio>

namespace kvl {

int runMain(int, char**) {
  std::fputs("Korvale: error KVL001: not built yet\n", stderr);
  return 1;
}

}  // namespace kvl
