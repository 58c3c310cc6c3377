"""Runs every command example that the documents show, as written, with sh, or names why it
cannot run here.

The documents are README.md, the manual pages and the notes in docs/. An example is a block (an
indented block of Markdown, an .EX block of a manual page), or a command in running text (a
Markdown code span, a manual page's bold text) that begins with one of COMMANDS and gives it an
argument. An example of EXAMPLES runs with sh in a scratch folder that holds its fixture, with
the built programs first on PATH, and its status, its output and the files it leaves are
checked against its rows. An example of NOT_RUNNABLE stands under the reason it cannot run
here. An example in neither, or an entry of either whose example is gone, fails, so that no
example is shown unchecked. The demonstration runs every command it prints with sh; its
statuses and what it leaves are checked too.

Usage: pytest run_examples.py [--zapdir=ZAPDIR --telcwd=TELCWD] [-k set_e: the set -e rows]
"""
import os
import re
import subprocess
import tempfile
from collections import namedtuple

import pytest

from harness import ROOT, listing, make_tree, read_lines
from messages import DIRECTORY_NOT_REMOVED, FILE_NOT_DELETED, PATH_FOLLOWED, PATH_NAMES_DIRECTORY

DOCUMENTS = ("README.md", "man/zapdir.1.in", "man/telcwd.1.in", "docs/host.md", "docs/dos.md",
             "docs/windows.md")
# The programs count in lower or upper case only: "Zapdir" begins the programs' messages. SET
# counts where it sets a variable, since "set -e" names a shell option.
COMMANDS = re.compile(r"(?:zapdir|ZAPDIR|telcwd|TELCWD|cmake|apt|tar|export|man|ls|chmod|dir"
                      r"|FDINST|FDNPKG|VER) |(?i:set) \w+=")
ROFF_ESCAPES = [("\\(rs", "\\"), ("\\(dq", '"'), ("\\-", "-"), ("\\&", ""), ("\\e", "\\")]
ROFF_ARGUMENT = re.compile(r'"([^"]*)"|(\S+)')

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
BUILD_MAKEFILE = ["build/", "build/Makefile", "build/obj/", "build/obj/a.o"]
LINKED = ["t/", "t/a.o", "w/", "w/link:l=../t"]
MY_BUILD = ["My Build/", "My Build/obj/", "My Build/obj/a.o", "README"]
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
        Row("telcwd alone", [], 0, "Telcwd: {cwd}\n", "", []),
    ],
    "zapdir build/obj\nzapdir build/obj/\n": [
        Row("a directory's name, then its separator", BUILD_MAKEFILE, 3,
            PATH_NAMES_DIRECTORY % "build/obj" + "\n", "", ["build/", "build/Makefile"]),
    ],
    "zapdir build/obj/\n": [
        Row("clears and removes", BUILD_OBJ, 3, "", "", []),
        Row("keeps a parent that is not empty", BUILD_MAKEFILE, 3, "", "",
            ["build/", "build/Makefile"]),
    ],
    "zapdir build/obj/main.o\n": [
        Row("a file's name clears its directory", BUILD_OBJ + ["build/obj/main.o"], 3, "", "",
            []),
        Row("a name of nothing clears its directory", BUILD_OBJ, 3, "", "", []),
    ],
    "zapdir build/obj\n": [
        Row("a directory's name is refused", BUILD_OBJ, 6,
            PATH_NAMES_DIRECTORY % "build/obj" + "\n", "", BUILD_OBJ),
    ],
    "zapdir build\n": [
        Row("the parent's name is refused", BUILD_OBJ, 6, PATH_NAMES_DIRECTORY % "build" + "\n",
            "", BUILD_OBJ),
    ],
    "zapdir .\n": [
        Row("the current directory's name is refused", ["a.o"], 6,
            PATH_NAMES_DIRECTORY % "." + "\n", "", ["a.o"]),
    ],
    "zapdir ..\n": [
        Row("the parent directory's name is refused", ["a.o"], 6,
            PATH_NAMES_DIRECTORY % ".." + "\n", "", ["a.o"]),
    ],
    "zapdir 'build/*.*'\n": [
        Row("a wildcard name clears its directory", ["build/", "build/Makefile", "build/a.o"], 3,
            "", "", []),
    ],
    "zapdir w/link/\n": [
        Row("a link among the directories is followed", LINKED, 2,
            DIRECTORY_NOT_REMOVED % "w/link" + "\n", "", ["t/", "w/", "w/link"]),
    ],
    "ls w/link/\n": [
        Row("ls lists the link's target", LINKED, 0, "a.o\n", "", ["t/", "t/a.o", "w/", "w/link"]),
    ],
    "zapdir My Build/obj/\n": [
        Row("a path split at its blank is refused", MY_BUILD, 6,
            PATH_FOLLOWED % "My" + "\n", "", MY_BUILD),
        Row("a split path is refused where it names nothing", ["README", "main.c"], 6,
            PATH_FOLLOWED % "My" + "\n", "", ["README", "main.c"]),
    ],
    "zapdir 'My Build/obj/'\n": [
        Row("a quoted path with a blank", MY_BUILD, 3, "", "", ["README"]),
    ],
    "zapdir obj/ *.c\n": [
        Row("a wildcard after the path is refused", ["a.c", "b.c", "obj/", "obj/a.o"], 6,
            PATH_FOLLOWED % "obj/" + "\n", "", ["a.c", "b.c", "obj/", "obj/a.o"]),
    ],
}
NOT_RUNNABLE = {
    "builds every program first; test_demonstration runs the commands it shows": [
        "cmake --workflow --preset demo\n",
    ],
    "runs the whole test suite, this one among it": [
        "cmake --workflow --preset test\n",
    ],
    "needs root, to install the Debian packages that the tests need": [
        "tests/run_all.sh\n",
    ],
    "builds the packages; tests/package/run_packages.py builds, installs and unpacks them": [
        "cmake --workflow --preset package\n",
        "tar -xzf zapdir-telcwd-1.0.0-linux-x86_64.tar.gz\n",
        'export PATH="$PWD/zapdir-telcwd-1.0.0-linux-x86_64/bin:$PATH"\n',
        'export MANPATH="$PWD/zapdir-telcwd-1.0.0-linux-x86_64/share/man:"\n',
    ],
    "needs root, to install into the system": [
        "apt install ./build/zapdir-telcwd_1.0.0_amd64.deb\n",
        "apt purge zapdir-telcwd\n",
        "cmake --install build --strip\n",
    ],
    "reads the installed manual page": [
        "man zapdir\n",
        "man telcwd\n",
    ],
    "names the system's root, which only tests/host/run_hostile.py's scratch root stands for": [
        "zapdir '\\x'\n",
    ],
    "one step of a fixture, which the native table's rows about it make": [
        "chmod 600 .\n",
    ],
    "FreeDOS only": [
        "FDINST INSTALL ZAPDIR.ZIP\n",
        "FDNPKG INSTALL ZAPDIR.ZIP\n",
    ],
    "DOS only": [
        "VER SET 1 0\n",
        "ZAPDIR C:\\BUILD\\OBJ\\\n",
        "ZAPDIR C:\\TMP\\*.* /Y\n",
        "ZAPDIR C:\\BUILD\\OBJ\\*.*\nIF ERRORLEVEL 4 ECHO Some files could not be deleted\n",
        "TELCWD > START.TXT\n",
        "ZAPDIR > OUT.TXT path\n",
        "SET COMSPEC=D:\\COMMAND.COM\n",
        "SET COMSPEC=\n",
        'ZAPDIR "A:\\BUILD\\OBJ\\"\n',
        'ZAPDIR "A:\\BUILD\\OBJ\\\\"\n',
        "ZAPDIR B:\\DS\\OBJ\\\\\n",
        "SET OBJ=B:\\DS\\OBJ\\\n",
        "ZAPDIR %OBJ%\\*.*\n",
        "ZAPDIR D1\\\\X\n",
    ],
    "Windows only": [
        'zapdir "C:\\Build Output\\obj\\\\"\n'
        "if errorlevel 4 echo Some files could not be deleted\n",
        "zapdir C:\\BUILD\\OBJ.\n",
        "dir /b X:\\BUILD\\OBJ.\n",
        "set OBJ=X:\\BUILD\\OBJ \n",
        "zapdir *.tmp\n",
        "zapdir C:\\windows\\SysWOW64\\X\n",
        "zapdir X:\\B\\ > NUL\n",
        "zapdir Z:\\X\n",
    ],
}
DEMO = [("zapdir 'PROJECT/BUILD/OBJ/*.*'", 3), ("zapdir KEEP/", 4),
        ("zapdir NOWHERE/FILE.TXT", 2), ("zapdir '/?'", 0), ("cd KEEP && telcwd", 0)]
DEMO_LEFT = ["KEEP/", "KEEP/LOCKED.TXT"]


def roff_text(text):
    for escape, plain in ROFF_ESCAPES:
        text = text.replace(escape, plain)
    return text


def bold_texts(line):
    """The bold text of a manual page's font macro line: all of .B, every other argument of
    .BR and .BI from the first, of .RB from the second."""
    macro, _, rest = line.partition(" ")
    arguments = [quoted or bare for quoted, bare in ROFF_ARGUMENT.findall(rest)]
    if macro == ".B":
        return [" ".join(arguments)]
    if macro in (".BR", ".BI"):
        return arguments[0::2]
    if macro == ".RB":
        return arguments[1::2]
    return []


def manual_examples(path):
    """The text of each .EX block of a manual page source and of each of its bold texts."""
    blocks, spans, block = [], [], None
    for line in read_lines(path):
        if block is not None:
            if line == ".EE":
                blocks.append(roff_text("".join(line + "\n" for line in block)))
                block = None
            else:
                block.append(line)
        elif line == ".EX":
            block = []
        else:
            spans += [roff_text(text) for text in bold_texts(line)]
    return blocks, spans


def markdown_examples(path):
    """The text of each indented block of a Markdown file and of each of its code spans; a
    span may run over the end of a line, where Markdown reads a blank."""
    blocks, spans, paragraph, block = [], [], [], []
    for line in read_lines(path) + [""]:
        if line.startswith("    ") and (block or not paragraph):
            block.append(line[4:])
            continue
        if block:
            blocks.append("".join(line + "\n" for line in block))
            block = []
        if line.strip():
            paragraph.append(line.strip())
        else:
            spans += re.findall(r"`([^`]+)`", " ".join(paragraph))
            paragraph = []
    return blocks, spans


def document_examples():
    """Every example of the documents, as the text that sh would run."""
    found = set()
    for path in DOCUMENTS:
        read = markdown_examples if path.endswith(".md") else manual_examples
        blocks, spans = read(path)
        found.update(blocks)
        found.update(span + "\n" for span in spans if COMMANDS.match(span))
    return found


def test_every_example_is_run_or_says_why_not():
    shown = document_examples()
    not_runnable = [text for texts in NOT_RUNNABLE.values() for text in texts]
    assert sorted(set(EXAMPLES) & set(not_runnable)) == [], "both run and not runnable"
    unchecked = shown - set(EXAMPLES) - set(not_runnable)
    assert sorted(unchecked) == [], "examples neither run nor marked"
    assert sorted(set(EXAMPLES) - shown) == [], "rows whose example is gone"
    assert sorted(set(not_runnable) - shown) == [], "reasons whose example is gone"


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
