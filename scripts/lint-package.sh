#!/usr/bin/env bash
# Checks a Debian package with lintian: exits non-zero when lintian reports an
# error; prints its warnings and notes. As root it runs lintian as nobody when
# nobody can read the package (lintian advises against running as root).
set -euo pipefail
package=$(realpath "${1:?usage: lint-package.sh PACKAGE.deb}")
as=()
if [ "$(id -u)" -eq 0 ] && runuser -u nobody -- test -r "$package" 2>/dev/null; then
  as=(runuser -u nobody --)
fi
# From /: nobody may not enter the caller's folder (a checkout under /root, say).
cd /
"${as[@]}" lintian --fail-on error "$package"
