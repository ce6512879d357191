#!/usr/bin/env bash
# How time and peak memory grow with the number of files: scans trees of many small files
# (one folder of 100 files after another, one in ten a copy) with twinsift's console and
# with jdupes, and prints one line per tree with the growth against the first tree.
#
#   bench/growth.sh TREE...          trees made by many_small.py DIR N (on a tmpfs)
#   BUILD=path/to/build              where twinsift is (default: build/)
#   JDUPES_FLAGS="-r -q -H -z"       jdupes' options
#
# Each tool scans each tree once to warm the cache, then once measured (/usr/bin/time).
# "B/file" is the peak resident memory above an empty scan's, per file.
set -euo pipefail
export LC_ALL=C.UTF-8

here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$here/build}"
program="$build/twinsift"
jflags="${JDUPES_FLAGS:--r -q -H -z}"
(($# > 0)) || { echo "usage: growth.sh TREE..." >&2; exit 2; }
[[ -x "$program" ]] || { echo "missing $program" >&2; exit 1; }
command -v jdupes >/dev/null || { echo "missing jdupes (apt-get install -y jdupes)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"

measure() {  # prints "seconds cpu_seconds peak_KB" of one run
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/time" | awk '{ printf "%s %.2f %s", $1, $2 + $3, $4 }'
}
# /usr/bin/time runs programs, not shell functions: these print the command line.
ours() { echo env XDG_CONFIG_HOME="$work/config" "$program" -execmode p -nosavereg -addfolder "$1" -setcompare s c -run; }
theirs() { echo jdupes $jflags "$1"; }

# shellcheck disable=SC2046
read -r _ _ ours_base <<<"$(measure $(ours "$work/empty"))"
# shellcheck disable=SC2046
read -r _ _ theirs_base <<<"$(measure $(theirs "$work/empty"))"
printf "%-28s %9s | %8s %7s %8s %7s %6s | %8s %7s %8s %7s | %6s\n" tree files s cpu_s MB B/file x_time s cpu_s MB B/file /jdupes
first_time="" first_files=""
for tree in "$@"; do
  files=$(find "$tree" -type f | wc -l)
  # shellcheck disable=SC2046
  {
    $(ours "$tree") >/dev/null 2>&1 || true
    read -r t c m <<<"$(measure $(ours "$tree"))"
    $(theirs "$tree") >/dev/null 2>&1 || true
    read -r jt jc jm <<<"$(measure $(theirs "$tree"))"
  }
  if [[ -z "$first_time" ]]; then first_time=$c; first_files=$files; fi
  python3 - "$tree" "$files" "$t" "$c" "$m" "$ours_base" "$jt" "$jc" "$jm" "$theirs_base" "$first_time" "$first_files" <<'PY'
import sys
tree, files, t, c, m, base, jt, jc, jm, jbase, ft, ff = sys.argv[1:]
files, t, c, m, base, jt, jc, jm, jbase, ft, ff = int(files), float(t), float(c), int(m), int(base), float(jt), float(jc), int(jm), int(jbase), float(ft), int(ff)
per = lambda peak, empty: (peak - empty) * 1024 / files
growth = (c / ft) / (files / ff)  # CPU time per file against the first tree's
print("%-28s %9d | %8.2f %7.2f %8.1f %7.0f %6.2f | %8.2f %7.2f %8.1f %7.0f | %6.2f"
      % (tree, files, t, c, m / 1024, per(m, base), growth, jt, jc, jm / 1024, per(jm, jbase), t / jt))
PY
done
echo "x_time: CPU seconds per file against the first tree's (1.00: linear)"
