"""Writes a zip package from the files given, for the FreeDOS and Windows packages.

Each entry is KIND:NAME=PATH, NAME being the name inside the archive:
  binary   the file as it is
  text     a text file, its lines ended with CR LF
  manual   a manual page, formatted as plain text by groff, CR LF
  sources  a tree (PATH) zipped into one file, names as in the tree; a top
           folder named build* or the folders of --exclude are left out
Folders get entries of their own, every entry carries the release date, and
the archive is written to an ordinary file, so that no entry uses a data
descriptor: FreeDOS's installer cannot read those.
Usage: make_zip.py OUT.ZIP --date YYYY-MM-DD [--groff GROFF] [--exclude DIR]... ENTRY...
"""
import argparse
import io
import os
import subprocess
import sys
import zipfile

SKIPPED = {".git", "__pycache__"}


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def formatted(groff, page):
    """The page as a terminal shows it, without bold, underline or hyphenation."""
    if groff is None:
        sys.exit("make_zip.py: a manual entry needs --groff")
    result = subprocess.run([groff, "-man", "-Tascii", "-rHY=0", "-P-cbou", page],
                            check=True, capture_output=True)
    return crlf(result.stdout.strip(b"\n") + b"\n")


def source_files(top, excluded):
    for folder, subfolders, files in os.walk(top):
        subfolders[:] = sorted(
            name for name in subfolders
            if name not in SKIPPED and os.path.realpath(os.path.join(folder, name)) not in excluded
            and not (folder == top and name.startswith("build")))
        for name in sorted(files):
            if name not in SKIPPED:
                path = os.path.join(folder, name)
                yield os.path.relpath(path, top).replace(os.sep, "/"), path


class Archive:
    def __init__(self, path, date):
        self.zip = zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9)
        self.date = date
        self.folders = set()

    def add(self, name, data):
        parts = name.split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            self.add_folder("/".join(parts[:depth]) + "/")
        info = zipfile.ZipInfo(name, self.date)
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        self.zip.writestr(info, data)

    def add_folder(self, name):
        if name not in self.folders:
            self.folders.add(name)
            info = zipfile.ZipInfo(name, self.date)
            info.external_attr = (0o40755 << 16) | 0x10
            self.zip.writestr(info, b"")


def zipped_tree(top, excluded, date):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as tree:
        for name, path in source_files(top, excluded):
            info = zipfile.ZipInfo(name, date)
            mode = os.stat(path).st_mode & 0o777
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                tree.writestr(info, f.read())
    return buffer.getvalue()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--date", required=True)
    parser.add_argument("--groff")
    parser.add_argument("--exclude", action="append", default=[])
    parser.add_argument("entries", nargs="+")
    options = parser.parse_args()
    date = tuple(int(part) for part in options.date.split("-")) + (0, 0, 0)
    excluded = {os.path.realpath(path) for path in options.exclude}

    partial = options.output + ".part"
    archive = Archive(partial, date)
    for entry in options.entries:
        kind, _, rest = entry.partition(":")
        name, _, path = rest.partition("=")
        if kind == "binary":
            data = open(path, "rb").read()
        elif kind == "text":
            data = crlf(open(path, "rb").read())
        elif kind == "manual":
            data = formatted(options.groff, path)
        elif kind == "sources":
            data = zipped_tree(path, excluded, date)
        else:
            sys.exit("make_zip.py: unknown kind of entry: " + entry)
        archive.add(name, data)
    archive.zip.close()
    os.replace(partial, options.output)


if __name__ == "__main__":
    main()
