#!/usr/bin/env bash
# Runs one fuzz target for a fixed time: run_target.sh TARGET SECONDS SEEDS
# FOUND ARTIFACTS. New inputs go to FOUND (the seed corpus in the tree is only
# read), a crashing input to ARTIFACTS/<target>-crash-...; the exit code is
# the fuzzer's (0: nothing found).
set -euo pipefail
target=$1 seconds=$2 seeds=$3 found=$4 artifacts=$5
mkdir -p "$found" "$artifacts"
name=$(basename "$target")
# Leaks are checked at the end of every input; -timeout marks an input that
# runs longer than 10 s as a hang; -rss_limit_mb one that takes too much memory.
exec "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/$name-" "$found" "$seeds"
