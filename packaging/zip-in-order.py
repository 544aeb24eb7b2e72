# SPDX-License-Identifier: MIT
"""Writes a ZIP again from the folder cpack made it from (run by zip-in-order.cmake, after cpack):
its entries in the order of their names, each dated with SOURCE_DATE_EPOCH in UTC, with no owner.
cpack lists them in the order the file system gives, dates them in the local time zone and
records the builder's user and group ids, so that two builds of one commit would differ.
Usage: zip-in-order.py ZIP FOLDER EPOCH (the entries are FOLDER's files, named from its parent,
as the ZIP's top folder is FOLDER)."""

import os
import stat
import sys
import time
import zipfile
from pathlib import Path


def main(archive, folder, epoch):
    folder = Path(folder)
    # ZIP's own date has two-second steps and no zone.
    when = time.gmtime(int(epoch))[:6]
    files = sorted(path for path in folder.rglob("*") if path.is_file() and not path.is_symlink())
    partial = Path(archive + ".partial")
    with zipfile.ZipFile(partial, "w") as written:
        for path in files:
            entry = zipfile.ZipInfo(path.relative_to(folder.parent).as_posix(), date_time=when)
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = (stat.S_IFREG | (path.stat().st_mode & 0o777)) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            written.writestr(entry, path.read_bytes(), compresslevel=9)
    os.replace(partial, archive)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(*sys.argv[1:])
