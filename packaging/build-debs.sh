#!/bin/sh
# Builds the Debian packages (tabview, tabview-screens, keldro, linktest)
# into OUT (default: packages/), from a build of their own in build-deb/
# with Debian's hardening flags, installed below /usr.
#   packaging/build-debs.sh [OUT]
# dpkg-buildflags and dpkg-shlibdeps come from dpkg-dev (setup.sh installs it).
set -eu
cd "$(dirname "$0")/.."
out=${1:-packages}
build=${BUILD_DIR:-build-deb}
jobs=${JOBS:-$(nproc)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# dpkg-buildflags: -fstack-protector-strong, _FORTIFY_SOURCE, relro, bindnow.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"

# The build's identity, which tabview and its display module compare, made
# from the sources and the build's flags: the same sources give the same
# packages, byte for byte.
build_id=$( (find . -path ./.git -prune -o -path "./build*" -prune \
               -o -type f \( -name '*.cc' -o -name '*.h' -o -name CMakeLists.txt \) -print |
             LC_ALL=C sort | xargs sha256sum; echo "$CXXFLAGS") | sha256sum | cut -c1-16)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DTABVIEW_BUILD_ID="$build_id" >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G DEB -B "$out/.cpack" >/dev/null)
mv "$out"/.cpack/*.deb "$out"/
rm -rf "$out/.cpack"
ls -l "$out"/*.deb
