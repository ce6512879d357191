#!/usr/bin/env bash
# Pictures of the window for people: runs twinsift-pro under Xvfb on a small tree, scans it
# and saves a PNG of the result page (and of each other page) into DIR.
#   bash scripts/screenshots.sh DIR [BUILD_DIR]
set -euo pipefail
out=${1:?usage: screenshots.sh DIR [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
program=$build/twinsift-pro
[ -x "$program" ] || { echo "screenshots.sh: $program not built (configure with -DTW_GUI=ON)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A small tree with a few sets of duplicates, a name in Chinese and a file alone.
tree=$work/photos
mkdir -p "$tree/2004/march" "$tree/2004/april" "$tree/backup/2004" "$tree/文档"
printf 'beach %.0s' {1..400} > "$tree/2004/march/beach.jpg"
cp "$tree/2004/march/beach.jpg" "$tree/backup/2004/beach.jpg"
cp "$tree/2004/march/beach.jpg" "$tree/2004/april/beach (copy).jpg"
printf 'report %.0s' {1..900} > "$tree/文档/报告.doc"
cp "$tree/文档/报告.doc" "$tree/backup/报告-旧.doc"
printf 'notes %.0s' {1..50} > "$tree/2004/april/notes.txt"
cp "$tree/2004/april/notes.txt" "$tree/backup/notes.txt"
printf 'alone' > "$tree/2004/april/alone.txt"

# The program's settings, trash and language stay inside the work folder.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export LANG=zh_CN.UTF-8 LC_ALL=
shoot() {
  local page=$1 file=$2
  TWINSIFT_GRAB=$out/$file TWINSIFT_GRAB_PAGE=$page \
    xvfb-run -a -s "-screen 0 1280x800x24" "$program" -execmode p -nosavereg \
      -addfolder "$tree" -setcompare s c -run -checkfirst >/dev/null 2>&1 || true
  [ -s "$out/$file" ] || { echo "screenshots.sh: no picture $file" >&2; exit 1; }
  echo "$out/$file"
}
shoot 0 result-page.png
shoot 1 page-comp-options.png
shoot 2 page-scan-options.png
shoot 3 page-common-options.png
shoot 4 page-help.png
shoot 5 page-about.png
