#!/usr/bin/env python3
"""Builds a directory tree for the scan and window benchmarks.

    make_tree.py [--empty] [--marked] [--shape SHAPE] ROOT [ENTRIES]

SHAPE is one of
  three-level  (the default) three levels of directories with files at every level,
               most of them in the deepest (800 leaf directories);
  deep         directories nested sixteen deep (for a million entries), two in each,
               a few files in each;
  wide         a thousand directories side by side in ROOT, their files in them.
About one name in ten carries diacritics, unless --marked puts them on every name
the generator makes up (so that a check lists every entry the scanner reports);
there are some dot-files, and some dot-directories with a few files inside (in the
three-level shape). Every fiftieth file holds a few bytes, unless --empty makes every
file empty (for trees of millions of entries, which then cost inodes alone). ENTRIES
defaults to 200,000. Prints the number of entries made.
"""

import argparse
import os

DIACRITIC_STEMS = ["súbor", "Účty", "žltý kôň", "čaj", "ďateľ", "päť", "Ľudovít", "ôsmy"]
PLAIN_STEMS = ["report", "data", "image", "notes", "budget", "photo", "draft", "index", "log"]
EXTENSIONS = [".txt", ".pdf", ".jpg", ".doc", ".csv", ""]

EMPTY = False
MARKED = False


def name(i, directory=False):
    if i % 20 == 7 and not directory:
        return (".skryté-%d" if MARKED else ".hidden-%d") % i
    stems = DIACRITIC_STEMS if MARKED or i % 10 == 3 else PLAIN_STEMS
    stem = stems[i % len(stems)]
    if directory:
        return "%s %d" % (stem, i)
    return "%s-%05d%s" % (stem, i, EXTENSIONS[i % len(EXTENSIONS)])


def touch(path, i):
    fd = os.open(path, os.O_CREAT | os.O_WRONLY | os.O_EXCL, 0o644)
    if i % 50 == 0 and not EMPTY:
        os.write(fd, b"x" * (i % 4000))
    os.close(fd)


class Maker:
    def __init__(self):
        self.made = 0
        self.counter = 0

    def files(self, directory, count):
        for _ in range(count):
            self.counter += 1
            touch(os.path.join(directory, name(self.counter)), self.counter)
            self.made += 1

    def directory(self, parent, i):
        path = os.path.join(parent, name(i, True))
        os.mkdir(path)
        self.made += 1
        return path


def three_level(root, total, make):
    top, middle, leaves = 8, 10, 10
    leaf_dirs = top * middle * leaves
    upper_files = top * 20 + top * middle * 10
    dirs = top + top * middle + leaf_dirs
    per_leaf = max(1, -(-(total - dirs - upper_files) // leaf_dirs))
    for a in range(top):
        da = make.directory(root, a * 1000 + 1)
        make.files(da, 20)
        for b in range(middle):
            db = make.directory(da, b * 100 + 2)
            make.files(db, 10)
            if b % 3 == 0:
                dot = os.path.join(db, ".config")
                os.mkdir(dot)
                make.files(dot, 3)
                make.made += 1
            for c in range(leaves):
                dc = make.directory(db, a * 100 + b * 10 + c)
                make.files(dc, per_leaf)


def deep(root, total, make):
    # Sixteen deep for a million entries (131,070 directories, seven files in each);
    # shallower for fewer, so that there are some eight entries to a directory.
    fan = 2
    depth = max(2, min(16, (max(total // 8, 4)).bit_length() - 1))
    dirs = fan * (fan**depth - 1) // (fan - 1)
    per_dir = max(0, -(-(total - dirs) // dirs))
    # Depth first, with an explicit stack: (path, level).
    stack = [(root, 0)]
    serial = 0
    while stack:
        path, level = stack.pop()
        if level == depth:
            continue
        for _ in range(fan):
            serial += 1
            sub = make.directory(path, serial)
            make.files(sub, per_dir)
            stack.append((sub, level + 1))


def wide(root, total, make):
    dirs = 1000
    per_dir = max(0, -(-(total - dirs) // dirs))
    for i in range(dirs):
        make.files(make.directory(root, i), per_dir)


def main():
    global EMPTY, MARKED
    parser = argparse.ArgumentParser(description="Builds a benchmark tree.")
    parser.add_argument("--empty", action="store_true")
    parser.add_argument("--marked", action="store_true")
    parser.add_argument("--shape", choices=["three-level", "deep", "wide"], default="three-level")
    parser.add_argument("root")
    parser.add_argument("entries", nargs="?", type=int, default=200000)
    args = parser.parse_args()
    EMPTY, MARKED = args.empty, args.marked
    make = Maker()
    {"three-level": three_level, "deep": deep, "wide": wide}[args.shape](args.root, args.entries, make)
    print(make.made)


if __name__ == "__main__":
    main()
