#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KIOLAN_BUILD_DIR).
# KIOLAN_CMAKE_FLAGS adds CMake arguments (separated by spaces, e.g.
# -DKIOLAN_SANITIZE=address); KIOLAN_BUILD_TARGETS builds only those targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
read -r -a flags <<<"${KIOLAN_CMAKE_FLAGS:-}"
# Targets may be given over several lines.
read -r -d '' -a targets <<<"${KIOLAN_BUILD_TARGETS:-all}" || true
[ -f "$build/CMakeCache.txt" ] ||
  echo "First build in $build: it takes several minutes (later runs rebuild only what changed)."
cmake -S "$top" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${flags[@]+"${flags[@]}"} >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
