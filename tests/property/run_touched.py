"""Property test of what a native Zapdir touches.

Each case builds a small random tree in a sandbox of its own, draws one
argument from it and runs Zapdir once. Afterwards every entry that is gone
must be a plain file (a regular file or a symbolic link whose name does not
begin with a dot) of the directory that the argument names, or a directory
that one of the walk's cuts names, and the exit status must agree with what is
left. Paths are resolved by the host itself: the oracle compares the device
and inode numbers that stat reports, so ".." after a link climbs out of the
link's target, as the system does, and not back up the text of the path.

Layout of a case: CASE/.keep (a hidden file, so CASE is never removed, as a
drive root never is), CASE/sandbox/ (the random tree, where the arguments
are drawn) and CASE/outside/ (what the tree's outward links point at).

Hypothesis draws each case: every choice that builds the tree and the
argument is one draw, so a failure shrinks to the smallest tree and simplest
argument that still fail, and is printed with a blob that replays it
(@reproduce_failure). The runs are derandomized, the same few hundred cases
each time, and keep no example database (the profiles are in conftest.py);
--hypothesis-profile=random draws others, --hypothesis-seed=N repeats a draw.

Usage: pytest run_touched.py [--zapdir=ZAPDIR] [--hypothesis-profile=random]
"""
import os
import re
import stat
import subprocess
import tempfile

from hypothesis import given
from hypothesis import strategies as st

import messages
from harness import ROOT, printed, remove_tree

# The longest path Zapdir takes, as its own header defines it.
with open(os.path.join(ROOT, "zapdir", "path_limits.h")) as header:
    LONGEST = int(re.search(r"longest_path_units = (\d+);", header.read()).group(1))


def identity(status):
    return (status.st_dev, status.st_ino)


def is_plain(name, status):
    """What the host's search returns for mask 0: regular files and links,
    not hidden, and no name that DOS would read as a path."""
    return ((stat.S_ISREG(status.st_mode) or stat.S_ISLNK(status.st_mode))
            and not name.startswith(".") and "\\" not in name)


def is_read_only(status):
    return stat.S_ISREG(status.st_mode) and not status.st_mode & 0o222


class Draws:
    """The random choices of one case, each one a Hypothesis draw, so that
    the shrinker takes every choice towards the first of its range: fewer
    directories and entries, plain kinds, short names."""

    def __init__(self, data):
        self.data = data

    def randint(self, low, high):
        return self.data.draw(st.integers(low, high))

    def choice(self, items):
        return self.data.draw(st.sampled_from(list(items)))

    def random(self):
        """A roll whose first branch, the one it shrinks to, is the plainest."""
        return self.data.draw(st.integers(0, 99)) / 100

    def chance(self, probability):
        """True with probability, shrinking to False."""
        return self.data.draw(st.integers(0, 99)) >= 100 - round(probability * 100)


class Tree:
    """The random fixture of one case."""

    def __init__(self, rng, case_dir):
        self.rng = rng
        self.case_dir = case_dir
        self.sandbox = os.path.join(case_dir, "sandbox")
        self.outside = os.path.join(case_dir, "outside")
        os.makedirs(os.path.join(self.outside, "osub"))
        os.makedirs(self.sandbox)
        for path in (".keep", "outside/O.TXT", "outside/osub/S.TXT"):
            with open(os.path.join(case_dir, path), "w") as f:
                f.write("x")
        self.directories = [self.sandbox]
        for _ in range(rng.randint(0, 6)):
            parent = rng.choice(self.directories)
            path = os.path.join(parent, self.fresh_name(parent))
            os.mkdir(path)
            self.directories.append(path)
        for directory in self.directories:
            # Empty directories and directories of plain files only are
            # common, so that removals succeed as often as they fail.
            kinds = rng.choice([[], ["file"], ["file", "file"], None])
            if kinds is None:
                kinds = [self.random_kind() for _ in range(rng.randint(1, 4))]
            for kind in kinds:
                self.add(directory, kind)

    def random_kind(self):
        return self.rng.choice([
            "file", "file", "hidden", "read-only", "hidden directory", "fifo",
            "link out to a file", "link out to a directory", "link in to a directory",
            "dangling link", "backslash name"])

    def fresh_name(self, directory, prefix="", suffix=""):
        rng = self.rng
        while True:
            roll = rng.random()
            if roll < 0.5:
                name = rng.choice(["D", "F", "A", "X", "SUB", "B"]) + str(rng.randint(1, 9))
                name += rng.choice(["", ".TXT", ".DAT", "."])
            elif roll < 0.65:
                name = rng.choice(["a b", "with space.txt", " lead", "trail ", "two  blanks"])
            elif roll < 0.75:
                name = rng.choice(["*", "?.TXT", "[ab]", "D*", "lower.case"])
            else:
                name = "L" * rng.randint(13, 140)
            name = prefix + name + suffix
            if not os.path.lexists(os.path.join(directory, name)):
                return name

    def add(self, directory, kind):
        hidden = kind in ("hidden", "hidden directory")
        name = self.fresh_name(directory, "." if hidden else "",
                               "\\X" if kind == "backslash name" else "")
        path = os.path.join(directory, name)
        if kind == "hidden directory":
            os.mkdir(path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "link out to a file":
            os.symlink(os.path.relpath(os.path.join(self.outside, "O.TXT"), directory), path)
        elif kind == "link out to a directory":
            target = self.rng.choice([self.outside, os.path.join(self.outside, "osub")])
            os.symlink(self.rng.choice([target, os.path.relpath(target, directory)]), path)
        elif kind == "link in to a directory":
            target = self.rng.choice(self.directories)
            os.symlink(os.path.relpath(target, directory), path)
        elif kind == "dangling link":
            os.symlink("NOWHERE", path)
        else:
            with open(path, "w") as f:
                f.write("x")
            if kind == "read-only":
                os.chmod(path, 0o444)


def separator(rng):
    sep = rng.choice("\\/")
    return sep * 2 if rng.chance(0.1) else sep


def make_argument(rng, tree):
    """A random argument and the directory it runs in, drawn from the tree.
    Most arguments go down real directories to a name or a separator; the
    rest also take ".", "..", missing names and files as directories. No
    component climbs above the case directory, so nothing outside the case
    can be named."""
    cwd = rng.choice(tree.directories + [tree.case_dir])
    tidy = not rng.chance(0.4)
    absolute = rng.chance(0.45)
    other_drive = rng.chance(0.05)
    if absolute:
        drive = "Q:" if other_drive else rng.choice(["Z:", "Z:", "Z:", "z:", ""])
        components = tree.case_dir.strip("/").split("/")
        here = tree.case_dir
    else:
        drive = "Q:" if other_drive else rng.choice(["", "", "", "Z:", "z:"])
        components = []
        here = cwd
    # here is the physical directory the components reach so far, or None
    # once they name something that is not a directory.
    for _ in range(rng.randint(0, 5)):
        roll = rng.random() * (0.55 if tidy else 1)
        subdirectories = []
        if here is not None:
            subdirectories = [name for name in sorted(os.listdir(here))
                              if os.path.isdir(os.path.join(here, name))]
        if roll < 0.55:
            if subdirectories:
                name = rng.choice(subdirectories)
                components.append(name)
                here = os.path.realpath(os.path.join(here, name))
        elif roll < 0.67:
            components.append(".")
        elif roll < 0.84 and (here is None or here != tree.case_dir):
            components.append("..")
            if here is not None:
                here = os.path.dirname(here)
        elif roll < 0.92:
            components.append("NOSUCH")
            here = None
        elif here is not None:
            files = [name for name in sorted(os.listdir(here))
                     if not os.path.isdir(os.path.join(here, name))]
            if files:
                components.append(rng.choice(files))
                here = None
    if tidy:
        last = rng.choice(["", "", "NAME.TXT", "file"])
    else:
        last = rng.choice(["", "NAME.TXT", "*.*", ".", "..", "a b", "file", "subdirectory"])
    if last in ("file", "subdirectory"):
        names = []
        if here is not None:
            names = [name for name in sorted(os.listdir(here))
                     if os.path.isdir(os.path.join(here, name)) == (last == "subdirectory")]
        last = rng.choice(names) if names else "NAME"
    components.append(last)
    argument = drive + (separator(rng) if absolute else "")
    for i, component in enumerate(components):
        argument += (separator(rng) if i else "") + component
    # Arguments at the length limit and one past it.
    if rng.chance(0.1) and len(argument) < LONGEST:
        argument += "P" * (rng.choice([LONGEST, LONGEST + 1]) - len(argument))
    return argument, cwd


def directory_part(argument):
    """Up to and including the last separator; without one, a drive."""
    p = max(argument.rfind("\\"), argument.rfind("/")) + 1
    if p == 0 and len(argument) >= 2 and argument[0].isascii() and argument[0].isalpha() \
            and argument[1] == ":":
        p = 2
    return argument[:p]


def names_a_directory(argument, cwd):
    """Whether the last component names a directory, which Zapdir refuses:
    "." and ".." by their text, any other name when the host resolves the
    whole path to a directory; never an empty name or one with a wildcard."""
    last = argument[len(directory_part(argument)):]
    if last in (".", ".."):
        return True
    host = host_path(argument)
    if not last or "*" in last or "?" in last or host is None:
        return False
    return os.path.isdir(os.path.join(cwd, host))


def walk_cuts(part):
    """The directories the walk tries to remove, in its order."""
    return [part[:c] for c in range(len(part) - 1, 0, -1) if part[c] in "\\/"]


def host_path(path):
    """The host path of a DOS path, or None on a drive that does not exist."""
    if len(path) >= 2 and path[1] == ":" and path[0].isascii() and path[0].isalpha():
        if path[0] not in "Zz":
            return None
        path = path[2:]
    return path.replace("\\", "/")


def named_directory(part, cwd):
    """The identity of the directory that the search lists, or None."""
    host = host_path(part)
    if host is None:
        return None
    try:
        status = os.stat(os.path.join(cwd, host or "."))
    except OSError:
        return None
    return identity(status) if stat.S_ISDIR(status.st_mode) else None


def removable_directory(cut, cwd):
    """The identity of the directory that rmdir would take for a cut, or None
    where it can only fail: a link, ".", "..", nothing, another drive."""
    host = host_path(cut)
    if not host or os.path.basename(host.rstrip("/")) in (".", ".."):
        return None
    try:
        status = os.lstat(os.path.join(cwd, host.rstrip("/") or "/"))
    except OSError:
        return None
    return identity(status) if stat.S_ISDIR(status.st_mode) else None


def snapshot(case_dir):
    """Every entry below the case directory: path, name, lstat result and the
    identity of the directory holding it."""
    entries = {}
    for top, dirs, files in os.walk(case_dir):
        parent = identity(os.lstat(top))
        for name in dirs + files:
            path = os.path.join(top, name)
            entries[path] = (name, os.lstat(path), parent)
    return entries


def inside(path, directory):
    return path == directory or path.startswith(directory + "/")


def check_case(zapdir, case_dir, rng):
    tree = Tree(rng, case_dir)
    argument, cwd = make_argument(rng, tree)
    part = directory_part(argument)
    named = named_directory(part, cwd)
    cuts = walk_cuts(part)
    removable = [removable_directory(cut, cwd) for cut in cuts]

    # A guard on the generator, before anything runs: the directory cleared
    # lies inside the case.
    host = host_path(part)
    if named is not None and not inside(os.path.realpath(os.path.join(cwd, host or ".")),
                                        case_dir):
        raise RuntimeError("argument %r from %s names a directory outside the case"
                           % (argument, cwd))

    names_directory = names_a_directory(argument, cwd)
    before = snapshot(case_dir)
    fixture = describe(case_dir, cwd)
    run = subprocess.run([zapdir, argument], cwd=cwd, capture_output=True, timeout=60)
    gone = {path: entry for path, entry in before.items() if not os.path.lexists(path)}
    left = {path: entry for path, entry in before.items() if path not in gone}

    faults = []
    removed = {identity(status) for _, status, _ in gone.values() if stat.S_ISDIR(status.st_mode)}
    for path, (name, status, parent) in sorted(gone.items()):
        if stat.S_ISDIR(status.st_mode):
            if identity(status) not in removable:
                faults.append("directory %s removed, not on the path" % path)
        elif not (is_plain(name, status) and parent == named):
            faults.append("%s deleted, not a plain file of the named directory" % path)

    plain_left = sorted(((name, status) for name, status, parent in left.values()
                         if parent == named and is_plain(name, status)), key=lambda e: e[0])
    read_only_left = [name for name, status in plain_left if is_read_only(status)]
    out = run.stdout
    code = run.returncode
    if run.stderr:
        faults.append("stderr %r" % run.stderr[:300])
    if len(argument) > LONGEST:
        if code != 6 or gone or out != printed(messages.too_long(argument)):
            faults.append("status %d, output %r for a path of %d characters"
                          % (code, out, len(argument)))
    elif argument == "":
        if code != 6 or gone or out != printed(messages.not_valid("")):
            faults.append("status %d, output %r for an empty path" % (code, out))
    elif names_directory:
        if code != 6 or gone or out != printed(messages.names_directory(argument)):
            faults.append("status %d, output %r for a path naming a directory" % (code, out))
    elif code == 4:
        expected = [printed(messages.not_deleted(part + name)) for name in read_only_left]
        if out not in expected:
            faults.append("status 4 with output %r; read-only files left: %s"
                          % (out, read_only_left))
        if removed:
            faults.append("status 4, yet directories were removed")
    elif plain_left:
        faults.append("status %d, yet plain files are left: %s"
                      % (code, [name for name, _ in plain_left[:5]]))
    elif not cuts:
        if code != 1 or out:
            faults.append("status %d, output %r for a path naming no directory" % (code, out))
    elif not removed:
        expected = printed(messages.not_removed(cuts[0]))
        if code != 2 or out != expected:
            faults.append("status %d, output %r; expected 2 and %r" % (code, out, expected))
    else:
        if code != 3 or out:
            faults.append("status %d, output %r after removing directories" % (code, out))
        # The directories gone are those of the first cuts, the deepest first.
        climbed = set()
        for directory in removable:
            if directory not in removed:
                break
            climbed.add(directory)
        if climbed != removed:
            faults.append("directories removed out of the walk's order")
    return argument, fixture, faults


def describe(case_dir, cwd):
    lines = ["  cwd: %s" % os.path.relpath(cwd, case_dir)]
    for path, (name, status, _) in sorted(snapshot(case_dir).items()):
        kind = stat.filemode(status.st_mode)
        extra = " -> " + os.readlink(path) if stat.S_ISLNK(status.st_mode) else ""
        lines.append("  %s %s%s" % (kind, os.path.relpath(path, case_dir), extra))
    return "\n".join(lines)


@given(st.data())
def test_touched(zapdir, scratch, data):
    case_dir = tempfile.mkdtemp(dir=scratch)
    try:
        argument, fixture, faults = check_case(zapdir, case_dir, Draws(data))
        assert not faults, "argument %r\n%s\n%s" % (argument, "\n".join(faults), fixture)
    finally:
        remove_tree(case_dir)
