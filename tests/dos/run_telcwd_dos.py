"""Runs TELCWD.EXE under the DOS emulator, one session for every case.

The MZ header is checked against the link map first, then a known probe runs,
so that a broken emulator never looks like a pass. Telcwd's table runs on a
FAT image as A: and on a mounted host folder as D:; then the DOS cases of its
own: the drive root, three drives with a current directory each, DOS 1, the
emulator's current directories longer than DOS allows, and a parent program
that shares its open file with Telcwd. Each output file must hold the exact
bytes, CR LF included, and the disk must be left as it was.
Usage: run_telcwd_dos.py TELCWD.EXE TELCWD.map
"""
import os
import sys

from run_dos import (MARKER, Run, fail_setup, make_folder, make_image, parent_run, quote,
                     run_all, start_session, status_lines)
from telcwd_cases import TELCWD_CASES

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


def build_session(base, exe):
    """Writes the fixtures and the batch lines; returns the runs in order."""
    c_drive, probe, batch = start_session(base, exe, "TELCWD.EXE")
    runs = [probe]

    def program(run, command="C:\\TELCWD.EXE > {output} {tail}"):
        tag = "R%03d" % len(runs)
        runs.append(run)
        batch.append(command.format(output="C:\\OUT\\%s.TXT" % tag, tail=run.tail))
        batch.extend(status_lines(tag))

    def image(run, fixture):
        name = "I%03d.IMG" % len(runs)
        run.disk = ("image", os.path.join(c_drive, "IMG", name))
        run.left = sorted(fixture)
        make_image(run.disk[1], fixture, None)
        return "IMGMOUNT A C:\\IMG\\%s -t floppy" % name

    def folder(run, fixture):
        run.disk = ("folder", os.path.join(base, "f%03d" % len(runs)))
        run.left = sorted(fixture)
        make_folder(run.disk[1], fixture)
        return "MOUNT D %s" % run.disk[1]

    def on_drive(letter, name, cwd, args, line, before=(), after=()):
        """One run in cwd on A: (a fresh image) or D: (a fresh folder), alone."""
        fill = "%s:" % letter
        run = Run("%s (%s:)" % (name, letter), " ".join(quote(a) for a in args), 0,
                  [] if line is None else [line.replace("{root}", fill)])
        mount = (image if letter == "A" else folder)(run, fixture_of(cwd))
        batch.extend([mount] + list(before) + ["%s:" % letter, "CD \\" + cwd.replace("/", "\\")])
        program(run)
        batch.extend(["C:", "CD \\"] + list(after) + ["MOUNT -u %s" % letter])

    for case in TELCWD_CASES:
        if case.only in (None, "dos"):
            for letter in "AD":
                on_drive(letter, case.name, case.cwd, case.args, case.line)

    # A parent's open file, shared with Telcwd as its standard output, keeps
    # every byte that Telcwd does not write over. This runs before the
    # emulator's over-long current directories: after 47h has answered with
    # 78 characters, the emulator's 4B00h fails for a program (measured).
    shared = parent_run("a parent's file shared with Telcwd", ["Telcwd: A:\\D1"], 0)
    batch.extend([image(shared, ["D1/"]), "A:", "CD \\D1"])
    program(shared, "C:\\PARENT.COM {output} C:\\TELCWD.EXE")
    batch.extend(["C:", "CD \\", "MOUNT -u A"])
    # With standard output closed the line cannot be written, and the status
    # says so.
    program(Run("closed output", None, 2, None), "C:\\PARENT.COM - C:\\TELCWD.EXE")

    for letter in "AD":
        on_drive(letter, "drive root", "", [], "Telcwd: {root}\\")
        for length in EMULATOR_LENGTHS:
            cwd = directory_of_length(length)
            on_drive(letter, "emulator's %d characters" % length, cwd, [],
                     "Telcwd: {root}\\" + cwd.replace("/", "\\"))

    # Each drive keeps its own current directory; the line names the current
    # drive's, whichever drive was current before.
    on_a = Run("current drive A: among three", "", 0, ["Telcwd: A:\\D1"])
    on_d = Run("current drive D: among three", "", 0, ["Telcwd: D:\\D2"])
    on_c = Run("current drive C: among three", "", 0, ["Telcwd: C:\\OUT"])
    batch.extend([image(on_a, ["D1/"]), folder(on_d, ["D2/"]),
                  "A:", "CD \\D1", "D:", "CD \\D2", "C:", "CD \\OUT", "D:"])
    program(on_d)
    batch.append("A:")
    program(on_a)
    batch.append("C:")
    program(on_c)
    batch.extend(["CD \\", "MOUNT -u A", "MOUNT -u D"])

    # DOS 1 lacks the services the program needs: it ends at once, silently.
    on_drive("A", "DOS 1 ends at once", "D1", [], None, ["VER SET 1 0"], ["VER SET 5 0"])

    batch.append("ECHO %s >> C:\\OUT\\STATUS.TXT" % MARKER)
    return runs, batch, c_drive


def main():
    if len(sys.argv) != 3:
        fail_setup("usage: run_telcwd_dos.py TELCWD.EXE TELCWD.map")
    return run_all(sys.argv[1], sys.argv[2], build_session)


if __name__ == "__main__":
    sys.exit(main())
