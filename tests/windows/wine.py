"""Wine's machinery, which every suite that runs a Windows program uses.

A prefix of its own is made once per pytest run (the session's `wine`
fixture of tests/conftest.py), with a server that stays up between programs.
Each program runs in it with the host's directories on drive Z:.
"""
import os
import subprocess

import pytest

from harness import find_tool, package_installed, printed

INSTALL = "apt-get install g++-mingw-w64-x86-64 wine wine64"
# A program run takes a fraction of a second, tens of thousands of files a few.
RUN_TIMEOUT = 120


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def crlf(lines):
    """The bytes of lines as a Windows program prints them."""
    return printed(lines, "\r\n")


class Wine:
    """A Wine prefix of its own, and the programs run in it."""

    def __init__(self, base):
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=os.path.join(base, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d", LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        boot = subprocess.run(["wineboot", "-i"], env=self.env, capture_output=True, timeout=300)
        if boot.returncode != 0:
            raise RuntimeError("wineboot -i failed (%d): %s" % (boot.returncode, boot.stderr[-800:]))
        # A server that stays up between programs saves seconds on each run;
        # it still ends a minute after the last one, should this runner be
        # killed. It is started afresh once the set-up's own server has gone,
        # and the services it keeps are started here, on no pipe at all, so
        # that none holds a test's output open.
        for command in (["wineserver", "-w"], ["wineserver", "-p60"], ["wineboot"]):
            subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        # The host's root as a share, so that a case's root has a UNC name.
        self.unc_share("localhost", "Z$", "/")

    def run(self, program, args, cwd):
        return subprocess.run(["wine", program] + args, cwd=cwd, env=self.env, capture_output=True,
                              timeout=RUN_TIMEOUT)

    def launch(self, launcher, directory, program, tail, cwd, env=()):
        return self.run(launcher, [directory, windows_path(program), tail] + list(env), cwd)

    def unc_share(self, server, share, target):
        """Makes \\\\server\\share name the host directory target."""
        folder = os.path.join(self.env["WINEPREFIX"], "dosdevices", "unc", server)
        os.makedirs(folder, exist_ok=True)
        os.symlink(target, os.path.join(folder, share))

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True, timeout=60)


def missing():
    """What this machine lacks for the Windows tests, as a sentence, or None.
    A package is named for installing only where dpkg says it is not there."""
    lacks = []
    if find_tool("x86_64-w64-mingw32-g++") is None:
        lacks.append(("the cross-compiler x86_64-w64-mingw32-g++ (package g++-mingw-w64-x86-64;"
                      " reconfigure after installing it)", ["g++-mingw-w64-x86-64"]))
    if find_tool("wine") is None or find_tool("wineserver") is None:
        lacks.append(("Wine (packages wine and wine64)", ["wine", "wine64"]))
    elif not os.path.exists("/usr/lib/wine/wine64") and find_tool("wine64") is None:
        lacks.append(("64-bit Wine (package wine64)", ["wine64"]))
    if not lacks:
        return None
    absent = [p for _, packages in lacks for p in packages if package_installed(p) is False]
    remedy = ("Install with: apt-get install " + " ".join(absent) if absent else
              "dpkg says the packages are installed, yet none of their programs is on PATH, "
              "/usr/sbin or /sbin")
    return "Windows tests cannot run: missing %s. %s" % ("; ".join(w for w, _ in lacks), remedy)


def start_wine(base):
    """The prefix made in the folder base; a machine without Wine, or a
    prefix that cannot start, fails the caller, saying what to install."""
    reason = missing()
    if reason is not None:
        pytest.fail(reason, pytrace=False)
    try:
        return Wine(base)
    except (OSError, RuntimeError, subprocess.TimeoutExpired) as error:
        pytest.fail("Wine cannot start (%s). Install with: %s" % (error, INSTALL), pytrace=False)
