"""Runs TELCWD.EXE under the DOS emulator, one session for every case.

The MZ header is checked against the link map first, then a known probe runs,
so that a broken emulator never looks like a pass. Telcwd's table runs on a
FAT image as A: and on a mounted host folder as D:; then the DOS cases of its
own: the drive root, three drives with a current directory each, DOS 1, the
emulator's current directories longer than DOS allows, and a parent program
that shares its open file with Telcwd. Each output file must hold the exact
bytes, CR LF included, and the disk must be left as it was.
Each run is a test of its own; the session holds those that pytest selected.
Usage: pytest run_telcwd_dos.py [--dos-exe=TELCWD.EXE --dos-map=TELCWD.map] [-k NAME]
"""
import pytest

from double_byte_cases import TELCWD_DIRECTORIES, shown, typed
from emulator import Row, Run, check_header, parent_run, quote, row_params
from harness import no_faults
from telcwd_cases import TELCWD_CASES

# The program that the fixtures of tests/conftest.py give this suite.
DOS_PROGRAM = "TELCWD"

# DOS answers 47h with at most 63 characters; the emulator's CD takes current
# directories up to 78 (it refuses 79) and 47h then writes all 79 bytes, which
# the program must print whole without harm to its own memory.
EMULATOR_LENGTHS = [64, 70, 78]


def directory_of_length(length):
    """A '/' separated path of 8.3 directory names, exactly length characters long."""
    names = []
    while length > 12:
        names.append("DIRECTRY")
        length -= len("DIRECTRY/")
    names.append("N" * length if length <= 8 else "N" * (length - 4) + ".EXT")
    return "/".join(names)


def fixture_of(cwd):
    """The directories an image or folder needs for cwd, parents first."""
    parts = cwd.split("/") if cwd else []
    return ["/".join(parts[:n]) + "/" for n in range(1, len(parts) + 1)]


def on_drive(letter, name, cwd, args, line, before=(), after=()):
    """A row of one run in cwd on A: (a fresh image) or D: (a fresh folder), alone."""
    run = Run("%s (%s:)" % (name, letter), " ".join(quote(a) for a in args), 0,
              [] if line is None else [line.replace("{root}", "%s:" % letter)],
              left=sorted(fixture_of(cwd)))
    kind = "floppy" if letter == "A" else "folder"
    return Row(run.name, lambda session: session.add_on(kind, run, fixture_of(cwd), cwd,
                                                        before, after))


def double_byte_row(letter, name, cwd):
    """A row of one run under DBCSDOS.COM in cwd, written in the characters of
    a Japanese DOS, on A: or D:: Telcwd prints the bytes of the names."""
    fixture = fixture_of(typed(cwd))
    run = Run("double-byte DOS: %s (%s:)" % (name, letter), "", 0, [], left=sorted(fixture))
    run.output = shown("Telcwd: %s:\\%s\r\n" % (letter, cwd.replace("/", "\\")))
    kind = "floppy" if letter == "A" else "folder"
    return Row(run.name, lambda session: session.add_on(
        kind, run, fixture, typed(cwd), command="C:\\DBCSDOS.COM > {output} L C:\\TELCWD.EXE"))


def current_drives(session):
    """Each drive keeps its own current directory; the line names the current
    drive's, whichever drive was current before."""
    on_a = Run("current drive A: among three", "", 0, ["Telcwd: A:\\D1"], left=["D1/"])
    on_d = Run("current drive D: among three", "", 0, ["Telcwd: D:\\D2"], left=["D2/"])
    on_c = Run("current drive C: among three", "", 0, ["Telcwd: C:\\OUT"])
    session.batch.extend([session.mount("floppy", on_a, ["D1/"]),
                          session.mount("folder", on_d, ["D2/"]),
                          "A:", "CD \\D1", "D:", "CD \\D2", "C:", "CD \\OUT", "D:"])
    session.program_run(on_d, "C:\\TELCWD.EXE > {output} ")
    session.batch.append("A:")
    session.program_run(on_a, "C:\\TELCWD.EXE > {output} ")
    session.batch.append("C:")
    session.program_run(on_c, "C:\\TELCWD.EXE > {output} ")
    session.batch.extend(["CD \\", "MOUNT -u A", "MOUNT -u D"])


def telcwd_rows():
    rows = [on_drive(letter, case.name, case.cwd, case.args, case.line)
            for case in TELCWD_CASES if case.only in (None, "dos") for letter in "AD"]
    # A parent's open file, shared with Telcwd as its standard output, keeps
    # every byte that Telcwd does not write over. This runs before the
    # emulator's over-long current directories: after 47h has answered with
    # 78 characters, the emulator's 4B00h fails for a program (measured).
    shared = parent_run("a parent's file shared with Telcwd", ["Telcwd: A:\\D1"], 0, ["D1/"])
    rows.append(Row(shared.name, lambda session: session.add_on(
        "floppy", shared, ["D1/"], "D1", command="C:\\PARENT.COM {output} C:\\TELCWD.EXE")))
    # With standard output closed the line cannot be written, and the status
    # says so.
    closed = Run("closed output", None, 2, None)
    rows.append(Row(closed.name, lambda session: session.program_run(
        closed, "C:\\PARENT.COM - C:\\TELCWD.EXE")))
    for letter in "AD":
        rows.append(on_drive(letter, "drive root", "", [], "Telcwd: {root}\\"))
        for length in EMULATOR_LENGTHS:
            cwd = directory_of_length(length)
            rows.append(on_drive(letter, "emulator's %d characters" % length, cwd, [],
                                 "Telcwd: {root}\\" + cwd.replace("/", "\\")))
    rows.append(Row("current drives among three", current_drives))
    rows += [double_byte_row(letter, name, cwd) for name, cwd in TELCWD_DIRECTORIES
             for letter in "AD"]
    # DOS 1 lacks the services the program needs: it ends at once, silently.
    rows.append(on_drive("A", "DOS 1 ends at once", "D1", [], None, ["VER SET 1 0"],
                         ["VER SET 5 0"]))
    return rows


def test_mz_header(dos_program):
    check_header(*dos_program)


@pytest.mark.parametrize("row", row_params(telcwd_rows()))
def test_run(row_faults, row):
    no_faults(row_faults[row.name])
