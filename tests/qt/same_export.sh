#!/usr/bin/env bash
# The window run by its command line writes the same export as the console program and
# closes by itself at "close".
#   same_export.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: same_export.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
mkdir -p "$work/tree/a" "$work/tree/b"
for i in 1 2 3; do
  printf 'content %s' "$i" > "$work/tree/a/f$i.txt"
  printf 'content %s' "$i" > "$work/tree/b/g$i.txt"
done
printf 'alone' > "$work/tree/a/alone.txt"
script=(-execmode p -nosavereg -addfolder "$work/tree" -setcompare s c -run -exportresults t)
"$build/twinsift" "${script[@]}" "$work/console.txt"
timeout 120 "$build/twinsift-pro" "${script[@]}" "$work/window.txt" -close
[ -s "$work/window.txt" ] || { echo "the window wrote no export" >&2; exit 1; }
cmp "$work/console.txt" "$work/window.txt"
