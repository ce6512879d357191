#!/usr/bin/env bash
# Times a size + CRC32 content scan of one tree against jdupes and rdfind in a single
# hyperfine run (the commands interleave, so machine load falls on all alike), checks that
# twinsift's sets equal jdupes' sets on the same tree, and prints the time ratios and the
# peak resident memory of each tool.
#
#   bench/compare.sh TREE
#   RUNS=5 WARMUP=1                 hyperfine runs and warm-up runs per command
#   JDUPES_FLAGS="-r -q -H -z"      jdupes' options (-z: empty files form a set, as ours do)
#   BUILD=path/to/build             where scan_tool and twinsift are (default: build/)
#   COLD=1                          drop the page cache before every run (needs root)
#
# Sets are compared as sets of paths: jdupes with -H lists every hard-link path and with -z
# the empty files, which is what twinsift reports. rdfind is only timed.
set -euo pipefail
export LC_ALL=C.UTF-8

here="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(realpath "${1:?usage: compare.sh TREE}")"
runs="${RUNS:-5}"
warmup="${WARMUP:-1}"
jflags="${JDUPES_FLAGS:--r -q -H -z}"
build="${BUILD:-$here/build}"
tool="$build/scan_tool"
program="$build/twinsift"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for t in "$tool" "$program"; do
  [[ -x "$t" ]] || { echo "missing $t (configure with -DTW_BENCH=ON and build scan_tool twinsift)" >&2; exit 1; }
done
for t in jdupes rdfind hyperfine /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "missing $t (apt-get install -y jdupes rdfind hyperfine time)" >&2; exit 1; }
done

ours="env XDG_CONFIG_HOME=$work/config $program -execmode p -nosavereg -addfolder $tree -setcompare s c -run"
lib="$tool $tree"
jd="jdupes $jflags $tree"
rd="rdfind -makeresultsfile false $tree"

# Sets first (this also warms the page cache).
"$tool" "$tree" >"$work/ours.txt" 2>/dev/null
# shellcheck disable=SC2086
jdupes $jflags "$tree" >"$work/jdupes.txt" 2>/dev/null || true
python3 - "$work/ours.txt" "$work/jdupes.txt" <<'PY'
import sys
def sets(name):
    out, cur = [], []
    for line in open(name, encoding="utf-8", errors="surrogateescape"):
        line = line.rstrip("\n")
        if line:
            cur.append(line)
        elif cur:
            out.append(frozenset(cur)); cur = []
    if cur:
        out.append(frozenset(cur))
    return out
ours, theirs = sets(sys.argv[1]), sets(sys.argv[2])
a, b = set(ours), set(theirs)
files = sum(map(len, a))
status = "OK" if a == b and len(ours) == len(a) else "MISMATCH"
print("sets: twinsift %d sets / %d files, jdupes %d / %d -> %s"
      % (len(a), files, len(b), sum(map(len, b)), status))
for s in list(a - b)[:3]: print("  only twinsift:", sorted(s)[:4])
for s in list(b - a)[:3]: print("  only jdupes:  ", sorted(s)[:4])
sys.exit(0 if status == "OK" else 1)
PY

prepare=()
if [[ "${COLD:-0}" == 1 ]]; then
  prepare=(--prepare "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'")
fi
hyperfine -N -w "$warmup" -r "$runs" "${prepare[@]}" --style none --export-json "$work/hf.json" \
  -n twinsift "$ours" -n scan_tool "$lib" -n jdupes "$jd" -n rdfind "$rd" >/dev/null

rss() {  # peak resident set size in MB of one run
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$work/rss"
}
# shellcheck disable=SC2086
{
  echo "twinsift $(XDG_CONFIG_HOME=$work/config rss $program -execmode p -nosavereg -addfolder "$tree" -setcompare s c -run)"
  echo "scan_tool $(rss $tool "$tree")"
  echo "jdupes $(rss jdupes $jflags "$tree")"
  echo "rdfind $(rss rdfind -makeresultsfile false "$tree")"
} >"$work/rss.txt"

python3 - "$work/hf.json" "$work/rss.txt" "$tree" "$jflags" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rss = dict(line.split() for line in open(sys.argv[2]))
print("tree %s; jdupes %s" % (sys.argv[3], sys.argv[4]))
print("%-10s %9s %9s %9s %8s %8s" % ("tool", "median_s", "mean_s", "usr+sys", "rss_MB", "/jdupes"))
base = results["jdupes"]["median"]
for name in ("twinsift", "scan_tool", "jdupes", "rdfind"):
    r = results[name]
    print("%-10s %9.3f %9.3f %9.3f %8s %8.2f" % (name, r["median"], r["mean"], r["user"] + r["system"],
                                              rss[name], r["median"] / base))
PY
