#!/usr/bin/env bash
# Installs what is missing, checks the layout (clang-format), builds, and runs
# every test: the normal build (then clang-tidy over it), the AddressSanitizer
# + UndefinedBehaviorSanitizer build, the clang build, the arm64 and armhf
# cross builds with their tests under qemu-user, and the fuzz build, whose
# tests run each fuzz target for 20 s from its seed corpus (docs/testing.md);
# then the balance report of a small batch, and the README's install and
# Debian package checked on a fresh clone.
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

# The install and the Debian package as README.md gives them, on a fresh
# clone: the installed tree, the AppStream entry (appstreamcli) and the .deb
# (lintian, no error and no warning) are checked (scripts/check_package.sh).
package() {
  local start=$SECONDS
  echo "== package: the README's install and cpack -G DEB on a fresh clone"
  bash scripts/check_package.sh
  echo "== package: done in $((SECONDS - start)) s"
}

# Layout first (seconds), then the builds; clang-tidy reads the dev build's
# compile database, so it runs after that build.
bash scripts/lint.sh format
stage dev
bash scripts/lint.sh tidy build/dev
for preset in asan clang arm64 armhf fuzz; do
  stage "$preset"
done

# The balance report from a fresh small batch of the dev build: a few runs of
# each policy and of each band of levels; the page and its plots must come out
# of the bot's CSV.
report_stage() {
  local start=$SECONDS out=build/balance py
  py=$(command -v /usr/bin/python3 || command -v python3)  # Debian's, which has matplotlib
  echo "== balance report: small batch"
  rm -rf "$out"
  "$py" scripts/run_batches.py --out "$out/csv" --exe build/dev/src/app/springfling --runs 3 --jobs "$jobs" \
    --bands 1-10,41-50 --sessions 2 --session-runs 3 --first 2
  "$py" scripts/balance_report.py --out "$out/report" "$out"/csv/*.csv
  for f in index.html levels.png distance.png roads.png lengths.png offline.png framing.png; do
    test -s "$out/report/$f" || { echo "balance report: $f is missing" >&2; return 1; }
  done
  # The page counts the runs of the CSV files it was given.
  local runs
  runs=$("$py" -c 'import csv,sys; print(sum(len(list(csv.DictReader(open(p)))) for p in sys.argv[1:]))' "$out"/csv/*.csv)
  grep -q ">$runs runs in " "$out/report/index.html" || { echo "balance report: the page does not count $runs runs" >&2; return 1; }
  echo "== balance report: done in $((SECONDS - start)) s"
}
report_stage
package
echo "== all stages done in $((SECONDS - total_start)) s"
