#!/usr/bin/env bash
# The include check of the build (cmake/CheckLayers.cmake) with the folders the
# build gave each library: every library's sources pass as they are, and a
# source that includes a folder above its library fails the check, naming it.
# $1: the build folder, $2: the source folder.
set -euo pipefail
build=$1
top=$2
check=$top/cmake/CheckLayers.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The folders the build allows a library, as the build wrote them.
folders_of() {
  local list=$build/layers/$1.cmake
  [ -f "$list" ] || { echo "no layer list for $1 in $build/layers" >&2; exit 1; }
  sed -n 's/^set(FOLDERS "\(.*\)")$/\1/p' "$list"
}

# Runs the check on one source of one's own, as if it belonged to the library.
check_source() {
  local library=$1 source=$2 folders
  folders=$(folders_of "$library" 2>&1)
  printf 'set(TARGET_NAME %s)\nset(FOLDERS "%s")\nset(SOURCES "%s")\n' "$library" "$folders" "$source" \
    >"$work/list.cmake"
  cmake -DLIST_FILE="$work/list.cmake" -DROOT="$work" -P "$check" 2>&1
}

# 1. The sources as they are.
for list in "$build"/layers/*.cmake; do
  if ! out=$(cmake -DLIST_FILE="$list" -DROOT="$top" -P "$check" 2>&1); then
    fail "$(basename "$list" .cmake): $out"
  fi
done

# 2. An include of a folder above the library fails; one below passes. A test
#    program may include what its folder's library and the tests' support link.
#    library            included folder         expected
cases="kiolan_platform      client/database        refused
kiolan_platform      widgets                refused
kiolan_platform      client/configuration   refused
kiolan_widgets       client/frame           refused
kiolan_configuration client/database        refused
kiolan_configuration widgets                refused
kiolan_config_tool   client/database        refused
kiolan_database      client/configuration   allowed
kiolan_frame         widgets                allowed
relevo_core          widgets                allowed
kiolan_config_tool   client/configuration   allowed
kiolan_database      client/sessions        refused
kiolan_frame         client/workstation     refused
kiolan_workstation   client/sessions        refused
kiolan_plans         client/sessions        refused
kiolan_update        client/startup         refused
kiolan_sessions      client/startup         refused
kiolan_sessions      client/login           refused
kiolan_login         client/setup           refused
kiolan_login         client/registration    refused
kiolan_setup         client/startup         refused
kiolan_registration  client/app             refused
kiolan_startup       client/app             refused
kiolan_config_tool   client/sessions        refused
relevo_core          client/database        refused
relevo_core          speech                 refused
kiolan_config_tool   speech                 refused
kiolan_platform      speech                 refused
kiolan_accessibility speech                 refused
kiolan_speech        platform               allowed
kiolan_speech        widgets                refused
kiolan_app           speech                 allowed
kiolan_formats       client/update          refused
kiolan_formats       updater                refused
relevo_core          formats                allowed
kiolan_update        formats                allowed
kiolan_sessions      client/plans           allowed
kiolan_login         client/sessions        allowed
kiolan_app           client/startup         allowed
kiolan_startup       client/setup           allowed
test_platform        client/app             refused
test_platform        client/frame           refused
test_platform        client/database        allowed
test_sessions        client/login           refused
test_sessions        client/app             refused
test_sessions        client/plans           allowed
test_app             client/startup         allowed"
while read -r library folder expected; do
  source=$work/Fixture.cpp
  printf '#include <QString>\n#include "%s/Anything.h"\n' "$folder" >"$source"
  if out=$(check_source "$library" "$source"); then
    [ "$expected" = allowed ] || fail "$library may include $folder"
  else
    if [ "$expected" = allowed ]; then
      fail "$library refused $folder: $out"
    elif ! grep -q "Fixture.cpp: #include \"$folder/Anything.h\" ($folder is not below $library)" <<<"$out"; then
      fail "$library: the refusal does not name the include: $out"
    fi
  fi
done <<<"$cases"

[ "$failures" -eq 0 ] && echo "layer check: all cases as expected"
exit $((failures > 0))
