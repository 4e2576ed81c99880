#!/usr/bin/env bash
# The main job on the bundled example (used by `make run`): assembles
# hello.asm into an executable and runs it in the built-in simulator, which
# prints what the program writes to the screen.
set -eu
korvale=${1:-build/korvale}
# The binary is named relative to where the script was started; make the
# path absolute before moving into the examples folder.
case "$korvale" in
  /*) ;;
  *) korvale="$PWD/$korvale" ;;
esac
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$korvale" --assemble hello.asm -o "$out/hello.xex" --sim
