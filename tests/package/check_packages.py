"""Builds the three packages afresh and checks each as its users would meet it.

- The manual pages pass mandoc's and groff's own checks without a word.
- The Debian package holds exactly the expected files, owned by root with
  Debian's modes; lintian, at its most pedantic, reports nothing; it installs
  into a scratch dpkg root, where zapdir and telcwd run, and a purge leaves
  nothing there but dpkg's own records. (dpkg --root installs and purges the
  way the real dpkg does without touching the machine's own package database;
  --force-not-root lets anyone run it there, as the test workflow may be run
  by any user once the packages it needs are installed.)
- The arm64 Debian package, when an emulator is given, holds the same files
  for arm64, passes lintian as well, and its zapdir and telcwd, unpacked,
  run under the emulator.
- ZAPDIR.ZIP follows FreeDOS's rules: the LSM's fields, the folders, 8.3
  upper-case names, text in CR LF, no entry with a data descriptor; its
  BIN\\ZAPDIR.EXE and BIN\\TELCWD.EXE run under the DOS emulator from the
  unpacked package, after a known probe.
- The Windows zip holds the programs, their manuals and CR LF text, and its zapdir.exe /?
  prints the usage text under Wine.
The version and the usage text are what the native build itself prints.
Usage: check_packages.py BUILD_DIR VERSION [--emulator="COMMAND ARG..."]
(--emulator: the command that runs arm64 programs, such as
qemu-aarch64 -L /usr/aarch64-linux-gnu)
"""
import io
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
sys.path.insert(0, os.path.join(HERE, "..", "windows"))
import pytest  # noqa: E402
from run_dos import (MARKER, Run, judge_session, make_folder, run_session,  # noqa: E402
                     start_session, status_lines)
from run_wine import Wine, check, crlf  # noqa: E402

PACKAGE = "zapdir-telcwd"
TOOLS = {"dpkg-deb": "dpkg", "dpkg-shlibdeps": "dpkg-dev", "file": "file", "lintian": "lintian",
         "mandoc": "mandoc", "groff": "groff-base", "readelf": "binutils",
         "dosbox": "dosbox", "wine": "wine", "wineserver": "wine", "timeout": "coreutils"}
LINTIAN = ["lintian", "--pedantic", "-E", "-I", "--fail-on", "error,warning,info,pedantic"]
# lintian's own remark on being run by root, which the suite always is in CI.
LINTIAN_AS_ROOT = "running with root privileges is not recommended!"

DEB_FILES = {
    "usr/bin/telcwd": 0o755, "usr/bin/zapdir": 0o755,
    "usr/share/doc/zapdir-telcwd/README.md": 0o644,
    "usr/share/doc/zapdir-telcwd/changelog.gz": 0o644,
    "usr/share/doc/zapdir-telcwd/copyright": 0o644,
    "usr/share/man/man1/telcwd.1.gz": 0o644, "usr/share/man/man1/zapdir.1.gz": 0o644,
}
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Platforms", "Copying-policy"]
DOS_FILES = ["APPINFO/ZAPDIR.LSM", "BIN/TELCWD.EXE", "BIN/ZAPDIR.EXE", "DOC/ZAPDIR/LICENSE.TXT",
             "DOC/ZAPDIR/TELCWD.TXT", "DOC/ZAPDIR/ZAPDIR.TXT", "SOURCE/ZAPDIR/SOURCES.ZIP"]
DOS_TEXT = re.compile(r"\.(LSM|TXT)$")
EIGHT_THREE = re.compile(r"^[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?$")
DATA_DESCRIPTOR = 0x08
WINDOWS_FILES = ["LICENSE.txt", "README.txt", "telcwd.exe", "telcwd.txt", "zapdir.exe",
                 "zapdir.txt"]


class Checks:
    """Counts passes and failures, and prints each failure."""

    def __init__(self):
        self.passed = self.failed = 0

    def expect(self, name, faults):
        if faults:
            self.failed += 1
            print("FAIL: %s: %s" % (name, "; ".join(faults)))
        else:
            self.passed += 1


def fail_setup(message):
    print("FAIL: " + message)
    print("0 passed, 1 failed")
    sys.exit(1)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


def silent(result):
    """The faults of a check command that should say nothing and succeed."""
    faults = [] if result.returncode == 0 else ["exit status %d" % result.returncode]
    said = (result.stdout + result.stderr).strip()
    return faults + (["said %r" % said[:800]] if said else [])


def crlf_faults(name, data):
    lone = data.replace(b"\r\n", b"").count(b"\n") + data.replace(b"\r\n", b"").count(b"\r")
    return ["%s has %d line ends that are not CR LF" % (name, lone)] if lone else []


def manual_pages(checks, build):
    for page in ("zapdir", "telcwd"):
        path = os.path.join(build, "man", page + ".1")
        checks.expect("mandoc -Tlint %s.1" % page, silent(run(["mandoc", "-Tlint", path])))
        checks.expect("groff -ww -z -man %s.1" % page,
                      silent(run(["groff", "-ww", "-z", "-man", path])))


def debian_contents(checks, deb, version, architecture):
    """The files, modes, owners and fields of a Debian package, and lintian's word."""
    members = {}
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True)
    with tarfile.open(fileobj=io.BytesIO(tar.stdout)) as contents:
        for member in contents.getmembers():
            members[member.name[2:].rstrip("/")] = member
    faults = []
    files = {name: m.mode for name, m in members.items() if not m.isdir()}
    if files != DEB_FILES:
        faults.append("files %r, expected %r" % (files, DEB_FILES))
    faults += ["%s is %o" % (name, m.mode) for name, m in members.items()
               if m.isdir() and m.mode != 0o755]
    faults += ["%s owned by %s:%s" % (name, m.uname, m.gname) for name, m in members.items()
               if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "root", "root")]
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"]).stdout
    # A cross build's dependency is the one that the target's libraries name.
    if not re.fullmatch(r"Package: %s\nVersion: %s\nArchitecture: %s\n"
                        r"Depends: libc6(:%s)? \(>= [0-9.]+\)\n"
                        % (PACKAGE, re.escape(version), architecture, architecture), fields):
        faults.append("control fields %r" % fields)
    checks.expect("Debian package contents (%s)" % architecture, faults)

    lint = run(LINTIAN + [deb])
    lint.stderr = "\n".join(line for line in lint.stderr.splitlines() if line != LINTIAN_AS_ROOT)
    checks.expect("lintian (%s)" % architecture, silent(lint))


def debian_package(checks, deb, version, usage, base):
    debian_contents(checks, deb, version, "amd64")

    root = os.path.join(base, "dpkg-root")
    admin = os.path.join(root, "var", "lib", "dpkg")
    for folder in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, folder))
    for record in ("status", "available"):
        open(os.path.join(admin, record), "w").close()
    dpkg = ["dpkg", "--root=" + root, "--log=/dev/null", "--force-not-root"]
    # The scratch root has no libc6 of its own; the programs use the machine's.
    install = run(dpkg + ["--force-depends", "-i", deb])
    checks.expect("dpkg -i into a scratch root",
                  [] if install.returncode == 0 else ["exit status %d: %s" % (
                      install.returncode, install.stderr[-400:])])
    if install.returncode == 0:
        program_runs(checks, os.path.join(root, "usr", "bin"), version, usage, base)
    purge = run(dpkg + ["-P", PACKAGE])
    left = sorted(name for name in (os.path.relpath(os.path.join(top, entry), root)
                                    for top, folders, names in os.walk(root)
                                    for entry in folders + names)
                  if name not in ("var", "var/lib") and not name.startswith("var/lib/dpkg"))
    records = [name for name in os.listdir(os.path.join(admin, "info")) if name.startswith(PACKAGE)]
    checks.expect("dpkg -P leaves nothing",
                  (["exit status %d" % purge.returncode] if purge.returncode else []) +
                  (["left %r" % left] if left else []) +
                  (["left records %r" % records] if records else []))


def arm64_package(checks, deb, version, usage, base, emulator):
    debian_contents(checks, deb, version, "arm64")
    root = os.path.join(base, "arm64-root")
    unpacked = run(["dpkg-deb", "-x", deb, root])
    checks.expect("dpkg-deb -x (arm64)", [] if unpacked.returncode == 0 else [
        "exit status %d: %s" % (unpacked.returncode, unpacked.stderr[-400:])])
    if unpacked.returncode == 0:
        program_runs(checks, os.path.join(root, "usr", "bin"), version, usage,
                     os.path.join(base, "arm64"), emulator)


def program_runs(checks, bin_dir, version, usage, base, emulator=()):
    """The installed programs at work on a small tree of their own, under the
    emulator, if one is given."""
    zapdir = list(emulator) + [os.path.join(bin_dir, "zapdir")]
    telcwd = list(emulator) + [os.path.join(bin_dir, "telcwd")]
    kind = " (under %s)" % emulator[0] if emulator else ""
    tree = os.path.join(base, "tree")
    os.makedirs(os.path.join(tree, "OUTER", "INNER"))
    open(os.path.join(tree, "OUTER", "INNER", "FILE.TXT"), "w").close()
    result = subprocess.run(zapdir + ["OUTER/INNER/"], cwd=tree, capture_output=True)
    faults = ["status %d, expected 3" % result.returncode] if result.returncode != 3 else []
    faults += ["output %r" % result.stdout] if result.stdout else []
    faults += ["left %r" % os.listdir(tree)] if os.listdir(tree) else []
    checks.expect("installed zapdir clears and removes a path" + kind, faults)
    result = subprocess.run(zapdir + ["--version"], capture_output=True)
    checks.expect("installed zapdir --version" + kind,
                  check(result, 0, b"Zapdir %s\n" % version.encode()))
    result = subprocess.run(zapdir + ["/?"], capture_output=True)
    checks.expect("installed zapdir /?" + kind, check(result, 0, usage))
    result = subprocess.run(telcwd, cwd=tree, capture_output=True)
    checks.expect("installed telcwd" + kind,
                  check(result, 0, ("Telcwd: Z:%s\n" % tree.replace("/", "\\")).encode()))


def unpack(archive, folder, name):
    """Unpacks archive into folder; returns its entries and the faults of its form."""
    faults = []
    with zipfile.ZipFile(archive) as package:
        entries = package.infolist()
        faults += ["%s uses a data descriptor" % e.filename for e in entries
                   if e.flag_bits & DATA_DESCRIPTOR]
        faults += ["%s fails its check: %s" % (name, bad)] if (bad := package.testzip()) else []
        package.extractall(folder)
    return entries, faults


def freedos_package(checks, archive, version, usage, base):
    folder = os.path.join(base, "freedos")
    entries, faults = unpack(archive, folder, "ZAPDIR.ZIP")
    names = [e.filename.rstrip("/") for e in entries]
    files = sorted(e.filename for e in entries if not e.is_dir())
    if files != DOS_FILES:
        faults.append("files %r, expected %r" % (files, DOS_FILES))
    folders = sorted(e.filename for e in entries if e.is_dir())
    expected_folders = sorted({"/".join(f.split("/")[:n]) + "/" for f in DOS_FILES
                               for n in range(1, f.count("/") + 1)})
    if folders != expected_folders:
        faults.append("folders %r, expected %r" % (folders, expected_folders))
    faults += ["%s is no upper-case 8.3 name" % name for name in names
               if not all(EIGHT_THREE.match(part) for part in name.split("/"))]
    for name in files:
        if DOS_TEXT.search(name):
            faults += crlf_faults(name, open(os.path.join(folder, name), "rb").read())
    checks.expect("ZAPDIR.ZIP follows FreeDOS's rules", faults)

    lsm = open(os.path.join(folder, "APPINFO", "ZAPDIR.LSM"), "rb").read().decode("ascii")
    lines = lsm.split("\r\n")
    body = lines[1:-2]
    fields = dict(line.split(":", 1) for line in body if ":" in line)
    faults = ["line %r is no field" % line for line in body if ":" not in line]
    if lines[0] != "Begin3" or lines[-2:] != ["End", ""]:
        faults.append("not Begin3 ... End: %r" % lsm[:40])
    if list(fields) != LSM_FIELDS:
        faults.append("fields %r, expected %r" % (list(fields), LSM_FIELDS))
    faults += ["%s is empty" % key for key, value in fields.items() if not value.strip()]
    if fields.get("Version", "").strip() != version:
        faults.append("version %r, expected %r" % (fields.get("Version"), version))
    if not re.fullmatch(r"\d{4}-\d\d-\d\d", fields.get("Entered-date", "").strip()):
        faults.append("Entered-date %r is not YYYY-MM-DD" % fields.get("Entered-date"))
    checks.expect("ZAPDIR.LSM fields", faults)

    with zipfile.ZipFile(os.path.join(folder, "SOURCE", "ZAPDIR", "SOURCES.ZIP")) as sources:
        inside = set(sources.namelist())
    wanted = {"LICENSE", "CMakeLists.txt", "zapdir/zapdir.cpp", "dosrt/dos.ld"}
    checks.expect("SOURCES.ZIP holds the sources under their own names",
                  ["lacks %s" % name for name in sorted(wanted - inside)] +
                  ["holds %s" % name for name in sorted(inside)
                   if name.split("/")[0] == ".git" or name.startswith("build/")])
    dos_runs(checks, folder, version, usage, base)


def dos_runs(checks, package, version, usage, base):
    """BIN\\ZAPDIR.EXE and BIN\\TELCWD.EXE of the unpacked package, mounted as D:."""
    session = os.path.join(base, "dos")
    os.makedirs(session)
    # The session's C: gets a copy of ZAPDIR.EXE too, but every run is of D:\BIN.
    c_drive, probe, batch = start_session(session, os.path.join(package, "BIN", "ZAPDIR.EXE"),
                                          "ZAPDIR.EXE")
    work = os.path.join(session, "work")
    make_folder(work, ["OUTER/", "OUTER/INNER/", "OUTER/INNER/FILE.TXT", "KEEP.TXT"])
    runs = [probe]

    def program(run, command, before=()):
        tag = "R%03d" % len(runs)
        runs.append(run)
        batch.extend(list(before) + ["%s > C:\\OUT\\%s.TXT %s" % (command, tag, run.tail)])
        batch.extend(status_lines(tag))

    dos_usage = usage.replace(b"\n", b"\r\n")
    batch.append("MOUNT D %s" % package)
    batch.append("MOUNT E %s" % work)
    for tail, output in (("/?", dos_usage), ("--version", b"Zapdir %s\r\n" % version.encode())):
        run = Run("ZAPDIR.EXE " + tail, tail, 0, [])
        run.output = output
        program(run, "D:\\BIN\\ZAPDIR.EXE")
    program(Run("ZAPDIR.EXE clears and removes a path", "E:\\OUTER\\INNER\\", 3, [],
                disk=("folder", work), left=["KEEP.TXT"]), "D:\\BIN\\ZAPDIR.EXE")
    program(Run("TELCWD.EXE", "", 0, ["Telcwd: D:\\BIN"]), "D:\\BIN\\TELCWD.EXE",
            ["D:", "CD \\BIN"])
    batch.extend(["C:", "MOUNT -u D", "MOUNT -u E", "ECHO %s >> C:\\OUT\\STATUS.TXT" % MARKER])
    run_session(session, c_drive, batch)
    try:
        faults = judge_session(c_drive, runs)
    except pytest.fail.Exception as broken:
        checks.expect("the DOS session", [str(broken)])
        return
    for run, errors in zip(runs[1:], faults[1:]):
        checks.expect(run.name, errors)


def windows_package(checks, archive, version, usage, base):
    folder = os.path.join(base, "windows")
    entries, faults = unpack(archive, folder, os.path.basename(archive))
    top = os.path.basename(archive)[:-len(".zip")]
    files = sorted(e.filename for e in entries if not e.is_dir())
    expected = ["%s/%s" % (top, name) for name in WINDOWS_FILES]
    if files != expected:
        faults.append("files %r, expected %r" % (files, expected))
    for name in files:
        if name.endswith(".txt"):
            faults += crlf_faults(name, open(os.path.join(folder, name), "rb").read())
    checks.expect("Windows zip contents", faults)

    programs = os.path.join(folder, top)
    wine = None
    os.makedirs(os.path.join(base, "wine"))
    try:
        wine = Wine(os.path.join(base, "wine"))
        for args, output in ((["/?"], usage), (["--version"], b"Zapdir %s\n" % version.encode())):
            result = wine.run(os.path.join(programs, "zapdir.exe"), args, programs)
            checks.expect("zapdir.exe %s under Wine" % args[0],
                          check(result, 0, output.replace(b"\n", b"\r\n")))
    except (OSError, RuntimeError, subprocess.TimeoutExpired) as error:
        checks.expect("Wine", ["cannot start: %s (packages wine and wine64)" % error])
    finally:
        if wine is not None:
            wine.stop()


def main():
    arguments = sys.argv[1:]
    emulator = None
    if arguments and arguments[-1].startswith("--emulator="):
        emulator = shlex.split(arguments.pop()[len("--emulator="):])
    if len(arguments) != 2:
        fail_setup("usage: check_packages.py BUILD_DIR VERSION [--emulator=COMMAND]")
    build, version = os.path.abspath(arguments[0]), arguments[1]
    missing = sorted({package for tool, package in TOOLS.items() if shutil.which(tool) is None})
    if missing:
        fail_setup("the packaging test needs the Debian package(s) %s: apt-get install %s, "
                   "then reconfigure" % (", ".join(missing), " ".join(missing)))
    packages = {"deb": os.path.join(build, "%s_%s_amd64.deb" % (PACKAGE, version)),
                "dos": os.path.join(build, "ZAPDIR.ZIP"),
                "windows": os.path.join(build, "%s-%s-win64.zip" % (PACKAGE, version))}
    if emulator:
        packages["arm64"] = os.path.join(build, "%s_%s_arm64.deb" % (PACKAGE, version))
    for path in packages.values():
        if os.path.exists(path):
            os.remove(path)
    made = run(["cmake", "--build", build, "--target", "packages"])
    absent = [os.path.basename(path) for path in packages.values() if not os.path.exists(path)]
    if made.returncode != 0 or absent:
        print(made.stdout[-3000:] + made.stderr[-3000:])
        fail_setup("the packages were not all built (missing: %s); the configure step names "
                   "the tool each lacks" % (", ".join(absent) or "none"))
    usage = subprocess.run([os.path.join(build, "zapdir"), "/?"], capture_output=True).stdout

    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="zapdir-package-") as base:
        manual_pages(checks, build)
        debian_package(checks, packages["deb"], version, usage, base)
        if emulator:
            arm64_package(checks, packages["arm64"], version, usage, base, emulator)
        freedos_package(checks, packages["dos"], version, usage, base)
        windows_package(checks, packages["windows"], version, usage, base)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
