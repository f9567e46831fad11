#!/usr/bin/env bash
# The layout and bug-finding checks of scripts/test.sh, also usable alone:
#   scripts/lint.sh format         clang-format over our sources (not thirdparty/)
#   scripts/lint.sh tidy BUILD_DIR [all]
#                                  clang-tidy over the translation units of one
#                                  build's compile database: src/ and bench/, or
#                                  with `all` tests/ too (never thirdparty/)
# Each prints what is wrong and fails; both print their time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}  # JOBS=N to share the machine

# Our C++ sources; thirdparty/ is vendored and never formatted or tidied.
sources() {
  git ls-files 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp'
}

case "${1:-}" in
  format)
    start=$SECONDS
    files=$(sources)
    # shellcheck disable=SC2086
    clang-format-14 --dry-run --Werror $files
    echo "== format: $(echo "$files" | wc -l) files clean in $((SECONDS - start)) s"
    ;;
  tidy)
    build=${2:?the build folder whose compile_commands.json to use}
    # The test command tidies what ships and what measures; the tests take
    # as long again and are tidied with `all` (CONTRIBUTING.md).
    folders="src|bench"
    if [[ "${3:-}" == all ]]; then folders="src|bench|tests"; fi
    start=$SECONDS
    run-clang-tidy-14 -p "$build" -j "$jobs" -quiet "^$PWD/($folders)/" > "$build/clang-tidy.log" 2>&1 || {
      grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u
      echo "== tidy: faults found (whole output in $build/clang-tidy.log)"
      exit 1
    }
    echo "== tidy ($folders): clean in $((SECONDS - start)) s on $jobs cores"
    ;;
  *)
    echo "usage: scripts/lint.sh format | tidy BUILD_DIR" >&2
    exit 2
    ;;
esac
