#!/usr/bin/env python3
"""Dates every file below a folder SOURCE_DATE_EPOCH, so that an installer that keeps the
files' dates is the same whenever it is made from the same files.

    SOURCE_DATE_EPOCH=<seconds> date-files.py FOLDER
"""
import os
import sys

epoch = int(os.environ["SOURCE_DATE_EPOCH"])
for folder, _, files in os.walk(sys.argv[1]):
    for name in files:
        os.utime(os.path.join(folder, name), (epoch, epoch))
