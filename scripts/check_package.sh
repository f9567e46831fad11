#!/usr/bin/env bash
# The install and the Debian package exactly as README.md gives them, on a
# fresh clone of this commit (build/fresh-clone, its own build folder):
#  1. the commands of the README's "Installing" block, in their order, with
#     HOME pointing at a scratch folder (so that ~/.local is a fresh prefix
#     and the game plays on a fresh save); the line that plays the game runs
#     in a window for 2 s of game time (under xvfb-run when there is no
#     display);
#  2. the installed tree: every file the install puts there, the AppStream
#     entry through `appstreamcli validate --no-net`;
#  3. the first command of the README's Debian package block (cpack), then
#     lintian on the two .debs (`--display-info --pedantic`): any error or
#     warning fails; the packages' own program, unpacked, plays a headless run.
# Prints lintian's and appstreamcli's whole output.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
clone=$src/build/fresh-clone
scratch=$src/build/fresh-home

fail() {
  echo "check_package.sh: $*" >&2
  exit 1
}

if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  echo "check_package.sh: the tree has changes not committed; the fresh clone has only HEAD" >&2
fi
rm -rf "$clone" "$scratch"
git clone -q --no-hardlinks "$src" "$clone"
mkdir -p "$scratch"

# The shell block that follows a heading of README.md.
block() {
  awk -v heading="$1" '
    $0 == heading { found = 1; next }
    found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$clone/README.md"
}
mapfile -t install_lines < <(block "## Installing")
((${#install_lines[@]} >= 3)) || fail "README.md: no Installing block of three commands"

run_line() {
  echo "\$ $1"
  (cd "$clone" && HOME=$scratch bash -euo pipefail -c "$1") || fail "README.md's command failed: $1"
}
run_line "${install_lines[0]}"
run_line "${install_lines[1]}"
# The third command plays the installed game: the same program, stopped after
# two seconds of play.
play=${install_lines[2]%%#*}
play="${play%"${play##*[![:space:]]}"} --seconds 2"
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  command -v xvfb-run >/dev/null || fail "no display and no xvfb-run to play the installed game in"
  play="env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1400x24' $play"
fi
run_line "$play"

prefix=$scratch/.local
for f in bin/springfling share/springfling/assets/scenes/main.json share/springfling/fonts/wqy-microhei.ttc \
  share/springfling/content/ui/coin.png share/applications/springfling.desktop \
  share/metainfo/org.example.springfling.metainfo.xml share/man/man6/springfling.6.gz \
  share/icons/hicolor/scalable/apps/springfling.svg share/doc/springfling/copyright \
  share/doc/springfling/changelog.gz; do
  [[ -s "$prefix/$f" ]] || fail "the install has no $f"
done
for px in 16 32 48 64 128 256 512; do
  [[ -s "$prefix/share/icons/hicolor/${px}x${px}/apps/springfling.png" ]] || fail "the install has no ${px}x${px} icon"
done
[[ -s "$scratch/.local/share/springfling/settings.db" ]] || fail "the installed game saved no progress"
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$prefix/share/metainfo/org.example.springfling.metainfo.xml"

# The Debian package: the README's cpack line (its second line installs the
# package system-wide, which a check leaves to the reader).
deb_line=$(grep -m1 -E '^cd build/release && cpack -G DEB' "$clone/README.md" || true)
[[ -n "$deb_line" ]] || fail "README.md: no line \"cd build/release && cpack -G DEB\""
run_line "${deb_line%%#*}"
debs=("$clone"/build/release/springfling_*.deb "$clone"/build/release/springfling-data_*.deb)
for deb in "${debs[@]}"; do
  [[ -s "$deb" ]] || fail "cpack made no $(basename "$deb")"
  dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends Recommends
  echo
done
echo "== lintian --display-info --pedantic"
lintian_out=$(lintian --display-info --pedantic "${debs[@]}" 2>&1 | grep -v "^running with root privileges" || true)
[[ -n "$lintian_out" ]] && echo "$lintian_out"
if grep -q "^[EW]: " <<<"$lintian_out"; then
  fail "lintian reports errors or warnings on the packages"
fi
echo "lintian: no error, no warning"

# Both packages unpacked into one tree, as installing them would lay them out.
unpacked=$scratch/deb
for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$unpacked"; done
[[ -x "$unpacked/usr/games/springfling" ]] || fail "the package has no usr/games/springfling"
(cd "$scratch" && "$unpacked/usr/games/springfling" --headless --autoplay 1 --data-dir "$scratch/deb-data" --log none) |
  grep -q "1 played, 1 ended" || fail "the packaged game does not play a run"
echo "packages: $(basename -a "${debs[@]}" | tr '\n' ' ')checked"
