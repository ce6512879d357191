#!/usr/bin/env bash
# Builds the fuzz targets of the readers of files from elsewhere.
# Usage: fuzz/build.sh [output folder]   (default: build-fuzz next to the sources)
# Run:   build-fuzz/zip_reader_fuzz fuzz/corpus/zip -max_total_time=60
#        (zip_member_proof_fuzz: corpus/zip as well)
#        (lang_file_fuzz: corpus/lang, registry_fuzz: corpus/registry, result_file_fuzz: corpus/results)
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
echo "building $out/zip_member_proof_fuzz"
"$cxx" "${flags[@]}" "$root/fuzz/zip_member_proof_fuzz.cpp" "$root/src/catalogue/zip_member_proof.cpp" "${common[@]}" \
  -lz -o "$out/zip_member_proof_fuzz"

# The readers below sit on the message catalogue, whose exception reports read stacks
# with GCC's libbacktrace: its header and library come from g++. Their layers are compiled
# once (without the fuzzer's entry point) and linked into each target.
backtrace_lib="$(g++ -print-file-name=libbacktrace.a)"
# Only its two headers: the rest of g++'s own include folder is not for clang.
backtrace_inc="$out/backtrace-include"
mkdir -p "$backtrace_inc"
for header in backtrace.h backtrace-supported.h; do
  ln -sf "$(g++ -print-file-name=include/$header)" "$backtrace_inc/$header"
done
objects="$out/core-objects"
mkdir -p "$objects"
core_flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
            -fno-sanitize-recover=undefined -Wall -Wextra -I"$root/src" -isystem "$backtrace_inc")
core=()
running=0
for layer in platform messages catalogue engine results; do
  for source in "$root"/src/$layer/*.cpp; do
    object="$objects/${layer}_$(basename "$source" .cpp).o"
    core+=("$object")
    [[ "$object" -nt "$source" ]] && continue
    "$cxx" "${core_flags[@]}" -c "$source" -o "$object" &
    if (( ++running >= ${FUZZ_JOBS:-2} )); then wait -n; running=$((running - 1)); fi
  done
done
wait
for target in lang_file_fuzz registry_fuzz result_file_fuzz; do
  echo "building $out/$target"
  "$cxx" "${flags[@]}" -isystem "$backtrace_inc" "$root/fuzz/$target.cpp" "${core[@]}" "$backtrace_lib" \
    -lz -ldl -lpthread -o "$out/$target"
done
