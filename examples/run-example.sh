#!/usr/bin/env bash
# The main job on the bundled example (used by `make run`): compiles the
# BASIC program hello.bas into an executable and runs it in the built-in
# simulator, which prints what the program writes to the screen.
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
# The free replacement OS ROM beside the project, when it is there, gives
# the simulator the floating-point package.
rom=()
[ -f ../../shared/roms/altirraos-xl.rom ] && rom=(--rom ../../shared/roms/altirraos-xl.rom)
"$korvale" hello.bas -o "$out/hello.xex" --sim "${rom[@]}"
