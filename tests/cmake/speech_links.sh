#!/usr/bin/env bash
# The programs that have nothing to say, relevo, relevo-publish and
# kiolan-config, load no speech and no sound library (Qt's TextToSpeech and
# Multimedia); kiolan, which speaks, loads both. $1: the build folder.
set -euo pipefail
build=$1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The shared libraries a program loads, as the dynamic loader resolves them.
libraries_of() {
  [ -x "$build/$1" ] || { echo "$build/$1 is not built" >&2; return 1; }
  ldd "$build/$1" | awk '{print $1}'
}

speech_and_sound='libQt6(TextToSpeech|Multimedia)'

for program in relevo relevo-publish kiolan-config; do
  if ! libraries=$(libraries_of "$program"); then
    fail "$program: not built"
  elif found=$(grep -E "$speech_and_sound" <<<"$libraries"); then
    fail "$program loads $(tr '\n' ' ' <<<"$found")"
  fi
done

if ! libraries=$(libraries_of kiolan); then
  fail "kiolan: not built"
else
  for library in libQt6TextToSpeech libQt6Multimedia; do
    grep -q "^$library" <<<"$libraries" || fail "kiolan does not load $library"
  done
fi

[ "$failures" -eq 0 ] && echo "speech links: relevo, relevo-publish and kiolan-config load no speech or sound"
exit $((failures > 0))
