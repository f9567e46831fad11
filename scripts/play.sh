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
# The bot buys upgrades as it plays: on a data folder of its own, so that the
# player's progress is left alone.
echo "no display: playing headless with the auto-play bot (data in build/autoplay-data)" >&2
exec "$exe" --headless --autoplay 5 --data-dir build/autoplay-data --log none "$@"
