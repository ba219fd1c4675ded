#!/usr/bin/env bash
# Prints a TCP port of 127.0.0.1 that nothing listens on now, or, given a port,
# says whether it is free (exit status 0) or taken (1).
#
#   free-port.sh          a free port, chosen by the system
#   free-port.sh PORT     0 when PORT is free
set -euo pipefail
python3 - "$@" <<'PY'
import socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0))
except OSError:
    sys.exit(1)
if len(sys.argv) == 1:
    print(s.getsockname()[1])
PY
