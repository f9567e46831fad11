#!/usr/bin/env bash
# A fuzzing campaign: every fuzz target (or those named) at once, each on one
# core at low priority, for SECONDS, from its seed corpus in tests/fuzz/corpus.
#
#   scripts/fuzz.sh 600                     # ten minutes, every target
#   scripts/fuzz.sh 3600 fuzz_scene         # an hour of scene files
#
# Builds the fuzz preset first. A crash does not end a target's run: the
# input is saved as build/fuzz/campaign/artifacts/<target>-crash-<hash> and
# fuzzing goes on. Inputs that reach new code are kept in
# build/fuzz/campaign/<target>/ (the next campaign starts from them too). At
# the end one line per target: executions, seconds, crashes, timeouts, OOMs.
# docs/testing.md says what to do with a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_scene fuzz_script fuzz_timestamp fuzz_flags fuzz_store fuzz_recording fuzz_model fuzz_picture)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

out=build/fuzz/campaign
mkdir -p "$out/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for t in "${targets[@]}"; do
  mkdir -p "$out/$t"
  nice -n 10 "build/fuzz/tests/fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/$t-" \
    "$out/$t" "tests/fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
done
wait

for t in "${targets[@]}"; do
  # The fork mode's last status line: "#EXECS: cov: ... oom/timeout/crash: O/T/C time: Ss ...".
  line=$(grep -E '^#[0-9]+: cov:' "$out/$t.log" | tail -1 || true)
  execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
  read -r ooms hangs crashes < <(sed -E 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#' <<<"$line")
  time=$(sed -E 's/.* time: ([0-9]+)s.*/\1/' <<<"$line")
  echo "$t: ${execs:-0} executions in ${time:-0} s, ${crashes:-0} crashes, ${hangs:-0} timeouts, ${ooms:-0} OOMs"
done
ls "$out/artifacts"
