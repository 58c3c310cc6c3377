"""What every suite may ask for, as fixtures: the programs it runs, from the
options that ctest gives, the run's one scratch folder and its one Wine
prefix. Run by hand, each program defaults to the test build's (build-test/,
or the folder that --build names), so that one case reruns with only -k, and
the suites are collected without any build:

    /usr/bin/python3 -m pytest tests/run_native.py -k "read-only and absolute"
"""
import os
import shlex
import tempfile

import pytest

from harness import ROOT, remove_tree

try:
    from hypothesis import HealthCheck, settings
except ImportError:
    # Only the property test needs Hypothesis, and its ctest test says so.
    settings = None

if settings is not None:
    # The property test's draws: the same cases on every run unless the
    # random profile is asked for, and no example database, which would
    # otherwise be written into the source tree.
    for profile, derandomize in (("derandomized", True), ("random", False)):
        settings.register_profile(
            profile, max_examples=300, derandomize=derandomize, database=None, deadline=None,
            print_blob=True,
            suppress_health_check=[HealthCheck.too_slow, HealthCheck.function_scoped_fixture])
    settings.load_profile("derandomized")

# Option, what it names, and where the test build keeps it.
PROGRAMS = [
    ("--zapdir", "the native Zapdir", "zapdir"),
    ("--telcwd", "the native Telcwd", "telcwd"),
    ("--zapdir-static", "a Zapdir that needs no libraries, for the chroot", "static/zapdir"),
    ("--zapdir-arm64", "the arm64 Zapdir, run under --emulator in the chroot", "arm64/zapdir"),
    ("--dos-exe", "the DOS program a DOS suite runs", None),
    ("--dos-map", "its link map", None),
    ("--windows-build", "the folder of zapdir.exe, telcwd.exe and launch.exe", "windows"),
]


def pytest_addoption(parser):
    group = parser.getgroup("zapdir", "the programs under test")
    group.addoption("--build", default=os.path.join(ROOT, "build-test"),
                    help="the build folder that the defaults below come from")
    for option, meaning, _ in PROGRAMS:
        group.addoption(option, help=meaning)
    group.addoption("--emulator", default="",
                    help="the command that runs a cross-compiled native program "
                         "(qemu-aarch64 -L /usr/aarch64-linux-gnu)")
    group.addoption("--package-version", help="the version the packages carry")


def program_path(config, option, default=None):
    """The absolute path that option names, or its default (a path in the
    build folder); the caller fails, saying so, where nothing is there."""
    value = config.getoption(option)
    if value is None:
        default = default or dict((o, d) for o, _, d in PROGRAMS).get(option)
        if default is None:
            pytest.fail("%s is needed: the path of %s" % (
                option, dict((o, m) for o, m, _ in PROGRAMS)[option]), pytrace=False)
        value = os.path.join(config.getoption("--build"), default)
    if not os.path.exists(value):
        pytest.fail("%s is not there: build it (cmake --workflow --preset test), or name %s "
                    "with %s" % (value, dict((o, m) for o, m, _ in PROGRAMS)[option], option),
                    pytrace=False)
    return os.path.abspath(value)


@pytest.fixture(scope="session")
def build_dir(pytestconfig):
    return os.path.abspath(pytestconfig.getoption("--build"))


@pytest.fixture(scope="session")
def emulator(pytestconfig):
    """The words of the command that runs a cross-compiled native program, if any."""
    return shlex.split(pytestconfig.getoption("--emulator"))


def option_path(option):
    """The session fixture of the path that option names."""
    @pytest.fixture(scope="session")
    def path(pytestconfig):
        return program_path(pytestconfig, option)
    return path


zapdir = option_path("--zapdir")
telcwd = option_path("--telcwd")
static_zapdir = option_path("--zapdir-static")
zapdir_arm64 = option_path("--zapdir-arm64")
windows_build = option_path("--windows-build")


# The suites that an arm64 build runs under its emulator run these; in the
# others, --emulator runs the arm64 programs they name.
@pytest.fixture(scope="session")
def zapdir_command(emulator, zapdir):
    """The command that runs the native Zapdir: the emulator first, if any."""
    return emulator + [zapdir]


@pytest.fixture(scope="session")
def telcwd_command(emulator, telcwd):
    """The command that runs the native Telcwd: the emulator first, if any."""
    return emulator + [telcwd]


@pytest.fixture(scope="module")
def dos_program(pytestconfig, request):
    """The DOS program that the requesting suite runs and its link map: as
    given, or the build's NAME.EXE and NAME.map for the suite's DOS_PROGRAM."""
    name = request.module.DOS_PROGRAM
    return (program_path(pytestconfig, "--dos-exe", name + ".EXE"),
            program_path(pytestconfig, "--dos-map", name + ".map"))


@pytest.fixture(scope="module")
def row_faults(request, dos_program):
    """The faults of each row of the requesting DOS suite that pytest selected,
    by name, all run in one emulator session."""
    # The emulator's machinery, which only the DOS suites load.
    from emulator import session_faults
    return session_faults(request, dos_program[0], request.module.DOS_PROGRAM + ".EXE")


@pytest.fixture(scope="session")
def scratch():
    """The run's scratch folder, which every test's own folders go in:
    readable by anyone, since a check run as a user without rights must reach
    its sandbox, and removed at the end, read-only and immutable files and
    all."""
    path = os.path.realpath(tempfile.mkdtemp(prefix="zapdir-tests-"))
    os.chmod(path, 0o755)
    yield path
    remove_tree(path)


@pytest.fixture(scope="session")
def wine(scratch):
    """The run's one Wine prefix, made when a test first needs it."""
    # Wine's machinery, which only the suites that run Windows programs load.
    from wine import start_wine
    prefix = start_wine(scratch)
    yield prefix
    prefix.stop()
