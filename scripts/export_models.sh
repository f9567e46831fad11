#!/usr/bin/env bash
# Re-exports every model of assets/models/ from its Blender script in
# scripts/models/ and says which exports differ from the committed files.
#   scripts/export_models.sh          export into assets/models/ and report
#   scripts/export_models.sh --check  export into a scratch folder, only report
# Needs Blender (Debian's `blender`); building and the tests do not.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
check=0
[[ "${1:-}" == "--check" ]] && check=1
command -v blender >/dev/null || { echo "export_models: no blender on PATH (apt-get install blender)" >&2; exit 2; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for script in "$root"/scripts/models/*.py; do
  [[ "$(basename "$script")" == modelkit.py ]] && continue
  if ! blender -b --factory-startup -P "$script" -- "$scratch" >"$scratch/log.txt" 2>&1 ||
     grep -q "^Traceback\|^Error" "$scratch/log.txt"; then
    cat "$scratch/log.txt" >&2
    echo "export_models: $(basename "$script") failed" >&2
    exit 1
  fi
done
changed=0
for f in "$scratch"/*.glb; do
  name="$(basename "$f")"
  if ! cmp -s "$f" "$root/assets/models/$name"; then
    if [[ -e "$root/assets/models/$name" ]]; then echo "differs: assets/models/$name"; else echo "new: assets/models/$name"; fi
    changed=1
  fi
  ((check)) || cp "$f" "$root/assets/models/$name"
done
for f in "$root"/assets/models/*.glb; do
  [[ -e "$f" && ! -e "$scratch/$(basename "$f")" ]] && echo "no script exports: assets/models/$(basename "$f")" && changed=1
done
((changed)) || echo "every export matches the committed models"
((check && changed)) && exit 1
exit 0
