#!/usr/bin/env bash
# Shows that a result list opened from a file manager lands in the window: in a scratch home,
# the window registers its file types when it first saves its settings; then the desktop's
# own tools pick the registered command for a .twr file, which runs under Xvfb and saves a
# picture of the window with the list loaded.
#   bash scripts/open-from-file-manager.sh PICTURE.png [BUILD_DIR]
set -euo pipefail
picture=${1:?usage: open-from-file-manager.sh PICTURE.png [BUILD_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME LANG=zh_CN.UTF-8 LC_ALL=
screen=(xvfb-run -a -s "-screen 0 1280x800x24")

# A result list of the sample tree, written by the console program.
bash "$root/scripts/make-sample.sh" "$work/sample" >/dev/null
"$build/twinsift" -execmode p -nosavereg -addfolder "$work/sample" -setcompare s c -run \
  -exportresults b "$work/sample.twr" >/dev/null
# Its name does not matter: the content tells the type.
cp "$work/sample.twr" "$work/renamed-list"

# First start and close of the window: saving the settings registers the file types.
"${screen[@]}" "$build/twinsift-pro" -close >/dev/null 2>&1
echo "registered: $(ls "$XDG_DATA_HOME/applications" | tr '\n' ' ')"
echo "type of sample.twr: $(xdg-mime query filetype "$work/sample.twr")"
echo "type of renamed-list: $(xdg-mime query filetype "$work/renamed-list")"
echo "opens with: $(xdg-mime query default application/x-twinsift-resultlist)"

# What a double-click runs: the default application's Exec line with %f filled in.
entry=$XDG_DATA_HOME/applications/$(xdg-mime query default application/x-twinsift-resultlist)
exec_line=$(sed -n 's/^Exec=//p' "$entry")
echo "Exec=$exec_line"
command=${exec_line//%f/\"$work/sample.twr\"}
TWINSIFT_GRAB=$picture "${screen[@]}" bash -c "$command" >/dev/null 2>&1 || true
[ -s "$picture" ] || { echo "no picture" >&2; exit 1; }
echo "$picture"
