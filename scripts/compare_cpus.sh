#!/usr/bin/env bash
# Plays the same runs on two builds of the game and compares their output byte
# for byte: the host's build (x86-64) and a cross build run under qemu-user.
# Same scene, script, seed and --now: a scripted run with dumps on the test
# scene, the scripted flight with dumps, a batch of auto-play runs of the
# shipped scene with the bot's report, and the replay of a window session
# recorded on x86-64 (tests/app/data/window_flight.sfrec, made by
# scripts/record_window_session.sh). The stores at the end are compared too. The cross presets register it as the
# ctest test CrossCpu.ReplaysMatchTheHost.
#
#   compare_cpus.sh HOST_EXE EMULATOR TARGET_EXE
#
# On a difference it prints the first line where the two differ and fails.
set -euo pipefail
if (($# != 3)); then
  echo "usage: compare_cpus.sh HOST_EXE EMULATOR TARGET_EXE" >&2
  exit 2
fi
host=$1 emulator=$2 target=$3
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ ! -x "$host" ]]; then
  echo "compare_cpus.sh: no host build at $host (build the dev preset first)" >&2
  exit 1
fi
runs="${SF_COMPARE_RUNS:-20}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

data="$root/tests/app/data"
scenes="$root/tests/game/run/scenes"
now="2024-03-03 14:05:09"
cases=(
  "driver|--headless --scene $data/driver_scene.json --script $data/driver_script.txt --log jsonl --now '$now' --seed 7"
  "flight|--headless --scene $scenes/flight.json --script $scenes/flight.script --log jsonl --seed 3 --now '$now' --seconds 21"
  "autoplay|--headless --autoplay $runs --policy cheapest --seed 9 --fps 30 --now '$now' --scene $root/assets/scenes/main.json --log jsonl --report @DIR@/runs.csv"
  "window|--replay $data/window_flight.sfrec --scene $scenes/flight.json --log jsonl"
)

# first_difference FILE_A FILE_B: the first differing line of both, numbered.
first_difference() {
  local line
  line=$(cmp "$1" "$2" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p')
  if [[ -z "$line" ]]; then
    cmp "$1" "$2" 2>&1 || true  # one is a prefix of the other
    return
  fi
  echo "  first difference at line $line:"
  echo "  host:   $(sed -n "${line}p" "$1" | cut -c1-400)"
  echo "  target: $(sed -n "${line}p" "$2" | cut -c1-400)"
}

failed=0
for c in "${cases[@]}"; do
  name=${c%%|*}
  args=${c#*|}
  for side in host target; do
    dir="$scratch/$name-$side"
    mkdir -p "$dir/data"
    run_args=${args//@DIR@/$dir}
    if [[ $side == host ]]; then
      exe="'$host'"
    else
      exe="$emulator '$target'"
    fi
    if ! eval "$exe $run_args --data-dir '$dir/data'" >"$dir/out.jsonl" 2>"$dir/err.txt"; then
      echo "$name: the $side build failed:" >&2
      cat "$dir/err.txt" >&2
      exit 1
    fi
    eval "$exe store --data-dir '$dir/data' list" >"$dir/store.json"
  done
  if [[ $name == autoplay ]]; then
    played=$(($(wc -l <"$scratch/$name-host/runs.csv") - 1))
    if ((played != runs)); then
      echo "autoplay: the report has $played runs, not $runs" >&2
      failed=1
    fi
  fi
  for file in out.jsonl runs.csv store.json; do
    a="$scratch/$name-host/$file" b="$scratch/$name-target/$file"
    [[ -e "$a" || -e "$b" ]] || continue
    if cmp -s "$a" "$b"; then
      echo "$name: $file the same ($(wc -l <"$a") lines, $(wc -c <"$a") bytes)"
    else
      echo "$name: $file DIFFERS between $host and $target"
      first_difference "$a" "$b"
      failed=1
    fi
  done
done
exit "$failed"
