"""Writes a .tar.gz archive from the files given, for the Linux archives.

Each entry is KIND:NAME=PATH, NAME being the name inside the archive:
  program  an executable, stripped by --strip, mode 0755
  file     the file as it is, mode 0644
Folders get entries of their own, mode 0755. The same files give the same
bytes: entries go in the order of their names, owned by user and group 0
with no names, all dated --epoch (the packages' one date, seconds since
1970), and the gzip header holds no file name and no time.
Usage: make_tar.py OUT.tar.gz --epoch SECONDS [--strip STRIP] ENTRY...
"""
import argparse
import gzip
import io
import os
import subprocess
import sys
import tarfile
import tempfile


def stripped(strip, path):
    """The program at path without its symbols, the compiler's notes or its comment."""
    if strip is None:
        sys.exit("%s: a program entry needs --strip" % os.path.basename(sys.argv[0]))
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "program")
        subprocess.run([strip, "--strip-all", "--remove-section=.comment",
                        "--remove-section=.note", "-o", copy, path], check=True)
        with open(copy, "rb") as program:
            return program.read()


def read_entries(entries, strip):
    """The files that entries name, by name: each one's mode and bytes."""
    files = {}
    for entry in entries:
        kind, _, rest = entry.partition(":")
        name, _, path = rest.partition("=")
        if kind == "program":
            files[name] = (0o755, stripped(strip, path))
        elif kind == "file":
            with open(path, "rb") as f:
                files[name] = (0o644, f.read())
        else:
            sys.exit("%s: unknown kind of entry: %s" % (os.path.basename(sys.argv[0]), entry))
    return files


def folders_of(names):
    """Every folder above the names given."""
    return {"/".join(name.split("/")[:depth]) for name in names
            for depth in range(1, name.count("/") + 1)}


def member(name, mtime, mode, size=0, kind=tarfile.REGTYPE):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.mode = mode
    info.size = size
    info.mtime = mtime
    info.uid = info.gid = 0
    info.uname = info.gname = ""
    return info


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--strip")
    parser.add_argument("entries", nargs="+")
    options = parser.parse_args()
    files = read_entries(options.entries, options.strip)
    folders = folders_of(files)

    partial = options.output + ".part"
    with open(partial, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9,
                           mtime=0) as compressed:
            with tarfile.open(fileobj=compressed, mode="w", format=tarfile.USTAR_FORMAT) as tar:
                for name in sorted(folders | set(files)):
                    if name in folders:
                        tar.addfile(member(name, options.epoch, 0o755, kind=tarfile.DIRTYPE))
                    else:
                        mode, data = files[name]
                        tar.addfile(member(name, options.epoch, mode, len(data)),
                                    io.BytesIO(data))
    os.replace(partial, options.output)


if __name__ == "__main__":
    main()
