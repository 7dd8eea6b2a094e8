#!/usr/bin/env python3
"""Packs a zip archive the same, byte for byte, from the same files: entries in the order
given, each dated SOURCE_DATE_EPOCH (the time of the commit; 1980 at the earliest, as zip
dates go), with no owner, permissions or extra fields from the machine that packs it.

    make-zip.py OUT.zip EPOCH NAME=FILE...
"""
import sys
import time
import zipfile


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    stamp = time.gmtime(max(int(sys.argv[2]), 315532800))[:6]
    with zipfile.ZipFile(sys.argv[1], "w") as archive:
        for pair in sys.argv[3:]:
            name, _, path = pair.partition("=")
            entry = zipfile.ZipInfo(name, date_time=stamp)
            entry.create_system = 0  # MS-DOS: no Unix permissions
            entry.external_attr = 0
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)


main()
