#!/usr/bin/env python3
"""Writes a text file as Windows shows it in every console and in Notepad: UTF-16 little
endian with a byte order mark, CR LF line ends (cmd's `type`, PowerShell and every
version of Notepad read it right, whatever the console's code page).

    text-file.py IN_UTF8 OUT
"""
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    text = open(sys.argv[1], encoding="utf-8").read()
    lines = text.replace("\r\n", "\n").split("\n")
    if text.endswith("\n"):
        lines.pop()
    with open(sys.argv[2], "wb") as out:
        out.write("\ufeff".encode("utf-16-le"))
        out.write("".join(line + "\r\n" for line in lines).encode("utf-16-le"))


main()
