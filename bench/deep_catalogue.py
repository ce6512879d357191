#!/usr/bin/env python3
"""Writes a catalogue (.twc) of folders nested in one another, for measuring how reading
catalogues grows with the depth of their trees.

    bench/deep_catalogue.py OUT.twc DEPTH [--files-per-folder K] [--leaves M] [--name-length L]

Folder i holds folder i + 1; every folder holds K files (default 0) and the deepest one M
more (default 0), so a scan has something to group. Then, for instance:

    /usr/bin/time -f '%e s %M KB' build/twinsift -nosavereg -execmode p \\
        -addfolder f OUT.twc -setcompare s -run

The layout is the one the program writes: a 48-byte header, a block list holding the code
page, then the entries, each followed by an empty block list; all numbers little-endian.
"""
import argparse
import struct
import sys

DIRECTORY = 0x10
ARCHIVE = 0x20
UTF8 = 65001
# 2004-03-18 12:00:00 UTC as a FILETIME: any time but 0, which marks an unfinished write.
WRITE_TIME = 127240848000000000


def header(files: int, folders: int) -> bytes:
    fields = struct.pack("<6sHHQBBiiIQiI", b"TwCatF", 0, 0, WRITE_TIME, 1, 0, files, folders, 0, 0, 0, 0)
    assert len(fields) == 48
    code_page = struct.pack("<BII", 1, 4, UTF8)
    return fields + code_page + b"\0"


def folder_entry(folder_id: int, parent: int, name: bytes) -> bytes:
    return struct.pack("<IiHiQ", DIRECTORY, parent, len(name), folder_id, WRITE_TIME) + name + b"\0"


def file_entry(parent: int, name: bytes, size: int) -> bytes:
    fixed = struct.pack("<IiHQQIIB", ARCHIVE, parent, len(name), size, WRITE_TIME, 0, 0, 0)
    return fixed + name + b"\0"


def folder_name(index: int, length: int) -> bytes:
    # "d" and the number, padded with zeros to the length (longer when the number needs it).
    return b"d" + str(index).encode().zfill(length - 1)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("depth", type=int, help="folders nested in one another")
    parser.add_argument("--files-per-folder", type=int, default=0)
    parser.add_argument("--leaves", type=int, default=0, help="files in the deepest folder")
    parser.add_argument("--name-length", type=int, default=8, help="bytes of each folder name")
    args = parser.parse_args()
    if args.depth < 1 or args.files_per_folder < 0 or args.leaves < 0 or args.name_length < 1:
        parser.error("depth and name length must be at least 1, counts not negative")

    files = args.depth * args.files_per_folder + args.leaves
    if args.depth > 0x7FFFFFFF or files > 0x7FFFFFFF:
        parser.error("a catalogue counts its entries in 31 bits")
    chunks = [header(files, args.depth)]
    for level in range(1, args.depth + 1):
        chunks.append(folder_entry(level, level - 1, folder_name(level, args.name_length)))
        for k in range(args.files_per_folder):
            # Sizes repeat across folders, so a size scan finds sets at every depth.
            chunks.append(file_entry(level, b"f%d.bin" % k, 1000 + k))
    for k in range(args.leaves):
        chunks.append(file_entry(args.depth, b"leaf%07d.bin" % k, 1000 + k % 1000))
    with open(args.out, "wb") as out:
        out.write(b"".join(chunks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
