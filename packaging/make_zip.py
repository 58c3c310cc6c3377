"""Writes a zip package from the files given, for the FreeDOS and Windows packages.

Each entry is KIND:NAME=PATH, NAME being the name inside the archive:
  program  an executable, as it is, mode 0755
  text     a text file, its lines ended with CR LF, mode 0644
  manual   a manual page, formatted as plain text by groff, CR LF, mode 0644
  sources  the files of the git commit --commit in the checkout PATH (git
           archive), zipped into one file under their own names, executables
           0755 and the rest 0644, never a file that the commit lacks
Folders get entries of their own, mode 0755. The same files give the same
bytes: entries go in the order of their names, every one dated --epoch (the
packages' one date, in UTC; a zip holds no date before 1980), and each
archive is written where it can seek back, so that no entry uses a data
descriptor: FreeDOS's installer cannot read those.
Usage: make_zip.py OUT.ZIP --epoch SECONDS [--groff GROFF] [--commit COMMIT] ENTRY...
"""
import argparse
import io
import os
import subprocess
import sys
import tarfile
import time
import zipfile

# The first moment that a zip entry's date can hold, 1980-01-01.
ZIP_EPOCH = 315532800


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def formatted(groff, page):
    """The page as a terminal shows it, without bold, underline or hyphenation."""
    if groff is None:
        sys.exit("make_zip.py: a manual entry needs --groff")
    result = subprocess.run([groff, "-man", "-Tascii", "-rHY=0", "-P-cbou", page],
                            check=True, capture_output=True)
    return crlf(result.stdout.strip(b"\n") + b"\n")


def committed_files(checkout, commit):
    """The files of commit, by name: each one's mode and bytes."""
    if commit is None:
        sys.exit("make_zip.py: a sources entry needs --commit")
    archive = subprocess.run(["git", "-C", checkout, "archive", "--format=tar", commit],
                             check=True, capture_output=True).stdout
    files = {}
    with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
        for member in tar:
            if member.isfile():
                files[member.name] = (0o755 if member.mode & 0o100 else 0o644,
                                      tar.extractfile(member).read())
            elif not member.isdir():
                sys.exit("make_zip.py: %s of commit %s is no file or folder" % (member.name,
                                                                                commit))
    return files


def zipped(files, date):
    """The zip of files (name: mode and bytes), with an entry for each folder."""
    folders = {"/".join(name.split("/")[:depth]) + "/" for name in files
               for depth in range(1, name.count("/") + 1)}
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name in sorted(folders | set(files)):
            info = zipfile.ZipInfo(name, date)
            info.create_system = 3
            if name in folders:
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b"")
            else:
                mode, data = files[name]
                info.external_attr = (0o100000 | mode) << 16
                archive.writestr(info, data, zipfile.ZIP_DEFLATED, 9)
    return buffer.getvalue()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--groff")
    parser.add_argument("--commit")
    parser.add_argument("entries", nargs="+")
    options = parser.parse_intermixed_args()
    date = time.gmtime(max(options.epoch, ZIP_EPOCH))[:6]

    files = {}
    for entry in options.entries:
        kind, _, rest = entry.partition(":")
        name, _, path = rest.partition("=")
        if kind == "program":
            files[name] = (0o755, open(path, "rb").read())
        elif kind == "text":
            files[name] = (0o644, crlf(open(path, "rb").read()))
        elif kind == "manual":
            files[name] = (0o644, formatted(options.groff, path))
        elif kind == "sources":
            files[name] = (0o644, zipped(committed_files(path, options.commit), date))
        else:
            sys.exit("make_zip.py: unknown kind of entry: " + entry)

    partial = options.output + ".part"
    with open(partial, "wb") as archive:
        archive.write(zipped(files, date))
    os.replace(partial, options.output)


if __name__ == "__main__":
    main()
