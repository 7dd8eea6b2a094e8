#!/usr/bin/env python3
"""Builds the scan benchmark's tree with a mark on every name.

    make_tree.py ROOT [ENTRIES]

The same shape as the scan benchmark's tree (bench/scanner/make_tree.py), but every
file name and every directory name the generator makes up carries diacritics, so
that the window's check lists every entry the scanner reports. (The scanner enters
no hidden directory and reports none: the ".config" directories and the files in them,
128 entries at any size, are made but not listed.) Prints the number of entries made.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scanner"))
import make_tree as scan_tree  # noqa: E402


def marked_name(i, directory=False):
    stems = scan_tree.DIACRITIC_STEMS
    if i % 20 == 7 and not directory:
        return ".skryté-%d" % i
    if directory:
        return "%s %d" % (stems[i % len(stems)], i)
    return "%s-%05d%s" % (stems[i % len(stems)], i, scan_tree.EXTENSIONS[i % len(scan_tree.EXTENSIONS)])


scan_tree.name = marked_name

if __name__ == "__main__":
    scan_tree.main()
