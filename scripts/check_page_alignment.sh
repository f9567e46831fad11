#!/usr/bin/env bash
# Every loadable segment of each ELF file given is aligned to 16 KB pages at
# least (Android 15 devices may use 16 KB pages and refuse native code that is
# not), read from the program headers with readelf.
#   bash scripts/check_page_alignment.sh FILE...
set -euo pipefail
(($# > 0)) || { echo "usage: check_page_alignment.sh FILE..." >&2; exit 2; }
status=0
for f in "$@"; do
  # "  LOAD  0x000000 0x... 0x... 0x... 0x... R E 0x4000": the last field.
  aligns=$(readelf -lW "$f" | awk '$1 == "LOAD" { print $NF }')
  [[ -n "$aligns" ]] || { echo "$f: no loadable segment" >&2; status=1; continue; }
  for a in $aligns; do
    if ((a < 0x4000)); then
      echo "$f: a LOAD segment is aligned to $a, less than 16 KB (0x4000)" >&2
      status=1
    fi
  done
  ((status)) || echo "$f: every LOAD segment aligned to $(tr '\n' ' ' <<<"$aligns")"
done
exit $status
