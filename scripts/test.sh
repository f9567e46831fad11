#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build and the clang build;
# then builds the Debian package of a release build and lists it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --window-tests

jobs=$(nproc 2>/dev/null || echo 2)
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# One configure + build + ctest stage per preset; each prints its own time.
stage() {
  local preset=$1 start=$SECONDS
  echo "== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== ${preset}: tests"
  ctest --preset "$preset" -j "$jobs"
  echo "== ${preset}: done in $((SECONDS - start)) s"
}

# The Debian package of a release build: only the program and its icon are
# built, then cpack makes the .deb (dependencies from dpkg-shlibdeps) and its
# fields and files are listed.
package() {
  local start=$SECONDS
  echo "== package: release build and cpack -G DEB"
  cmake --preset release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
  cmake --build --preset release -j "$jobs" --target springfling sf_icon
  (
    cd build/release
    rm -f springfling_*.deb
    cpack -G DEB >/dev/null
    dpkg-deb --field springfling_*.deb Package Version Depends Recommends
    dpkg-deb --contents springfling_*.deb
  )
  echo "== package: done in $((SECONDS - start)) s"
}

for preset in dev asan clang; do
  stage "$preset"
done
package
