#!/usr/bin/env bash
# Pictures of the window for people: runs twinsift-pro under Xvfb on a small tree, scans it
# and scans the sample tree and saves a PNG of the result page (and of each other page) into DIR.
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

# The sample tree the README scans.
tree=$work/sample
bash "$root/scripts/make-sample.sh" "$tree" >/dev/null

# The program's settings, trash and language stay inside the work folder.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export LANG=zh_CN.UTF-8 LC_ALL=
shoot() {
  local page=$1 file=$2 size=${3:-} dialog=${4:-}
  TWINSIFT_GRAB=$out/$file TWINSIFT_GRAB_PAGE=$page TWINSIFT_GRAB_SIZE=$size TWINSIFT_GRAB_DIALOG=$dialog \
    xvfb-run -a -s "-screen 0 1280x800x24" "$program" -execmode p -nosavereg \
      -addfolder "$tree" -setcompare s c -run -checkfirst >/dev/null 2>&1 || true
  [ -s "$out/$file" ] || { echo "screenshots.sh: no picture $file" >&2; exit 1; }
  echo "$out/$file"
}
shoot 0 result-page.png
# Wider, so that the folders can be read (the README's picture).
shoot 0 result-page-wide.png 1000x560
shoot 1 page-comp-options.png
shoot 2 page-scan-options.png
shoot 3 page-common-options.png
shoot 4 page-help.png
shoot 5 page-about.png
# Dialogs, opened over the scanned list.
shoot 0 dialog-check-by-criteria.png "" check-by-criteria
shoot 0 dialog-create-catfile.png "" create-catfile
