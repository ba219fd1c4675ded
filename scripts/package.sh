#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, makes a release build
# in build-package/ (or $KIOLAN_PACKAGE_DIR), without the tests, packs it with
# CPack and checks the package with lintian (an error fails it). Prints the
# package's path and the command that installs it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_PACKAGE_DIR:-$top/build-package}

"$top/scripts/install-deps.sh"
echo "Building the package in $build (a release build: several minutes the first time)"
cmake -S "$top" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/kiolan_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/kiolan_*.deb)

echo "lintian $package:"
"$top/scripts/lint-package.sh" "$package"
echo "$package"
echo "Install it with: apt-get install $package"
