#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KIOLAN_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
[ -f "$build/CMakeCache.txt" ] ||
  echo "First build in $build: it takes several minutes (later runs rebuild only what changed)."
cmake -S "$top" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
