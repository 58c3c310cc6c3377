"""Runs every example that the documents show for a Unix shell, as written, with sh.

An example is an .EX block of a manual page, or an indented block of README.md, that calls
zapdir or telcwd. One whose lead-in names DOS or cmd is for those (the DOS and Wine runs test
what it does). Every other one runs with sh in a scratch folder that holds its fixture, with
the built programs first on PATH, and its status, its output and the files it leaves are
checked against its rows below. An example without rows, or rows whose example is gone, fail,
so that no example is shown unchecked. The demonstration runs every command it prints with sh;
its statuses and what it leaves are checked too.

Usage: pytest examples.py [--zapdir=ZAPDIR --telcwd=TELCWD] [-k set_e: the set -e rows]
"""
import os
import re
import subprocess
import tempfile
from collections import namedtuple

import pytest

from harness import ROOT, listing, make_tree, read_lines
from messages import DIRECTORY_NOT_REMOVED, FILE_NOT_DELETED, PATH_NAMES_DIRECTORY

PROGRAM_WORD = re.compile(r"(?<![\w/.-])(zapdir|telcwd)(?![\w.])", re.IGNORECASE)
NOT_HOST = re.compile(r"\b(DOS|cmd)\b")
ROFF_ESCAPES = [("\\(rs", "\\"), ("\\(dq", '"'), ("\\-", "-"), ("\\&", ""), ("\\e", "\\")]

# A row's tree is in the fixture language of cases.py ("build/obj/", "build/obj/a.o:r").
# "{cwd}" in an expected output stands for the scratch folder in DOS form.
Row = namedtuple("Row", "name tree status stdout stderr left")
SET_E = """set -e
status=0
zapdir build/obj/ || status=$?
case $status in
1|2|3) echo "build/obj cleared" ;;
*) echo "build/obj not cleared: status $status" >&2; exit 1 ;;
esac
"""
BUILD_OBJ = ["build/", "build/obj/", "build/obj/a.o"]
EXAMPLES = {
    SET_E: [
        Row("set_e removed", BUILD_OBJ, 0, "build/obj cleared\n", "", []),
        Row("set_e nothing there", [], 0,
            DIRECTORY_NOT_REMOVED % "build/obj" + "\nbuild/obj cleared\n", "", []),
        Row("set_e read-only file", ["build/", "build/obj/", "build/obj/a.o:r"], 1,
            FILE_NOT_DELETED % "build/obj/a.o" + "\n", "build/obj not cleared: status 4\n",
            ["build/", "build/obj/", "build/obj/a.o"]),
    ],
    "zapdir 'build\\obj\\'\n": [
        Row("quoted backslashes", BUILD_OBJ, 3, "", "", []),
    ],
    """if ! where=$(telcwd); then
    echo "no current directory" >&2
    exit 1
fi
printf '%s\\n' "${where#Telcwd: }"
""": [
        Row("telcwd in a script", [], 0, "{cwd}\n", "", []),
    ],
    "telcwd\n": [
        Row("README's Telcwd", [], 0, "Telcwd: {cwd}\n", "", []),
    ],
    "zapdir build/obj\nzapdir build/obj/\n": [
        Row("a directory's name, then its separator", BUILD_OBJ + ["build/Makefile"], 3,
            PATH_NAMES_DIRECTORY % "build/obj" + "\n",
            "", ["build/", "build/Makefile"]),
    ],
    "zapdir build/obj/\n": [
        Row("README clears and removes", BUILD_OBJ, 3, "", "", []),
        Row("README keeps a parent that is not empty", BUILD_OBJ + ["build/Makefile"], 3, "",
            "", ["build/", "build/Makefile"]),
    ],
}
DEMO = [("zapdir 'PROJECT/BUILD/OBJ/*.*'", 3), ("zapdir KEEP/", 4),
        ("zapdir NOWHERE/FILE.TXT", 2), ("zapdir '/?'", 0), ("cd KEEP && telcwd", 0)]
DEMO_LEFT = ["KEEP/", "KEEP/LOCKED.TXT"]


def manual_examples(path):
    """(lead-in, text) of each .EX block of a manual page source."""
    examples, lead, block = [], [], None
    for line in read_lines(path):
        if block is not None:
            if line == ".EE":
                text = "".join(line + "\n" for line in block)
                for escape, plain in ROFF_ESCAPES:
                    text = text.replace(escape, plain)
                examples.append((" ".join(lead), text))
                block, lead = None, []
            else:
                block.append(line)
        elif line == ".EX":
            block = []
        elif line.startswith((".SH", ".SS")):
            lead = []
        elif not line.startswith("."):
            lead.append(line)
        elif line.startswith((".B ", ".I ", ".BR ", ".IR ", ".RB ")):
            lead.append(line.split(" ", 1)[1])
    return examples


def readme_examples(path):
    """(lead-in, text) of each indented block of a Markdown file."""
    examples, paragraph, block = [], [], []
    for line in read_lines(path) + [""]:
        if line.startswith("    ") and (block or not paragraph or paragraph[-1] == ""):
            block.append(line[4:])
            continue
        if block:
            examples.append((" ".join(paragraph), "".join(b + "\n" for b in block)))
            block, paragraph = [], []
        paragraph = [] if line == "" else paragraph + [line]
    return examples


def host_examples():
    found = []
    for path in ("man/zapdir.1.in", "man/telcwd.1.in", "README.md"):
        read = readme_examples if path.endswith(".md") else manual_examples
        found += [(path, text) for lead, text in read(path)
                  if PROGRAM_WORD.search(text) and not NOT_HOST.search(lead)]
    return found


@pytest.fixture
def shell(scratch, zapdir, telcwd):
    """A folder of the test's own: bin/ holds the built programs under their
    own names, first on the PATH of the environment returned, and work/ is
    empty."""
    base = tempfile.mkdtemp(prefix="examples-", dir=scratch)
    bin_dir = os.path.join(base, "bin")
    work = os.path.join(base, "work")
    os.makedirs(bin_dir)
    os.makedirs(work)
    for name, program in (("zapdir", zapdir), ("telcwd", telcwd)):
        os.symlink(program, os.path.join(bin_dir, name))
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
    return bin_dir, work, env


def test_every_example_has_rows():
    shown = {text for path, text in host_examples()}
    assert sorted(shown - set(EXAMPLES)) == [], "examples without rows"
    assert sorted(set(EXAMPLES) - shown) == [], "rows whose example is gone"


def test_demonstration(shell):
    bin_dir, work, env = shell
    demo = os.path.join(work, "demo")
    env = dict(env, ZAPDIR=os.path.join(bin_dir, "zapdir"), TELCWD=os.path.join(bin_dir, "telcwd"),
               BUILD=work)
    result = subprocess.run(["sh", os.path.join(ROOT, "cmake", "demo.sh"), demo], env=env,
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    shown = [(line[2:], next(int(later.split()[-1]) for later in lines[n:]
                             if later.startswith("exit status ")))
             for n, line in enumerate(lines) if line.startswith("$ ")]
    assert shown == DEMO
    assert listing(demo) == DEMO_LEFT


# One test for each row, named after it, so that -k runs one.
@pytest.mark.parametrize("text, row", [pytest.param(text, row, id=row.name)
                                       for text, rows in EXAMPLES.items() for row in rows])
def test_example(shell, text, row):
    top = os.path.join(shell[1], "top")
    make_tree(top, row.tree)
    result = subprocess.run(["sh", "-c", text], cwd=top, env=shell[2],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == row.status, "exit status"
    assert result.stdout == row.stdout.replace("{cwd}", "Z:" + top.replace("/", "\\"))
    assert result.stderr == row.stderr
    assert listing(top) == row.left, "files left"
