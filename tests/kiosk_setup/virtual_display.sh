# Sourced by the kiosk tests that need an X server.
#
# start_virtual_display WORK [Xvfb ARGUMENTS...]: starts Xvfb on a display it
# picks itself, no TCP; once it answers, its pid is in xvfb_pid and its name
# (":N") in display. Calls the caller's fail when it does not start.
start_virtual_display() {
  local work=$1
  shift
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  display=:$(head -n 1 "$work/display")
}
