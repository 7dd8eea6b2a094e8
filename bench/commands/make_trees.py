#!/usr/bin/env python3
"""Builds the trees of the plavun-cli benchmark (cli.sh).

    make_trees.py flat ROOT ENTRIES    ENTRIES empty files with diacritics in ROOT/flat
    make_trees.py deep ROOT DEPTH      one file with diacritics below DEPTH plain directories
    make_trees.py renames ROOT ORDER FILES
        FILES files with diacritics, 50 to a directory, for a run in ORDER: "window"
        puts them in plain directories, "children-first" in directories with diacritics
        (renamed after their files). Writes ROOT.forward and ROOT.back: the run's renames
        in its order and the undo's in its own (last first), as old and new path, each
        ended by a NUL, for bare_renames.
"""

import os
import sys


def touch(path, dir_fd=None):
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=dir_fd))


def flat(root, entries):
    directory = os.path.join(root, "flat")
    os.makedirs(directory)
    fd = os.open(directory, os.O_RDONLY | os.O_DIRECTORY)
    for i in range(entries):
        touch("súbor č. %d.txt" % i, dir_fd=fd)
    os.close(fd)


def deep(root, depth):
    os.makedirs(root, exist_ok=True)
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(depth):
        os.mkdir("d", dir_fd=fd)
        below = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = below
    touch("ž.txt", dir_fd=fd)
    os.close(fd)


def renames(root, order, files):
    os.makedirs(root)
    forward, dirs = [], []
    children_first = order == "children-first"
    for i in range(files):
        d = i // 50
        if children_first:
            old_dir, new_dir = "adresár %d" % d, "adresar %d" % d
            old, new = "súbor %d.txt" % i, "subor %d.txt" % i
        else:
            old_dir = new_dir = "plain_d%d" % d
            old, new = "Žltý kôň %d.txt" % i, "Zlty kon %d.txt" % i
        directory = os.path.join(root, old_dir)
        if i % 50 == 0:
            os.mkdir(directory)
            if children_first:
                dirs.append((directory, os.path.join(root, new_dir)))
        touch(os.path.join(directory, old))
        forward.append((os.path.join(directory, old), os.path.join(directory, new)))
    forward += dirs
    back = [(new, old) for old, new in reversed(forward)]
    for name, pairs in (("forward", forward), ("back", back)):
        with open(root + "." + name, "wb") as out:
            for old, new in pairs:
                out.write(old.encode() + b"\0" + new.encode() + b"\0")


def main():
    kind, root = sys.argv[1], sys.argv[2]
    if kind == "flat":
        flat(root, int(sys.argv[3]))
    elif kind == "deep":
        deep(root, int(sys.argv[3]))
    elif kind == "renames":
        renames(root, sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown tree: " + kind)


main()
