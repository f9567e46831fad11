#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the game and the tests need.
# Does nothing when everything is already there. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libharfbuzz-dev
  libsqlite3-dev nlohmann-json3-dev libfmt-dev libcli11-dev
  libstb-dev fonts-wqy-microhei
  libtinygltf-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  libegl-dev libgl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  glslang-tools
  clang clang-format-14 clang-tidy-14
  python3 python3-matplotlib librsvg2-bin dpkg-dev file
  lintian appstream
  sox ffmpeg libebur128-dev python3-numpy
)
# --window-tests: the X server and tools the real-window test drives.
# --cross: the arm64 and armhf cross builds (cmake/toolchains/): Debian's cross
# compilers, the target's -dev packages beside the host's (multiarch), its
# Mesa (the GL tests) and JVM (the JNI tests), and qemu-user to run them.
cross_archs=(arm64 armhf)
cross=0
for arg in "$@"; do
  case "$arg" in
    --window-tests) packages+=(xvfb xauth xdotool openbox x11-utils) ;;
    --cross) cross=1 ;;
    *) echo "install-deps.sh: unknown option $arg (use --window-tests, --cross)" >&2; exit 2 ;;
  esac
done
if ((cross)); then
  packages+=(crossbuild-essential-arm64 crossbuild-essential-armhf qemu-user)
  for a in "${cross_archs[@]}"; do
    packages+=(
      "libsdl2-dev:$a" "libsdl2-mixer-dev:$a" "libsdl2-ttf-dev:$a" "libharfbuzz-dev:$a"
      # SDL2_mixer's dependencies on arm64 need the JACK headers spelled out.
      "libjack-jackd2-dev:$a"
      "libsqlite3-dev:$a" "libfmt-dev:$a" "libgtest-dev:$a" "libgmock-dev:$a" "libebur128-dev:$a"
      "libegl-dev:$a" "libgl-dev:$a" "libgles-dev:$a" "libegl-mesa0:$a" "libgl1-mesa-dri:$a"
      "openjdk-17-jdk-headless:$a"
    )
  done
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ "$(id -u)" != 0 ]]; then
  sudo_cmd=(sudo)
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if ((cross)); then
  for a in "${cross_archs[@]}"; do
    if ! dpkg --print-foreign-architectures | grep -qx "$a"; then
      "${sudo_cmd[@]}" dpkg --add-architecture "$a"
    fi
  done
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
