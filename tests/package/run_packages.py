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
  run under the emulator. Each package depends on the C library version that
  its programs' symbols name (objdump -T), no more.
- Each Linux archive (arm64's when an emulator is given) holds exactly its
  folder of static, stripped programs, manual pages, LICENSE and README.md,
  owned by 0 and dated SOURCE_DATE_EPOCH or the release date, and is written
  again byte for byte. Its programs run where no C library can help them: the
  x86-64 ones in a chroot that holds nothing but the unpacked archive and the
  fixture (as root, or under unshare -r; skipped where neither may chroot),
  the arm64 ones under the emulator with no library prefix.
- ZAPDIR.ZIP follows FreeDOS's rules: the LSM's fields, the folders, 8.3
  upper-case names, text in CR LF, no entry with a data descriptor; its
  BIN\\ZAPDIR.EXE and BIN\\TELCWD.EXE run under the DOS emulator from the
  unpacked package, after a known probe, in one session of the runs selected.
- The Windows zip holds the programs, their manuals and CR LF text; each program is
  marked terminal-server aware in its PE header, and its zapdir.exe /? prints the usage
  text under Wine.
- Every zip, SOURCES.ZIP within ZAPDIR.ZIP too, holds its entries in the order
  of their names, each dated like the archives and 0755 (folders, programs)
  or 0644; SOURCES.ZIP holds exactly the files of the commit built, with
  their modes, and the Debian packages' members carry the archives' date.
- A build that finds every package written writes none again.
- A second build, from a git clone of this checkout at another path that
  holds untracked files of its own, made under umask 077 and another time
  zone, configured and built once, writes every package byte for byte the
  same; lintian finds nothing in its Debian packages either.
- Configured outside a git checkout, the build says that the FreeDOS package
  has no sources.
The version and the usage text are what the native build itself prints.
Each check is a test; the packages are built once, for those selected.
Usage: pytest run_packages.py [--build=DIR] [--package-version=VERSION]
                              [--zapdir=ZAPDIR] [--emulator="COMMAND ARG..."] [-k NAME]
(the version defaults to the build's own; --emulator: the command that runs
arm64 programs, such as qemu-aarch64 -L /usr/aarch64-linux-gnu, without which
the arm64 package is not checked)
"""
import calendar
import email.utils
import hashlib
import io
import os
import re
import shutil
import struct
import subprocess
import tarfile
import tempfile
import time
import zipfile

import pytest

from cases import CASES
from emulator import Row, Run, row_params, session_faults
from harness import (ROOT, case_faults, case_sandbox, chroot_command, find_tool, host_fill,
                     listing, make_tree, no_faults, require_tools, run_faults, system_path)
from telcwd_cases import TELCWD_CASES

PACKAGE = "zapdir-telcwd"
TOOLS = {"dpkg-deb": "dpkg", "file": "file", "lintian": "lintian", "git": "git",
         "mandoc": "mandoc", "groff": "groff-base", "readelf": "binutils",
         "dosbox": "dosbox", "wine": "wine", "wineserver": "wine", "timeout": "coreutils",
         "objdump": "binutils"}
LINTIAN = ["lintian", "--pedantic", "-E", "-I", "--fail-on", "error,warning,info,pedantic"]
# lintian's own remark on being run by root, which the suite always is in CI.
LINTIAN_AS_ROOT = "running with root privileges is not recommended!"

DEB_FILES = {
    "usr/bin/telcwd": 0o755, "usr/bin/zapdir": 0o755,
    "usr/share/doc/zapdir-telcwd/README.md": 0o644,
    "usr/share/doc/zapdir-telcwd/changelog.gz": 0o644,
    "usr/share/doc/zapdir-telcwd/copyright": 0o644,
    "usr/share/man/man1/telcwd.1.gz": 0o644, "usr/share/man/man1/zapdir.1.gz": 0o644,
    "usr/share/lintian/overrides/zapdir-telcwd": 0o644,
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
ARCHITECTURES = ["amd64", "arm64"]
# Each Debian architecture's processor, as the Linux archives name it, and
# the objdump that reads its programs.
PROCESSORS = {"amd64": "x86_64", "arm64": "aarch64"}
OBJDUMPS = {"amd64": ("objdump", "binutils"),
            "arm64": ("aarch64-linux-gnu-objdump", "binutils-aarch64-linux-gnu")}
ARCHIVE_FILES = {"bin/telcwd": 0o755, "bin/zapdir": 0o755, "LICENSE": 0o644, "README.md": 0o644,
                 "share/man/man1/telcwd.1": 0o644, "share/man/man1/zapdir.1": 0o644}
GZIP_NAME = 0x08
# The first moment that a zip entry's date can hold, 1980-01-01.
ZIP_EPOCH = 315532800
# The rows of the behaviour tables that the archives' programs run: the
# version, a directory cleared and removed, a named directory refused and a
# read-only file kept.
ARCHIVE_ROWS = ["habit --version", "trailing separator names the directory",
                "a directory's own name", "read-only file"]


# The tools run with the system folders on their PATH too: dpkg runs
# ldconfig, which an ordinary user's PATH lacks.
def run(command, **options):
    options.setdefault("env", dict(os.environ, PATH=system_path()))
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


def silent(result):
    """The faults of a check command that should say nothing and succeed."""
    faults = [] if result.returncode == 0 else ["exit status %d" % result.returncode]
    said = (result.stdout + result.stderr).strip()
    return faults + (["said %r" % said[:800]] if said else [])


def crlf_faults(name, data):
    lone = data.replace(b"\r\n", b"").count(b"\n") + data.replace(b"\r\n", b"").count(b"\r")
    return ["%s has %d line ends that are not CR LF" % (name, lone)] if lone else []


@pytest.fixture(scope="session")
def tools():
    require_tools(TOOLS, "the packaging test")


@pytest.fixture(scope="session")
def version(pytestconfig, build_dir):
    """The version the packages carry: as given, or the build's own."""
    given = pytestconfig.getoption("--package-version")
    if given:
        return given
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("CMAKE_PROJECT_VERSION:"):
                    return line.split("=", 1)[1].strip()
    except FileNotFoundError:
        pass
    pytest.fail("--package-version is needed: %s names no version" % build_dir, pytrace=False)


@pytest.fixture(scope="session")
def arm64_emulator(emulator):
    return emulator


def archive_name(version, architecture):
    return "%s-%s-linux-%s.tar.gz" % (PACKAGE, version, PROCESSORS[architecture])


@pytest.fixture(scope="session")
def packages(tools, build_dir, version, arm64_emulator):
    """The packages' paths, each built afresh."""
    packages = {"deb": os.path.join(build_dir, "%s_%s_amd64.deb" % (PACKAGE, version)),
                "dos": os.path.join(build_dir, "ZAPDIR.ZIP"),
                "windows": os.path.join(build_dir, "%s-%s-win64.zip" % (PACKAGE, version))}
    packages["linux-amd64"] = os.path.join(build_dir, archive_name(version, "amd64"))
    if arm64_emulator:
        packages["arm64"] = os.path.join(build_dir, "%s_%s_arm64.deb" % (PACKAGE, version))
        packages["linux-arm64"] = os.path.join(build_dir, archive_name(version, "arm64"))
    for path in packages.values():
        if os.path.exists(path):
            os.remove(path)
    made = run(["cmake", "--build", build_dir, "--target", "zapdir_packages"])
    absent = [os.path.basename(path) for path in packages.values() if not os.path.exists(path)]
    if made.returncode != 0 or absent:
        print(made.stdout[-3000:] + made.stderr[-3000:])
        pytest.fail("the packages were not all built (missing: %s); the configure step names "
                    "the tool each lacks" % (", ".join(absent) or "none"), pytrace=False)
    return packages


def test_packages_are_written_only_when_their_inputs_change(packages, build_dir):
    """A second build of the packages' target finds them all written."""
    before = {key: os.stat(path).st_mtime_ns for key, path in packages.items()}
    made = run(["cmake", "--build", build_dir, "--target", "zapdir_packages"])
    assert made.returncode == 0, made.stdout[-2000:] + made.stderr[-2000:]
    no_faults(["%s written again" % os.path.basename(path) for key, path in packages.items()
               if os.stat(path).st_mtime_ns != before[key]])


def git(*words, **options):
    result = run(["git", "-C"] + list(words), **options)
    assert result.returncode == 0, "git %s: %s" % (" ".join(words[1:3]), result.stderr[-800:])
    return result.stdout


@pytest.fixture(scope="session")
def built_commit(build_dir):
    """The commit whose files the first build's FreeDOS package holds."""
    with open(os.path.join(build_dir, "packaging", "commit")) as commit:
        built = commit.read().strip()
    if built == "none":
        pytest.fail("%s is built from no git commit: the packaging test needs a git checkout "
                    "(the configure step says why there is none)" % ROOT, pytrace=False)
    return built


# A time zone far from the first build's, which needs no zone files.
OTHER_TIME_ZONES = ["<+14>-14", "<-12>+12"]


@pytest.fixture(scope="session")
def second_build(packages, build_dir, built_commit, scratch, arm64_emulator):
    """The folder of the second build's packages; a failed build fails each
    test that asks for it, and is not tried again for each."""
    try:
        folder, failure = build_in_clone(packages, build_dir, built_commit, scratch,
                                         arm64_emulator), None
    except AssertionError as error:
        folder, failure = None, str(error)

    def packages_folder():
        if failure:
            pytest.fail(failure, pytrace=False)
        return folder
    return packages_folder


def build_in_clone(packages, build_dir, built_commit, scratch, arm64_emulator):
    """The folder of the packages of a second build: a git clone of this
    checkout at another path, with the first tree's changes to the files git
    holds, and untracked files of its own that no package may take, made
    under umask 077 and another time zone, with the first build's date
    rule, configured and built once for its packages alone."""
    clone = os.path.join(scratch, "elsewhere", "zapdir-telcwd")
    umask = ["sh", "-c", 'umask 077 && exec "$@"', "sh"]
    environment = dict(os.environ, PATH=system_path(), TZ=next(
        zone for zone in OTHER_TIME_ZONES if zone != os.environ.get("TZ")))
    with open(os.path.join(build_dir, "packaging", "epoch")) as epoch:
        first_epoch = int(epoch.read())
    environment.pop("SOURCE_DATE_EPOCH", None)
    if first_epoch != release_date_time(build_dir):
        environment["SOURCE_DATE_EPOCH"] = str(first_epoch)
    steps = [umask + ["git", "clone", "--quiet", "--no-checkout", ROOT, clone],
             umask + ["git", "-C", clone, "checkout", "--quiet", "--detach", built_commit]]
    for command in steps:
        result = run(command, env=environment)
        assert result.returncode == 0, "%s: %s" % (" ".join(command[4:7]), result.stderr[-800:])
    changes = git(ROOT, "diff", "--binary", "HEAD")
    if changes:
        result = run(umask + ["git", "-C", clone, "apply", "--whitespace=nowarn"],
                     input=changes, env=environment)
        assert result.returncode == 0, "the first tree's changes do not apply: " + result.stderr
    os.makedirs(os.path.join(clone, ".venv"))
    for name in ("my-notes.txt", ".venv/pyvenv.cfg"):
        with open(os.path.join(clone, name), "w") as untracked:
            untracked.write("not in any commit\n")
    build = os.path.join(clone, "build")
    arm64 = "ON" if arm64_emulator else "OFF"
    for command in (["cmake", "-S", clone, "-B", build, "-DZAPDIR_TESTS=OFF",
                     "-DZAPDIR_ARM64=" + arm64],
                    ["cmake", "--build", build, "--target", "zapdir_packages",
                     "--parallel", str(min(4, os.cpu_count() or 1))]):
        result = run(umask + command, env=environment)
        assert result.returncode == 0, ("%s failed in the clone:\n%s" % (
            " ".join(command[:2]), result.stdout[-3000:] + result.stderr[-3000:]))
    return build


def sha256(path):
    with open(path, "rb") as package:
        return hashlib.sha256(package.read()).hexdigest()


@pytest.mark.parametrize("key", ["deb", "arm64", "dos", "windows", "linux-amd64", "linux-arm64"])
def test_package_is_the_same_from_a_clone_elsewhere(packages, second_build, key):
    if key not in packages:
        pytest.skip("no --emulator: the arm64 packages are checked only where their "
                    "programs can run")
    name = os.path.basename(packages[key])
    first, second = sha256(packages[key]), sha256(os.path.join(second_build(), name))
    assert first == second, "%s: sha256 %s here, %s from the clone" % (name, first, second)


@pytest.fixture(scope="session")
def usage(zapdir):
    return subprocess.run([zapdir, "/?"],
                          capture_output=True).stdout


@pytest.mark.parametrize("checker, page", [
    pytest.param(checker, page, id="%s %s.1" % (" ".join(checker), page))
    for checker in (["mandoc", "-Tlint"], ["groff", "-ww", "-z", "-man"])
    for page in ("zapdir", "telcwd")])
def test_manual_page(tools, build_dir, checker, page):
    no_faults(silent(run(checker + [os.path.join(build_dir, "man", page + ".1")])))


@pytest.fixture(scope="session")
def debs(packages):
    """The Debian package of each architecture; arm64's only with its emulator."""
    def deb(architecture):
        key = "deb" if architecture == "amd64" else architecture
        if key not in packages:
            pytest.skip("no --emulator: the arm64 package is checked only where its "
                        "programs can run")
        return packages[key]
    return deb


@pytest.mark.parametrize("architecture", ARCHITECTURES)
def test_debian_contents(debs, version, release_time, architecture):
    """The files, modes, owners, dates and fields of a Debian package."""
    deb = debs(architecture)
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
    faults += ["%s dated %d, expected %d" % (name, m.mtime, release_time)
               for name, m in members.items() if m.mtime != release_time]
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Architecture", "Depends"]).stdout
    expected = ("Package: %s\nVersion: %s\nArchitecture: %s\nDepends: libc6 (>= %s)\n"
                % (PACKAGE, version, architecture, glibc_needed(contents_programs(tar.stdout),
                                                                 architecture)))
    if fields != expected:
        faults.append("control fields %r, expected %r" % (fields, expected))
    no_faults(faults)


def contents_programs(tar):
    """The programs in a Debian package's file system tar, by name."""
    with tarfile.open(fileobj=io.BytesIO(tar)) as contents:
        return {os.path.basename(m.name): contents.extractfile(m).read()
                for m in contents.getmembers() if m.name.startswith("./usr/bin/") and m.isfile()}


def glibc_needed(programs, architecture):
    """The highest GLIBC_ version among the dynamic symbols of the programs."""
    objdump, package = OBJDUMPS[architecture]
    if find_tool(objdump) is None:
        pytest.fail("reading the %s programs needs %s (package %s)" % (architecture, objdump,
                                                                       package), pytrace=False)
    versions = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, data in programs.items():
            path = os.path.join(scratch, name)
            with open(path, "wb") as program:
                program.write(data)
            dump = run([objdump, "-T", path])
            assert dump.returncode == 0, "%s -T %s: %s" % (objdump, name, dump.stderr)
            versions += re.findall(r"\bGLIBC_([0-9][0-9.]*)\b", dump.stdout)
    assert versions, "no GLIBC_ symbol in %s" % sorted(programs)
    return max(versions, key=lambda v: tuple(int(part) for part in v.split(".")))


@pytest.mark.parametrize("architecture", ARCHITECTURES)
@pytest.mark.parametrize("build", ["first build", "umask 077 clone"])
def test_lintian(request, debs, architecture, build):
    deb = debs(architecture)
    if build != "first build":
        deb = os.path.join(request.getfixturevalue("second_build")(), os.path.basename(deb))
    lint = run(LINTIAN + [deb])
    lint.stderr = "\n".join(line for line in lint.stderr.splitlines() if line != LINTIAN_AS_ROOT)
    no_faults(silent(lint))


@pytest.fixture(scope="session")
def dpkg_root(packages, scratch):
    """A scratch dpkg root with the amd64 package installed: its folder, its
    records' folder, the dpkg command for it and the installation's result."""
    root = os.path.join(scratch, "dpkg-root")
    admin = os.path.join(root, "var", "lib", "dpkg")
    for folder in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, folder))
    for record in ("status", "available"):
        open(os.path.join(admin, record), "w").close()
    dpkg = ["dpkg", "--root=" + root, "--log=/dev/null", "--force-not-root"]
    # The scratch root has no libc6 of its own; the programs use the machine's.
    return root, admin, dpkg, run(dpkg + ["--force-depends", "-i", packages["deb"]])


def test_dpkg_install(dpkg_root):
    install = dpkg_root[3]
    assert install.returncode == 0, "exit status %d: %s" % (install.returncode,
                                                            install.stderr[-400:])


@pytest.fixture(scope="session")
def arm64_root(debs, scratch):
    root = os.path.join(scratch, "arm64-root")
    return root, run(["dpkg-deb", "-x", debs("arm64"), root])


def test_dpkg_deb_unpacks_arm64(arm64_root):
    unpacked = arm64_root[1]
    assert unpacked.returncode == 0, "exit status %d: %s" % (unpacked.returncode,
                                                             unpacked.stderr[-400:])


def installed(request, architecture):
    """The folder of the installed programs of an architecture, and the
    emulator they run under: the test's own request takes the fixture that
    installs them."""
    if architecture == "amd64":
        root, _, _, result = request.getfixturevalue("dpkg_root")
        prefix = []
    else:
        root, result = request.getfixturevalue("arm64_root")
        prefix = request.getfixturevalue("arm64_emulator")
    if result.returncode != 0:
        pytest.fail("the %s package did not install" % architecture, pytrace=False)
    return os.path.join(root, "usr", "bin"), prefix


def clears_and_removes(zapdir, telcwd, tree, version, usage):
    result = subprocess.run(zapdir + ["OUTER/INNER/"], cwd=tree, capture_output=True)
    faults = ["status %d, expected 3" % result.returncode] if result.returncode != 3 else []
    faults += ["output %r" % result.stdout] if result.stdout else []
    return faults + (["left %r" % os.listdir(tree)] if os.listdir(tree) else [])


def prints_version(zapdir, telcwd, tree, version, usage):
    return run_faults(subprocess.run(zapdir + ["--version"], capture_output=True), 0,
                      b"Zapdir %s\n" % version.encode())


def prints_usage(zapdir, telcwd, tree, version, usage):
    return run_faults(subprocess.run(zapdir + ["/?"], capture_output=True), 0, usage)


def names_directory(zapdir, telcwd, tree, version, usage):
    return run_faults(subprocess.run(telcwd, cwd=tree, capture_output=True), 0,
                      ("Telcwd: Z:%s\n" % tree.replace("/", "\\")).encode())


@pytest.mark.parametrize("program_run, architecture", [
    pytest.param(program_run, architecture, id="installed %s (%s)" % (name, architecture))
    for name, program_run in (("zapdir clears and removes a path", clears_and_removes),
                              ("zapdir --version", prints_version),
                              ("zapdir /?", prints_usage),
                              ("telcwd", names_directory))
    for architecture in ARCHITECTURES])
def test_installed_program(request, scratch, version, usage, program_run, architecture):
    """The installed programs at work on a small tree of their own, the arm64
    ones under the emulator."""
    bin_dir, prefix = installed(request, architecture)
    tree = tempfile.mkdtemp(prefix="tree-", dir=scratch)
    os.makedirs(os.path.join(tree, "OUTER", "INNER"))
    open(os.path.join(tree, "OUTER", "INNER", "FILE.TXT"), "w").close()
    zapdir = prefix + [os.path.join(bin_dir, "zapdir")]
    telcwd = prefix + [os.path.join(bin_dir, "telcwd")]
    try:
        no_faults(program_run(zapdir, telcwd, tree, version, usage))
    finally:
        shutil.rmtree(tree)


def test_dpkg_purge_leaves_nothing(dpkg_root):
    """Runs after the installed programs', which it takes away."""
    root, admin, dpkg, _ = dpkg_root
    purge = run(dpkg + ["-P", PACKAGE])
    left = sorted(name for name in (os.path.relpath(os.path.join(top, entry), root)
                                    for top, folders, names in os.walk(root)
                                    for entry in folders + names)
                  if name not in ("var", "var/lib") and not name.startswith("var/lib/dpkg"))
    records = [name for name in os.listdir(os.path.join(admin, "info")) if name.startswith(PACKAGE)]
    no_faults((["exit status %d" % purge.returncode] if purge.returncode else []) +
              (["left %r" % left] if left else []) +
              (["left records %r" % records] if records else []))


@pytest.fixture(scope="session")
def archives(packages):
    """The Linux archive of each architecture; arm64's only with its emulator."""
    def archive(architecture):
        key = "linux-" + architecture
        if key not in packages:
            pytest.skip("no --emulator: the arm64 archive is checked only where its "
                        "programs can run")
        return packages[key]
    return archive


def release_date_time(build_dir):
    """The release date at midnight UTC, which the Debian changelog carries."""
    with open(os.path.join(build_dir, "packaging", "changelog")) as changelog:
        date = re.search(r"^ -- .*>  (.*)$", changelog.read(), re.M).group(1)
    return calendar.timegm(email.utils.parsedate_to_datetime(date).utctimetuple())


@pytest.fixture(scope="session")
def release_time(build_dir):
    """The time every package's entries carry: SOURCE_DATE_EPOCH, or else the
    release date."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    return release_date_time(build_dir)


@pytest.mark.parametrize("architecture", ARCHITECTURES)
def test_linux_archive_contents(archives, build_dir, version, release_time, architecture):
    """One folder named like the archive, exactly its files with their modes,
    in the order of their names, owned by 0 and dated alike; the programs
    static and stripped, the rest as the build and the sources have them."""
    archive = archives(architecture)
    top = os.path.basename(archive)[:-len(".tar.gz")]
    with open(archive, "rb") as f:
        header = f.read(10)
    faults = []
    if header[3] & GZIP_NAME or header[4:8] != b"\0\0\0\0":
        faults.append("the gzip header holds a name or a time: %s" % header.hex())
    with tarfile.open(archive) as tar:
        members = tar.getmembers()
        data = {m.name: tar.extractfile(m).read() for m in members if m.isfile()}
    names = [m.name for m in members]
    files = {m.name: m.mode for m in members if not m.isdir()}
    expected = {"%s/%s" % (top, name): mode for name, mode in ARCHIVE_FILES.items()}
    if files != expected:
        faults.append("files %r, expected %r" % (files, expected))
    folders = sorted(m.name for m in members if m.isdir())
    expected_folders = sorted({"/".join(name.split("/")[:n]) for name in expected
                               for n in range(1, name.count("/") + 1)})
    if folders != expected_folders:
        faults.append("folders %r, expected %r" % (folders, expected_folders))
    if names != sorted(names):
        faults.append("entries out of order: %r" % names)
    faults += ["%s is %o" % (m.name, m.mode) for m in members if m.isdir() and m.mode != 0o755]
    faults += ["%s owned by %d:%d (%r:%r)" % (m.name, m.uid, m.gid, m.uname, m.gname)
               for m in members if (m.uid, m.gid, m.uname, m.gname) != (0, 0, "", "")]
    faults += ["%s dated %d, expected %d" % (m.name, m.mtime, release_time)
               for m in members if m.mtime != release_time]
    for name, path in (("share/man/man1/zapdir.1", os.path.join(build_dir, "man", "zapdir.1")),
                       ("share/man/man1/telcwd.1", os.path.join(build_dir, "man", "telcwd.1")),
                       ("LICENSE", os.path.join(ROOT, "LICENSE")),
                       ("README.md", os.path.join(ROOT, "README.md"))):
        with open(path, "rb") as f:
            if data.get("%s/%s" % (top, name)) != f.read():
                faults.append("%s differs from %s" % (name, path))
    with tempfile.TemporaryDirectory() as scratch:
        for program in ("zapdir", "telcwd"):
            path = os.path.join(scratch, program)
            with open(path, "wb") as f:
                f.write(data.get("%s/bin/%s" % (top, program), b""))
            kind = run(["file", "-b", path]).stdout
            if "statically linked" not in kind or "not stripped" in kind or "stripped" not in kind:
                faults.append("bin/%s is %s" % (program, kind.strip()))
    no_faults(faults)


@pytest.mark.parametrize("architecture", ARCHITECTURES)
def test_linux_archive_is_written_again_byte_for_byte(archives, build_dir, architecture):
    """The archive again, its programs linked afresh: the same bytes."""
    archive = archives(architecture)
    with open(archive, "rb") as f:
        first = f.read()
    build = build_dir if architecture == "amd64" else os.path.join(build_dir, "arm64")
    for program in ("zapdir", "telcwd"):
        os.remove(os.path.join(build, "static", program))
    os.remove(archive)
    made = run(["cmake", "--build", build, "--target", "zapdir_packages"])
    assert made.returncode == 0, made.stdout[-2000:] + made.stderr[-2000:]
    with open(archive, "rb") as f:
        assert f.read() == first, "%s differs when written again" % os.path.basename(archive)


def in_chroot(root, top):
    """How to run a program of the archive unpacked in root, as the only
    executable of the chroot root, and where it sees a folder of root."""
    def seen(path):
        return "/" + os.path.relpath(path, root)

    def command(program, cwd):
        return chroot_command(root, ["/%s/bin/%s" % (top, program)], seen(cwd))
    return command, seen


def under_emulator(emulator_command, root, top):
    """How to run a program of the archive unpacked in root, under the
    emulator alone, with no library prefix, which runs only a program that
    needs no shared library; it sees every folder where it is."""
    def command(program, cwd):
        return [emulator_command, os.path.join(root, top, "bin", program)]
    return command, os.path.abspath


@pytest.fixture(scope="session")
def unpacked_archives(archives, scratch, arm64_emulator):
    """Each architecture's archive unpacked in a folder of its own, which holds
    nothing else until a run adds its fixture: the folder, how to run its
    programs in a folder of it and where they see a folder of it."""
    unpacked = {}

    def unpacked_archive(architecture):
        if architecture not in unpacked:
            archive = archives(architecture)
            top = os.path.basename(archive)[:-len(".tar.gz")]
            root = tempfile.mkdtemp(prefix="linux-%s-" % architecture, dir=scratch)
            os.chmod(root, 0o755)
            with tarfile.open(archive) as tar:
                tar.extractall(root)
            if architecture == "amd64":
                unpacked[architecture] = (root,) + in_chroot(root, top)
            else:
                unpacked[architecture] = (root,) + under_emulator(arm64_emulator[0], root, top)
        return unpacked[architecture]
    return unpacked_archive


@pytest.mark.parametrize("name, architecture", [
    pytest.param(name, architecture, id="archive's zapdir: %s (%s)" % (name, architecture))
    for name in ARCHIVE_ROWS for architecture in ARCHITECTURES])
def test_archive_zapdir(unpacked_archives, name, architecture):
    root, command, seen = unpacked_archives(architecture)
    case = next(case for case in CASES if case.name == name)
    sandbox = case_sandbox(root, case)
    cwd = os.path.join(sandbox, case.cwd)
    fill = host_fill(seen(sandbox))
    before = listing(sandbox)
    try:
        result = subprocess.run(command("zapdir", cwd) + [fill(a) for a in case.args], cwd=cwd,
                                capture_output=True, timeout=120)
        no_faults(case_faults(result, case, sandbox, before, fill))
    finally:
        shutil.rmtree(sandbox)


@pytest.mark.parametrize("architecture", ARCHITECTURES)
def test_archive_telcwd(unpacked_archives, architecture):
    root, command, seen = unpacked_archives(architecture)
    case = next(case for case in TELCWD_CASES if case.name == "subdirectory")
    sandbox = tempfile.mkdtemp(prefix="telcwd-", dir=root)
    cwd = os.path.join(sandbox, case.cwd)
    os.makedirs(cwd)
    line = host_fill(seen(sandbox))(case.line) + "\n"
    try:
        result = subprocess.run(command("telcwd", cwd), cwd=cwd, capture_output=True, timeout=60)
        no_faults(run_faults(result, 0, line.encode(), cwd, []))
    finally:
        shutil.rmtree(sandbox)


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


@pytest.fixture(scope="session")
def freedos(packages, scratch):
    """ZAPDIR.ZIP unpacked: its folder, its entries and the faults of its form."""
    folder = os.path.join(scratch, "freedos")
    entries, faults = unpack(packages["dos"], folder, "ZAPDIR.ZIP")
    return folder, entries, faults


def test_zapdir_zip_follows_freedos_rules(freedos):
    folder, entries, faults = freedos
    faults = list(faults)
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
    no_faults(faults)


def test_zapdir_lsm_fields(freedos, version):
    lsm = open(os.path.join(freedos[0], "APPINFO", "ZAPDIR.LSM"), "rb").read().decode("ascii")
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
    no_faults(faults)


def zip_form_faults(data, name, epoch):
    """The faults of a zip's entries: their order, their dates (a zip holds
    even seconds, from 1980 on) and their modes: 0755 for folders and
    programs, 0644 for the rest, and either for the files of SOURCES.ZIP,
    which git's modes decide."""
    moment = time.gmtime(max(epoch, ZIP_EPOCH))
    date = tuple(moment[:5]) + (moment.tm_sec // 2 * 2,)
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        entries = archive.infolist()
    names = [e.filename for e in entries]
    faults = ["%s: entries out of order: %r" % (name, names)] if names != sorted(names) else []
    faults += ["%s: %s dated %r, expected %r" % (name, e.filename, e.date_time, date)
               for e in entries if e.date_time != date]
    for e in entries:
        mode = e.external_attr >> 16
        if e.is_dir():
            allowed = {0o40755}
        elif name == "SOURCES.ZIP":
            allowed = {0o100755, 0o100644}
        else:
            allowed = {0o100755 if e.filename.lower().endswith(".exe") else 0o100644}
        if mode not in allowed:
            faults.append("%s: %s is %o" % (name, e.filename, mode))
    return faults


@pytest.mark.parametrize("key, inner", [("dos", None), ("dos", "SOURCE/ZAPDIR/SOURCES.ZIP"),
                                        ("windows", None)],
                         ids=["ZAPDIR.ZIP", "SOURCES.ZIP", "Windows zip"])
def test_zip_entries_in_name_order_dated_and_moded(packages, release_time, key, inner):
    with open(packages[key], "rb") as package:
        data = package.read()
    if inner:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            data = archive.read(inner)
    no_faults(zip_form_faults(data, os.path.basename(inner or packages[key]), release_time))


def test_sources_zip_holds_the_files_of_the_commit_built(freedos, built_commit):
    """Exactly the commit's files, executables 0755, the rest 0644, as git has them."""
    expected = {}
    for line in git(ROOT, "ls-tree", "-r", built_commit).splitlines():
        mode, _, rest = line.partition(" ")
        expected[rest.partition("\t")[2]] = 0o100755 if mode == "100755" else 0o100644
    with zipfile.ZipFile(os.path.join(freedos[0], "SOURCE", "ZAPDIR", "SOURCES.ZIP")) as sources:
        held = {e.filename: e.external_attr >> 16 for e in sources.infolist() if not e.is_dir()}
        licence = sources.read("LICENSE")
    faults = ["lacks %s" % name for name in sorted(set(expected) - set(held))]
    faults += ["holds %s, which commit %s lacks" % (name, built_commit[:12])
               for name in sorted(set(held) - set(expected))]
    faults += ["%s is %o, git has %o" % (name, held[name], expected[name])
               for name in sorted(set(held) & set(expected)) if held[name] != expected[name]]
    if licence != git(ROOT, "show", built_commit + ":LICENSE").encode():
        faults.append("LICENSE differs from the commit's")
    no_faults(faults)


def test_freedos_package_outside_a_checkout_has_no_sources(tools, scratch):
    """The files that git holds, as this tree has them, with no git checkout
    around them: the configure step says that the FreeDOS package has no
    sources, and never packs the folder instead."""
    tree = os.path.join(scratch, "exported")
    for name in git(ROOT, "ls-files", "-z").split("\0"):
        if name and os.path.isfile(os.path.join(ROOT, name)):
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(tree, name))
    build = os.path.join(tree, "build")
    configured = run(["cmake", "-S", tree, "-B", build, "-DZAPDIR_TESTS=OFF",
                      "-DZAPDIR_WINDOWS=OFF", "-DZAPDIR_ARM64=OFF"])
    assert configured.returncode == 0, configured.stdout[-2000:] + configured.stderr[-2000:]
    said = re.findall(r"^-- FreeDOS package .*$", configured.stdout, re.M)
    with open(os.path.join(build, "packaging", "commit")) as commit:
        recorded = commit.read()
    no_faults((["configure said %r" % said] if len(said) != 1 or
               not said[0].startswith("-- FreeDOS package without sources: ") else []) +
              (["the commit recorded is %r" % recorded] if recorded != "none\n" else []))


# The runs of BIN\ZAPDIR.EXE and BIN\TELCWD.EXE, with the unpacked package
# mounted as D: (the session's C: gets a copy of ZAPDIR.EXE too, but every
# run is of D:\BIN). session.release holds the version and the usage text.
def zapdir_prints(tail, key):
    def add(session):
        run = Run("ZAPDIR.EXE " + tail, tail, 0, [])
        run.output = session.release[key]
        session.program_run(run, "D:\\BIN\\ZAPDIR.EXE > {output} " + tail)
    return add


def zapdir_clears(session):
    work = os.path.join(session.base, "work")
    make_tree(work, ["OUTER/", "OUTER/INNER/", "OUTER/INNER/FILE.TXT", "KEEP.TXT"])
    run = Run("ZAPDIR.EXE clears and removes a path", "E:\\OUTER\\INNER\\", 3, [],
              disk=("folder", work), left=["KEEP.TXT"])
    session.batch.append("MOUNT E %s" % work)
    session.program_run(run, "D:\\BIN\\ZAPDIR.EXE > {output} " + run.tail)
    session.batch.append("MOUNT -u E")


def telcwd_names(session):
    session.add(Run("TELCWD.EXE", "", 0, ["Telcwd: D:\\BIN"]), "D", "BIN",
                command="D:\\BIN\\TELCWD.EXE > {output}")


DOS_ROWS = [Row("ZAPDIR.EXE /?", zapdir_prints("/?", "usage")),
            Row("ZAPDIR.EXE --version", zapdir_prints("--version", "version")),
            Row("ZAPDIR.EXE clears and removes a path", zapdir_clears),
            Row("TELCWD.EXE", telcwd_names)]


@pytest.fixture(scope="module")
def dos_faults(request, freedos, version, usage):
    package = freedos[0]

    def start(session):
        session.release = {"usage": usage.replace(b"\n", b"\r\n"),
                           "version": b"Zapdir %s\r\n" % version.encode()}
        session.batch.append("MOUNT D %s" % package)

    return session_faults(request, os.path.join(package, "BIN", "ZAPDIR.EXE"), "ZAPDIR.EXE",
                          start)


@pytest.mark.parametrize("row", row_params(DOS_ROWS))
def test_dos_run(dos_faults, row):
    no_faults(dos_faults[row.name])


@pytest.fixture(scope="session")
def windows(packages, scratch):
    """The Windows zip unpacked: the folder, the programs' folder in it, its
    entries and the faults of its form."""
    archive = packages["windows"]
    folder = os.path.join(scratch, "windows")
    entries, faults = unpack(archive, folder, os.path.basename(archive))
    return folder, os.path.basename(archive)[:-len(".zip")], entries, faults


def test_windows_zip_contents(windows):
    folder, top, entries, faults = windows
    faults = list(faults)
    files = sorted(e.filename for e in entries if not e.is_dir())
    expected = ["%s/%s" % (top, name) for name in WINDOWS_FILES]
    if files != expected:
        faults.append("files %r, expected %r" % (files, expected))
    for name in files:
        if name.endswith(".txt"):
            faults += crlf_faults(name, open(os.path.join(folder, name), "rb").read())
    no_faults(faults)


# A program not marked terminal-server aware gets a private per-user Windows
# folder from the system on a Remote Desktop session host.
TERMINAL_SERVER_AWARE = 0x8000


def dll_characteristics(path):
    """The DllCharacteristics of a PE file's optional header."""
    with open(path, "rb") as program:
        image = program.read()
    header = struct.unpack_from("<I", image, 0x3c)[0]
    assert image[header:header + 4] == b"PE\0\0", "%s is no PE file" % path
    # The optional header follows the 4-byte signature and the 20-byte file header.
    return struct.unpack_from("<H", image, header + 24 + 70)[0]


@pytest.mark.parametrize("name", ["zapdir.exe", "telcwd.exe"])
def test_windows_program_is_terminal_server_aware(windows, name):
    flags = dll_characteristics(os.path.join(windows[0], windows[1], name))
    assert flags & TERMINAL_SERVER_AWARE, "DllCharacteristics 0x%04x" % flags


@pytest.mark.parametrize("tail", [pytest.param("/?", id="zapdir.exe /? under Wine"),
                                  pytest.param("--version", id="zapdir.exe --version under Wine")])
def test_zapdir_exe_under_wine(windows, wine, version, usage, tail):
    output = usage if tail == "/?" else b"Zapdir %s\n" % version.encode()
    programs = os.path.join(windows[0], windows[1])
    result = wine.run(os.path.join(programs, "zapdir.exe"), [tail], programs)
    no_faults(run_faults(result, 0, output.replace(b"\n", b"\r\n")))
