#!/usr/bin/env bash
# The main job on the bundled example (used by `make run`): until the
# compiler itself is built, this prints Korvale's usage text.
set -eu
korvale=${1:-build/korvale}
# The binary is named relative to where the script was started; make the
# path absolute before moving into the examples folder.
case "$korvale" in
  /*) ;;
  *) korvale="$PWD/$korvale" ;;
esac
cd "$(dirname "$0")"
"$korvale" --help
