#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the AddressSanitizer + UndefinedBehaviorSanitizer build, the clang build,
# and the fuzz build, whose tests run each fuzz target for 20 s from its seed
# corpus (docs/testing.md).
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

for preset in dev asan clang fuzz; do
  stage "$preset"
done
