#!/usr/bin/env bash
# The main job on the bundled example (used by `make run`).
set -eu
korvale=${1:-build/korvale}
cd "$(dirname "$0")"
"$korvale" --help
