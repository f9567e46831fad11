#!/usr/bin/env bash
# Installs what is missing, builds the game, and plays it: in a window when
# there is a display, else headless with the auto-play bot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target springfling
exe=build/release/src/app/springfling
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$exe" "$@"
fi
echo "no display: playing headless with the auto-play bot" >&2
exec "$exe" --headless --autoplay 5 --log none "$@"
