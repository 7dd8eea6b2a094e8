#!/usr/bin/env python3
"""Builds a directory tree for the scan benchmark.

    make_tree.py ROOT [ENTRIES]

Three levels of directories with files at every level, most of them in the
deepest; about one name in ten carries diacritics, and there are some dot-files
and dot-directories (with a few files inside). Prints the number of entries made.
"""

import os
import sys

DIACRITIC_STEMS = ["súbor", "Účty", "žltý kôň", "čaj", "ďateľ", "päť", "Ľudovít", "ôsmy"]
PLAIN_STEMS = ["report", "data", "image", "notes", "budget", "photo", "draft", "index", "log"]
EXTENSIONS = [".txt", ".pdf", ".jpg", ".doc", ".csv", ""]


def name(i, directory=False):
    if i % 20 == 7 and not directory:
        return ".hidden-%d" % i
    stems = DIACRITIC_STEMS if i % 10 == 3 else PLAIN_STEMS
    stem = stems[i % len(stems)]
    if directory:
        return "%s %d" % (stem, i)
    return "%s-%05d%s" % (stem, i, EXTENSIONS[i % len(EXTENSIONS)])


def touch(path, i):
    fd = os.open(path, os.O_CREAT | os.O_WRONLY | os.O_EXCL, 0o644)
    if i % 50 == 0:
        os.write(fd, b"x" * (i % 4000))
    os.close(fd)


def main():
    root = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
    top, middle, leaves = 8, 10, 10
    leaf_dirs = top * middle * leaves
    upper_files = top * 20 + top * middle * 10
    dirs = top + top * middle + leaf_dirs
    per_leaf = max(1, -(-(total - dirs - upper_files) // leaf_dirs))
    made = 0
    counter = 0

    def files(directory, count):
        nonlocal made, counter
        for _ in range(count):
            counter += 1
            touch(os.path.join(directory, name(counter)), counter)
            made += 1

    for a in range(top):
        da = os.path.join(root, name(a * 1000 + 1, True))
        os.mkdir(da)
        made += 1
        files(da, 20)
        for b in range(middle):
            db = os.path.join(da, name(b * 100 + 2, True))
            os.mkdir(db)
            made += 1
            files(db, 10)
            if b % 3 == 0:
                dot = os.path.join(db, ".config")
                os.mkdir(dot)
                files(dot, 3)
                made += 1
            for c in range(leaves):
                dc = os.path.join(db, name(a * 100 + b * 10 + c, True))
                os.mkdir(dc)
                made += 1
                files(dc, per_leaf)
    print(made)


if __name__ == "__main__":
    main()
