#!/usr/bin/env bash
# Checks a Debian package with lintian: exits non-zero when lintian reports an
# error; prints its warnings and notes. As root it runs lintian as nobody when
# nobody can read the package (lintian advises against running as root).
set -euo pipefail
package=${1:?usage: lint-package.sh PACKAGE.deb}
as=()
if [ "$(id -u)" -eq 0 ] && runuser -u nobody -- test -r "$package" 2>/dev/null; then
  as=(runuser -u nobody --)
fi
"${as[@]}" lintian --fail-on error "$package"
