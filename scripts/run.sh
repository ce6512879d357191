#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program's main job: a scan for duplicates
# by size and content, shown in the window when a display is there, else printed set by set.
#   scripts/run.sh            scans a small generated sample tree with known duplicates
#   scripts/run.sh FOLDER     scans FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
gui=0
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && gui=1
if [ $gui -eq 1 ]; then
  cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_GUI=ON >/dev/null
  cmake --build build-run -j "$(nproc)" --target twinsift-pro
else
  cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-run -j "$(nproc)" --target twinsift
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -ge 1 ]; then
  tree=$(realpath "$1")
else
  tree=$work/sample
  bash scripts/make-sample.sh "$tree"
  echo "Scanning a generated sample tree (run 'bash scripts/run.sh FOLDER' to scan a folder of yours)."
fi
out=$work/duplicates.txt

if [ $gui -eq 1 ]; then
  # The window stays open with the result list until the person closes it.
  build-run/twinsift-pro -addfolder "$tree" -setcompare s c -run
  exit 0
fi

# Passive: every question takes its default answer, nothing waits for a person.
build-run/twinsift -execmode p -nosavereg -addfolder "$tree" -setcompare s c -run -exportresults t "$out"

if [ ! -s "$out" ]; then
  echo "No duplicates in $tree."
  exit 0
fi
# The export's columns: shade and check mark, name, folder, size. The shade alternates
# from one set to the next.
tr -d '\r' < "$out" | awk -F'\t' -v tree="$tree" '
  { shade = substr($1, 1, 1)
    if (NR == 1 || shade != last) { sets++; if (NR > 1) print ""; printf "Set %d, %s bytes each:\n", sets, $4 }
    last = shade; files++
    print "  " $3 $2 }
  END { printf "\n%d files in %d duplicate sets under %s.\n", files, sets, tree }'
