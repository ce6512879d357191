#!/usr/bin/env bash
# Builds the fuzz targets of the readers of files from elsewhere.
# Usage: fuzz/build.sh [output folder]   (default: build-fuzz next to the sources)
# Run:   build-fuzz/zip_reader_fuzz fuzz/corpus/zip -max_total_time=60
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-fuzz}"
cxx="${CXX_FUZZ:-clang++-14}"
mkdir -p "$out"
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -Wall -Wextra -I"$root/src")
common=("$root"/src/catalogue/byte_source.cpp "$root"/src/catalogue/zip_reader.cpp "$root"/src/catalogue/tw_catfile.cpp
        "$root"/src/platform/code_page.cpp "$root"/src/platform/file_io.cpp
        "$root"/src/platform/file_time.cpp "$root"/src/platform/win_error.cpp)
for target in zip_reader_fuzz catfile_fuzz; do
  echo "building $out/$target"
  "$cxx" "${flags[@]}" "$root/fuzz/$target.cpp" "${common[@]}" -o "$out/$target"
done
