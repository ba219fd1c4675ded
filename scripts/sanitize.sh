#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole suite through scripts/test.sh; then with
# ThreadSanitizer into build-tsan/ and runs the tests of the database worker,
# the duties, the sessions and their charge journal. Each program stops at its
# first report; every report (from a test or from a program a test starts) is
# written to a log of the run's folder, and any report fails the script.
# Suppressions (scripts/sanitizers/*.supp) cover reports inside Qt or the
# system's libraries only, each with its reason.
#
#   sanitize.sh [address|thread]...    both by default, address first
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
supp=$top/scripts/sanitizers
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(address thread)

# Not run under a sanitizer:
# - package: it makes the Debian package of the build and installs it on the
#   machine; an instrumented build is no package to install, and the test runs
#   only shell tools over it.
# - kiosk_visitor_account: it runs sudo and the kiosk's root helpers (shell
#   scripts) with two real accounts; no code of this build runs in it.
excluded='^(package|kiosk_visitor_account)$'

# The worker and what runs on it: the database worker, the sessions and the
# charge journal, the start-up, the whole client on the fakes (the workstation's
# duties, the sessions' flow, an unanswering database) and the client program itself.
# Not the update check's tests nor the look's: their fixtures start an HTTP
# server or the client with QProcess before the client under test, and QProcess
# starts a child with a vfork-like clone that ThreadSanitizer does not follow;
# from then on it no longer sees the locks the main thread takes and reports a
# race on any data they guard (a queue guarded by a mutex in twenty lines
# besides a QProcess shows the same). Their work runs through the same worker
# as the heartbeat's, which is checked here.
threaded='^(database|sessions|app|startup|end_to_end)$'
threaded_targets="kiolan test_database test_sessions test_app test_startup test_end_to_end"
threaded_filter='-HandOver/UpdateCheckTest.*:WaitingScreenTest.*:Starter/UpdaterStartTest.*:Files/LookTest.*:LookFixture.*'

# die_after_fork=0 (ThreadSanitizer): a child forked by a threaded program (the
# client, or a test starting another program) may start a thread before it
# executes the new program; the sanitizer cannot follow such a child and would
# end it.

export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}

# Fails when a report was written to a log under $1.
no_reports() {
  local logs=$1 found
  found=$(find "$logs" -type f -size +0 | sort)
  if [ -n "$found" ]; then
    for log in $found; do
      echo "--- $log"
      head -n 60 "$log"
    done
    return 1
  fi
}

run_address() {
  local logs; logs=$(mktemp -d /tmp/kiolan-asan.XXXXXX)
  echo "== AddressSanitizer and UndefinedBehaviorSanitizer: build-asan/, the whole suite"
  local status=0
  KIOLAN_BUILD_DIR=$top/build-asan KIOLAN_CMAKE_FLAGS=-DKIOLAN_SANITIZE=address \
    ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$logs/asan" \
    LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp:log_path=$logs/ubsan" \
    nice -n 19 "$top/scripts/test.sh" -E "$excluded" || status=$?
  no_reports "$logs" || status=1
  [ "$status" -eq 0 ] && rm -rf "$logs"
  return "$status"
}

run_thread() {
  local logs; logs=$(mktemp -d /tmp/kiolan-tsan.XXXXXX)
  echo "== ThreadSanitizer: build-tsan/, the threaded tests"
  local status=0
  KIOLAN_BUILD_DIR=$top/build-tsan KIOLAN_CMAKE_FLAGS=-DKIOLAN_SANITIZE=thread \
    KIOLAN_BUILD_TARGETS="$threaded_targets" \
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$supp/tsan.supp:log_path=$logs/tsan" \
    GTEST_FILTER="$threaded_filter" nice -n 19 "$top/scripts/test.sh" -R "$threaded" || status=$?
  no_reports "$logs" || status=1
  [ "$status" -eq 0 ] && rm -rf "$logs"
  return "$status"
}

for kind in "${kinds[@]}"; do
  case $kind in
    address) run_address || { echo "sanitize.sh: FAILED under AddressSanitizer/UndefinedBehaviorSanitizer"; exit 1; } ;;
    thread) run_thread || { echo "sanitize.sh: FAILED under ThreadSanitizer"; exit 1; } ;;
    *) echo "unknown sanitizer: $kind (address or thread)" >&2; exit 2 ;;
  esac
done
echo "sanitize.sh: passed (${kinds[*]}), no report"
