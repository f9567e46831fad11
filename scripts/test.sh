#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, the clang build, and
# the arm64 and armhf cross builds with their tests under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
total_start=$SECONDS
bash scripts/install-deps.sh --window-tests --cross
echo "== dependencies: $((SECONDS - total_start)) s"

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

for preset in dev asan clang arm64 armhf; do
  stage "$preset"
done
echo "== all stages done in $((SECONDS - total_start)) s"
