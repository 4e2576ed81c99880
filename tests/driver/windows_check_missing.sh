#!/bin/sh
# The Windows check when the tools to cross-build and run korvale.exe are
# missing: a skip on a developer's machine, a failure in CI, which installs
# them (.ci/run).
tools="x86_64-w64-mingw32-g++-posix (Debian package g++-mingw-w64-x86-64-posix) and wine (package wine)"
if [ "${CI:-}" = true ]; then
  echo "Windows check: $tools are needed in CI and were not found when the build was configured"
  exit 1
fi
echo "Windows check skipped: $tools not found; install them and configure the build again"
exit 77
