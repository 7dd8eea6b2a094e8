#!/usr/bin/env python3
"""Checks the Windows zip as a user meets it: one folder with the two programs (a window
and a console program, 64-bit), the help book and the texts; every text UTF-16 with a
byte order mark and CR LF line ends only; every entry dated alike.

    check-zip.py plavun-VERSION-windows.zip VERSION
"""
import struct
import sys
import zipfile


def fail(message):
    sys.exit(f"check-zip: {message}")


def main():
    path, version = sys.argv[1], sys.argv[2]
    top = f"plavun-{version}/"
    expected = [top + name for name in (
        "Plavun.exe", "plavun-cli.exe", "plavun.html", "CITAJMA.txt", "LICENCIA.txt",
        "LICENCIE/ICU.txt", "LICENCIE/mingw-w64.txt", "LICENCIE/GCC.txt", "LICENCIE/GPL-3.txt")]
    archive = zipfile.ZipFile(path)
    names = archive.namelist()
    if names != expected:
        fail(f"entries {names}, expected {expected}")
    if len({entry.date_time for entry in archive.infolist()}) != 1:
        fail("the entries are not all dated alike")
    for name, subsystem in (("Plavun.exe", 2), ("plavun-cli.exe", 3)):
        data = archive.read(top + name)
        header = struct.unpack("<I", data[60:64])[0]
        if data[header:header + 4] != b"PE\0\0":
            fail(f"{name} is not a Windows program")
        magic, = struct.unpack("<H", data[header + 24:header + 26])
        system, = struct.unpack("<H", data[header + 24 + 68:header + 24 + 70])
        if magic != 0x20B or system != subsystem:
            fail(f"{name}: optional header {magic:#x}, subsystem {system}; expected a "
                 f"64-bit program of subsystem {subsystem}")
    for name in names:
        if not name.endswith(".txt"):
            continue
        data = archive.read(name)
        if not data.startswith(b"\xff\xfe"):
            fail(f"{name} has no UTF-16 byte order mark")
        text = data[2:].decode("utf-16-le")
        if "\n" in text.replace("\r\n", "") or "\r" in text.replace("\r\n", ""):
            fail(f"{name} has a line end that is not CR LF")
        if not text.endswith("\r\n"):
            fail(f"{name} does not end its last line")
    readme = archive.read(top + "CITAJMA.txt")[2:].decode("utf-16-le")
    if not readme.startswith(f"Plavun {version} pre Windows\r\n") or "Účty, Žltý kôň.txt" not in readme:
        fail("CITAJMA.txt does not read as it should")
    print(f"check-zip: {path}: {len(names)} entries as expected")


main()
