#!/usr/bin/env bash
# Pictures of the window for people: runs twinsift-pro under Xvfb on a small tree, scans it
# and scans the sample tree and saves a PNG of the result page (and of each other page and of
# the advanced comparison dialogs) into DIR.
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
  # The option pages are opened by the script too, so they are laid out when grabbed.
  local open=()
  if [ "$page" -ge 1 ] && [ "$page" -le 4 ]; then open=(-page $((page + 1))); fi
  TWINSIFT_GRAB=$out/$file TWINSIFT_GRAB_PAGE=$page TWINSIFT_GRAB_SIZE=$size TWINSIFT_GRAB_DIALOG=$dialog \
    xvfb-run -a -s "-screen 0 1280x800x24" "$program" -execmode p -nosavereg \
      -addfolder "$tree" -setcompare s c -run -checkfirst "${open[@]}" >/dev/null 2>&1 || true
  [ -s "$out/$file" ] || { echo "screenshots.sh: no picture $file" >&2; exit 1; }
  echo "$out/$file"
}
shoot 0 result-page.png
# Wider, so that the folders can be read (the README's picture).
shoot 0 result-page-wide.png 1000x560
shoot 1 page-comp-options.png
shoot 2 page-scan-options.png
shoot 2 dialog-add-folder.png "" addfolder
shoot 3 page-common-options.png
shoot 4 page-help.png
shoot 5 page-about.png
# The same pages in English (LANG picks en.twl).
LANG=en_US.UTF-8 shoot 2 page-scan-options-en.png
LANG=en_US.UTF-8 shoot 2 dialog-add-folder-en.png "" addfolder
LANG=en_US.UTF-8 shoot 3 page-common-options-en.png
LANG=en_US.UTF-8 shoot 4 page-help-en.png
LANG=en_US.UTF-8 shoot 5 page-about-en.png
# The exception report dialog, collapsed and with its details, in both languages.
if [ -x "$build/test_qt_common_options" ]; then
  for lang in zh en; do
    TW_SHOT_DIR=$out TW_SHOT_LANG=$lang xvfb-run -a -s "-screen 0 1280x800x24" "$build/test_qt_common_options" >/dev/null 2>&1 || true
    for file in report-dialog-$lang.png report-dialog-details-$lang.png; do
      [ -s "$out/$file" ] || { echo "screenshots.sh: no picture $file" >&2; exit 1; }
      echo "$out/$file"
    done
  done
fi
# The advanced comparison dialogs, each opened on its own by their test program.
if [ -x "$build/test_qt_comp_options" ]; then
  TWINSIFT_GRAB_DIALOGS=$out QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" "$build/test_qt_comp_options" grabDialogs >/dev/null 2>&1 || true
  for file in dialog-adv-filename.png dialog-adv-size.png dialog-adv-date.png dialog-adv-content.png; do
    [ -s "$out/$file" ] || { echo "screenshots.sh: no picture $file" >&2; exit 1; }
    echo "$out/$file"
  done
else
  echo "screenshots.sh: $build/test_qt_comp_options not built; the dialogs are left out" >&2
fi
# Dialogs, opened over the scanned list.
shoot 0 dialog-check-by-criteria.png "" check-by-criteria
shoot 0 dialog-create-catfile.png "" create-catfile
