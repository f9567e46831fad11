#!/usr/bin/env bash
# Installs what is missing, checks the layout (clang-format), builds, and runs
# every test: the normal build (then clang-tidy over it), the AddressSanitizer
# + UndefinedBehaviorSanitizer build and the clang build.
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

# Layout first (seconds), then the builds; clang-tidy reads the dev build's
# compile database, so it runs after that build.
bash scripts/lint.sh format
stage dev
bash scripts/lint.sh tidy build/dev
for preset in asan clang; do
  stage "$preset"
done
