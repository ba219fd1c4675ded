#!/usr/bin/env bash
# Runs each fuzz target of fuzz/ for SECONDS, one after the other, under
# nice -n 19, starting from its committed seeds (fuzz/corpus/TARGET/). Builds
# them first with clang into build-fuzz/ (or $KIOLAN_FUZZ_BUILD_DIR), installing
# clang and its sanitizer runtimes when missing. Fails on the first crash, leak,
# time-out or memory excess; the input that caused it is kept in
# build-fuzz/artifacts/. What each target found grows in build-fuzz/corpus/.
#
#   fuzz.sh SECONDS [TARGET...]    e.g. fuzz.sh 600, fuzz.sh 60 fuzz_update_archive
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${1:?usage: fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(
  fuzz_config_files fuzz_local_settings fuzz_hand_over
  fuzz_update_description fuzz_removal_list fuzz_update_archive fuzz_archive_entries
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
"$top/scripts/install-deps.sh"

[ -f "$build/CMakeCache.txt" ] ||
  echo "First fuzz build in $build: it takes several minutes."
nice -n 19 cmake -S "$top" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKIOLAN_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
nice -n 19 cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  # -timeout: seconds one input may take; -rss_limit_mb: memory the process may hold.
  nice -n 19 "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$corpus" "$top/fuzz/corpus/$target" >"$build/$target.log" 2>&1 || {
    tail -n 60 "$build/$target.log"
    echo "fuzz.sh: $target FAILED (log: $build/$target.log)"
    exit 1
  }
  # The last status line and the final counts.
  grep -E '^#[0-9]+.*(DONE|pulse)' "$build/$target.log" | tail -n 1
  grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)' "$build/$target.log" | tr '\n' ' '
  echo
  echo "$target: passed"
done
