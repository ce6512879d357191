#!/usr/bin/env bash
# Scans the generated benchmark tree by size and CRC32 content as a library scan request
# (no window model), checks the sets against an independent hash of the tree, and times the
# scan next to jdupes on the same warm tree when jdupes is installed.
#
#   bench/scan_bench.sh [TREE_DIR]        (default: /tmp/tw-bench-tree, reused when present)
#   SCAN_TOOL=path/to/scan_tool           to use an existing build instead of build-bench/
#   TWINSIFT=path/to/twinsift             likewise for the console program
#
# The console program scans the same tree from its command line through the window model;
# its text export must list the same sets in the same order as the scan request.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-/tmp/tw-bench-tree}"
truth="${tree}.json"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tool="${SCAN_TOOL:-$here/build-bench/scan_tool}"
program="${TWINSIFT:-$here/build-bench/twinsift}"
targets=()
[[ -z "${SCAN_TOOL:-}" ]] && targets+=(scan_tool)
[[ -z "${TWINSIFT:-}" ]] && targets+=(twinsift)
if (( ${#targets[@]} > 0 )); then
  cmake -S "$here" -B "$here/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$here/build-bench" --target "${targets[@]}" -j2 >/dev/null
fi

if [[ ! -d "$tree" || ! -s "$truth" ]]; then
  echo "generating $tree ..." >&2
  python3 /work/shared/bench/gen_tree.py "$tree" 1 1 --force --json "$truth" >/dev/null
fi

# Warm the page cache so both tools read from memory.
find "$tree" -type f -print0 | xargs -0 cat >/dev/null

t0=$(date +%s.%N)
"$tool" "$tree" >"$work/sets.txt" 2>"$work/tool.err"
t1=$(date +%s.%N)
cat "$work/tool.err" >&2

python3 - "$tree" "$truth" "$work/sets.txt" <<'PY'
import hashlib, json, os, stat, sys
tree, truth_file, sets_file = sys.argv[1:4]
truth = json.load(open(truth_file))["ground_truth"]["with_empty"]

# The expected sets, computed here from the tree: equal size and SHA-256, every hard-link
# path a file of its own, empty files one set, symbolic links never.
by_key, empties = {}, []
for dp, dns, fns in os.walk(tree):
    for fn in fns:
        p = os.path.join(dp, fn)
        st = os.lstat(p)
        if not stat.S_ISREG(st.st_mode):
            continue
        if st.st_size == 0:
            empties.append(p)
            continue
        h = hashlib.sha256()
        with open(p, "rb") as fh:
            for chunk in iter(lambda: fh.read(1 << 20), b""):
                h.update(chunk)
        by_key.setdefault((st.st_size, h.hexdigest()), []).append(p)
expected = {frozenset(v) for v in by_key.values() if len(v) >= 2}
if len(empties) >= 2:
    expected.add(frozenset(empties))

found, current = [], []
for line in open(sets_file, encoding="utf-8", errors="surrogateescape"):
    line = line.rstrip("\n")
    if line:
        current.append(line)
    elif current:
        found.append(frozenset(current)); current = []
if current:
    found.append(frozenset(current))

ok = True
if len(found) != len(set(found)):
    print("FAIL: a set is listed twice"); ok = False
got = set(found)
if got != expected:
    ok = False
    print("FAIL: %d sets missing, %d sets unexpected" % (len(expected - got), len(got - expected)))
    for s in list(expected - got)[:5]: print("  missing:", sorted(s))
    for s in list(got - expected)[:5]: print("  unexpected:", sorted(s))
files = sum(len(s) for s in got)
if len(got) != truth["dup_sets"] or files != truth["files_in_dup_sets"]:
    ok = False
    print("FAIL: %d sets / %d files, ground truth %d / %d" % (len(got), files, truth["dup_sets"], truth["files_in_dup_sets"]))
print("sets: %d, files in sets: %d (ground truth with_empty: %d / %d) -> %s"
      % (len(got), files, truth["dup_sets"], truth["files_in_dup_sets"], "OK" if ok else "MISMATCH"))
sys.exit(0 if ok else 1)
PY

printf 'twinsift scan_tool (size + CRC32): %.2f s wall\n' "$(echo "$t1 - $t0" | bc)"

# A settings store of its own: the user's saved masks and criteria must not change the sets.
p0=$(date +%s.%N)
XDG_CONFIG_HOME="$work/config" "$program" -execmode p -nosavereg -addfolder "$tree" -setcompare s c -run -exportresults t "$work/export.txt"
p1=$(date +%s.%N)
# Export lines: shade and check mark, name, folder, ...; the shade changes with each set.
tr -d '\r' <"$work/export.txt" | awk -F'\t' '{ s = substr($1, 1, 1); if (NR > 1 && s != last) print ""; last = s; print $3 $2 } END { if (NR > 0) print "" }' >"$work/program.txt"
if cmp -s "$work/sets.txt" "$work/program.txt"; then
  echo "twinsift console program: the same sets in the same order as the scan request"
else
  echo "FAIL: twinsift console program lists other sets or another order than the scan request"
  diff "$work/sets.txt" "$work/program.txt" | head -20
  exit 1
fi
printf 'twinsift console program:          %.2f s wall\n' "$(echo "$p1 - $p0" | bc)"
if command -v jdupes >/dev/null; then
  j0=$(date +%s.%N)
  jdupes -r -q "$tree" >"$work/jdupes.txt" || true
  j1=$(date +%s.%N)
  printf 'jdupes -r -q:                      %.2f s wall\n' "$(echo "$j1 - $j0" | bc)"
else
  echo "jdupes not installed: no comparison"
fi
