"""Writes a Debian package with dpkg-deb from the files given.

Each entry is KIND:NAME=PATH as make_tar.py takes them (program: stripped,
mode 0755; file: as it is, mode 0644), NAME being the installed path
without its leading slash. The control file (--control) gains the
package's Installed-Size, counted as dpkg-gencontrol counts it, and its
Depends: the C library from the highest GLIBC_ version among the symbols
that the programs take from it, as --objdump lists them (dpkg-shlibdeps,
given a cross build's libraries, names the version of the whole library
instead). The C library's package holds the dynamic loader too, which arm64
programs name as well; a program that needs any other shared library is
refused, as nothing here can name its package.

The same files give the same bytes whatever the umask, the time zone, the
user or the time: the tree is staged with every folder and program 0755 and
every other file 0644, all dated --epoch (the packages' one date), and
dpkg-deb packs it with root as owner and group, its entries in the order of
their names, under SOURCE_DATE_EPOCH, with gzip.
Usage: make_deb.py OUT.deb --control CONTROL --epoch SECONDS --strip STRIP
                   --objdump OBJDUMP ENTRY...
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile

from make_tar import folders_of, read_entries

NEEDED = re.compile(r"^ +NEEDED +(\S+)$", re.M)
C_LIBRARY = re.compile(r"^(libc\.so\.6|ld-linux[-a-z0-9_]*\.so\.[0-9]+)$")
GLIBC = re.compile(r"\bGLIBC_([0-9][0-9.]*)\b")


def c_library_version(objdump, programs):
    """The highest GLIBC_ version among the programs' dynamic symbols."""
    versions = []
    for path in programs:
        dump = subprocess.run([objdump, "-p", "-T", path], check=True, capture_output=True,
                              text=True).stdout
        for library in NEEDED.findall(dump):
            if not C_LIBRARY.match(library):
                sys.exit("make_deb.py: %s needs %s, for which the package has no dependency"
                         % (path, library))
        versions += GLIBC.findall(dump)
    if not versions:
        sys.exit("make_deb.py: no GLIBC_ version found in %s" % " ".join(programs))
    return max(versions, key=lambda version: tuple(int(part) for part in version.split(".")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--control", required=True)
    parser.add_argument("--epoch", type=int, required=True)
    parser.add_argument("--strip", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("entries", nargs="+")
    options = parser.parse_args()
    files = read_entries(options.entries, options.strip)
    folders = folders_of(files)
    programs = [entry.partition("=")[2] for entry in options.entries
                if entry.startswith("program:")]

    # dpkg-gencontrol's count: each file's size in KiB, rounded up, and one
    # KiB for each folder.
    installed_size = sum(-(-len(data) // 1024) for _, data in files.values()) + len(folders)
    with open(options.control) as template:
        control = template.read()
    fields = "Installed-Size: %d\nDepends: libc6 (>= %s)\n" % (
        installed_size, c_library_version(options.objdump, programs))
    control = control.replace("\nDescription:", "\n" + fields + "Description:", 1)
    md5sums = "".join("%s  %s\n" % (hashlib.md5(files[name][1]).hexdigest(), name)
                      for name in sorted(files))

    with tempfile.TemporaryDirectory(dir=os.path.dirname(os.path.abspath(options.output))) as root:
        staged = {"DEBIAN/control": (0o644, control.encode()),
                  "DEBIAN/md5sums": (0o644, md5sums.encode())}
        staged.update(files)
        for name, (mode, data) in staged.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, mode)
        for name in folders_of(staged) | set(staged):
            path = os.path.join(root, name)
            if os.path.isdir(path):
                os.chmod(path, 0o755)
            os.utime(path, (options.epoch, options.epoch))
        os.chmod(root, 0o755)
        os.utime(root, (options.epoch, options.epoch))
        partial = options.output + ".part"
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zgzip", "-z9", "--build", root,
                        partial], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, SOURCE_DATE_EPOCH=str(options.epoch)))
    os.replace(partial, options.output)


if __name__ == "__main__":
    main()
