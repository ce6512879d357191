#!/usr/bin/env bash
# Makes a small folder tree with known duplicates for trying the program:
#   scripts/make-sample.sh DIR
# DIR must not exist yet (or be empty). Contents are fixed, so every run gives the same
# tree. Duplicate sets (same content):
#   photos/beach.jpg  backup/photos/beach.jpg  backup/beach (1).jpg
#   docs/report.txt   old/report-final.txt
#   music/song.mp3    backup/music/song.mp3    downloads/song.mp3    old/song copy.mp3
#   src/util.c        old/src/util.c
#   docs/notes.md     docs/notes (copy).md
# plus near-misses that must not be reported: equal sizes with other content, and
# unique files.
set -euo pipefail

dir=${1:?usage: make-sample.sh DIR}
if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
  echo "make-sample.sh: $dir exists and is not empty" >&2
  exit 1
fi
mkdir -p "$dir"
cd "$dir"
mkdir -p photos docs music src downloads old/src backup/photos backup/music misc

# Deterministic bytes: a seed word repeated to the given length.
fill() { # fill FILE SEED LENGTH
  local file=$1 seed=$2 len=$3
  { yes -- "$seed" || true; } | head -c "$len" > "$file"
}

fill photos/beach.jpg "beach-sunset-2019" 48000
cp photos/beach.jpg backup/photos/beach.jpg
cp photos/beach.jpg "backup/beach (1).jpg"
fill photos/mountain.jpg "mountain-hike-2020" 48000      # same size as beach.jpg, other bytes

fill docs/report.txt "quarterly report, final version" 5120
cp docs/report.txt old/report-final.txt
fill docs/report-draft.txt "quarterly report, draft versio" 5120

fill music/song.mp3 "la-la-la" 200000
cp music/song.mp3 backup/music/song.mp3
cp music/song.mp3 downloads/song.mp3
cp music/song.mp3 "old/song copy.mp3"
fill music/other.mp3 "do-re-mi" 200000

fill src/util.c "int util(void) { return 42; }" 1500
cp src/util.c old/src/util.c
fill src/main.c "int main(void) { return 0; }" 1500

fill docs/notes.md "buy milk" 300
cp docs/notes.md "docs/notes (copy).md"

# Unique files of assorted sizes.
for i in $(seq 1 20); do
  fill "misc/file$i.dat" "unique-$i" $((100 * i + 7))
done
echo "sample tree made in $dir"
