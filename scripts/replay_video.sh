#!/usr/bin/env bash
# Turns a session's recording into a video: the replay drawn offscreen, 30
# pictures a second, encoded by ffmpeg (H.264 in MP4).
#
#   replay_video.sh RECORDING OUT.mp4 [springfling options, e.g. --scene FILE]
#
# EXE names the game to use (default: the dev build's). A recording that
# stops short makes a video up to where it stops (said on standard error).
set -euo pipefail
if (($# < 2)); then
  echo "usage: replay_video.sh RECORDING OUT.mp4 [--scene FILE ...]" >&2
  exit 2
fi
recording=$1 out=$2
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${EXE:-$root/build/dev/src/app/springfling}"
command -v ffmpeg >/dev/null || {
  echo "replay_video.sh: ffmpeg is not installed (scripts/install-deps.sh)" >&2
  exit 1
}
pictures="$(mktemp -d)"
trap 'rm -rf "$pictures"' EXIT
status=0
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "$exe" --replay "$recording" --render --video "$pictures" \
  --log none "$@" || status=$?
# 3: the recording stops short; the video goes to where it stops.
if ((status != 0 && status != 3)); then exit "$status"; fi
if ! compgen -G "$pictures/frame-*.png" >/dev/null; then
  echo "replay_video.sh: the replay drew no picture" >&2
  exit 1
fi
ffmpeg -loglevel error -y -framerate 30 -i "$pictures/frame-%06d.png" \
  -vf 'scale=trunc(iw/2)*2:trunc(ih/2)*2' -c:v libx264 -pix_fmt yuv420p -movflags +faststart "$out"
echo "replay_video.sh: $(find "$pictures" -name 'frame-*.png' | wc -l) pictures into $out"
exit "$status"
