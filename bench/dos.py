#!/usr/bin/env python3
"""Counts ZAPDIR.EXE's int 21h calls by function under the DOS emulator,
clearing a directory of 0, 100, 500 and 1,000 empty files on a FAT16 image,
and prints the calls per file and the fixed cost as markdown for
bench/README.md.

Usage: python3 bench/dos.py [--build DIR]   (also run by python3 bench/run.py)

COUNT.COM (bench/count.S, assembled here) hooks int 21h, runs ZAPDIR.EXE
through 4B00h and writes the counts to a file, so that only the calls that
ZAPDIR.EXE makes are counted, from its version check to its 4Ch. The counts
do not depend on the machine: one run of each size is the figure.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
# Where child.inc is, the code COUNT.COM shares with the DOS tests' programs.
CHILD_INCLUDE = os.path.join(SOURCE, "tests", "dos")

# Each tool and the Debian package that has it.
TOOLS = {"dosbox": "dosbox", "mkfs.fat": "dosfstools", "mmd": "mtools", "mcopy": "mtools",
         "mdir": "mtools", "as": "binutils", "ld": "binutils", "timeout": "coreutils"}

SIZES = (0, 100, 500, 1000)
# The hard disk: 5 cylinders of 16 heads and 63 sectors, FAT16 with one
# sector a cluster, its partition table in the boot sector, as the DOS tests
# make it.
CYLINDERS = 5
KILOBYTES = CYLINDERS * 16 * 63 // 2
COUNTERS = 256
# A session of 1,600 deletions takes about a second; a run that hangs the
# emulator (a crashed program) must not hold the benchmark.
SESSION_SECONDS = 300

# The functions that take a name and look it up in its directory from the
# start: each one reads the directory anew. Find-next (4Fh) goes on from where
# the search stands, so it is no lookup.
NAME_LOOKUPS = {0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x41, 0x43, 0x4B, 0x4E, 0x56, 0x5A, 0x5B, 0x6C}
# The services that the DOS runtime and file services call.
FUNCTIONS = {
    0x09: "write text", 0x19: "current drive", 0x1A: "set transfer area",
    0x2F: "get transfer area", 0x30: "version", 0x33: "boot drive", 0x3A: "remove directory",
    0x40: "write",
    0x41: "delete", 0x43: "attributes", 0x47: "current directory", 0x4C: "end",
    0x4E: "find first", 0x4F: "find next", 0x63: "lead bytes",
}

# The aim for a file: the find-next and the three transfer-area calls around
# it, and the deletion, which is the one name lookup.
CALLS_PER_FILE_AIM = 5
LOOKUPS_PER_FILE_AIM = 1


def log(text):
    print(text, file=sys.stderr, flush=True)


def missing_packages():
    """The Debian packages whose tools this benchmark needs and cannot find."""
    return sorted({package for tool, package in TOOLS.items() if shutil.which(tool) is None})


def build_zapdir(build_dir):
    """ZAPDIR.EXE, built fresh in build_dir."""
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "zapdir_dos"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "ZAPDIR.EXE")


def assemble(source, target):
    """A .COM from a 16-bit GNU as source, linked at 100h, as the DOS tests
    assemble theirs; it shares their child.inc."""
    obj = target + ".o"
    subprocess.run(["as", "--32", "-I", CHILD_INCLUDE, "-o", obj, source], check=True)
    subprocess.run(["ld", "-m", "elf_i386", "-Ttext", "0x100", "--oformat", "binary",
                    "-e", "_start", "-o", target, obj], check=True)
    os.remove(obj)


def mtools(*command, **options):
    return subprocess.run(command, check=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"),
                          **options)


def make_image(path, files, scratch):
    """A FAT16 hard-disk image holding the directory D1 with files empty
    files, copied in by one mcopy."""
    subprocess.run(["mkfs.fat", "-C", "-n", "ZAPBENCH", "-F", "16", "-s", "1", "--mbr=y",
                    "-g", "16/63", path, str(KILOBYTES)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mtools("mmd", "-i", path, "::/D1")
    if files:
        folder = tempfile.mkdtemp(dir=scratch)
        names = []
        for i in range(files):
            names.append(os.path.join(folder, "F%06d.TXT" % i))
            open(names[-1], "w").close()
        mtools("mcopy", "-i", path, *names, "::/D1/")
        shutil.rmtree(folder)


def image_entries(path):
    """Every entry left on the image; mdir fails on a disk without any."""
    listing = subprocess.run(["mdir", "-/", "-b", "-a", "-i", path, "::/"], capture_output=True,
                             text=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    return [line for line in listing.stdout.splitlines() if line.startswith("::/")]


def count_calls(zapdir_exe, sizes):
    """Runs ZAPDIR.EXE D1\\ under COUNT.COM on an image of each size, in one
    emulator session, and returns {size: {function: calls}}."""
    with tempfile.TemporaryDirectory(prefix="zapdir-dos-bench-") as base:
        c_drive = os.path.join(base, "c")
        os.makedirs(os.path.join(c_drive, "OUT"))
        os.makedirs(os.path.join(c_drive, "IMG"))
        shutil.copy(zapdir_exe, os.path.join(c_drive, "ZAPDIR.EXE"))
        assemble(os.path.join(HERE, "count.S"), os.path.join(c_drive, "COUNT.COM"))
        batch = ["@ECHO OFF"]
        for files in sizes:
            log("DOS: an image of %d files" % files)
            make_image(os.path.join(c_drive, "IMG", "N%04d.IMG" % files), files, base)
            batch += ["IMGMOUNT E C:\\IMG\\N%04d.IMG -size 512,63,16,%d -t hdd"
                      % (files, CYLINDERS),
                      "E:", "CD \\",
                      "C:\\COUNT.COM > C:\\OUT\\N%04d.TXT C:\\OUT\\N%04d.BIN C:\\ZAPDIR.EXE D1\\"
                      % (files, files),
                      "C:", "MOUNT -u E"]
        batch.append("ECHO done > C:\\OUT\\DONE.TXT")
        with open(os.path.join(c_drive, "BENCH.BAT"), "w", newline="\r\n") as f:
            f.write("\n".join(batch) + "\n")
        conf = os.path.join(base, "dosbox.conf")
        with open(conf, "w") as f:
            f.write("[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[cpu]\ncycles=max\n"
                    "[mixer]\nnosound=true\n[midi]\nmpu401=none\n[speaker]\npcspeaker=false\n"
                    "[autoexec]\nMOUNT C %s\nC:\nCALL BENCH.BAT\nEXIT\n" % c_drive)
        log("DOS: running the emulator session")
        subprocess.run(["timeout", str(SESSION_SECONDS), "dosbox", "-conf", conf, "-noconsole"],
                       env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                                HOME=base),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=base)
        out = os.path.join(c_drive, "OUT")
        if not os.path.exists(os.path.join(out, "DONE.TXT")):
            sys.exit("the DOS emulator session did not reach its end")
        counts = {}
        for files in sizes:
            try:
                with open(os.path.join(out, "N%04d.BIN" % files), "rb") as f:
                    data = f.read()
            except FileNotFoundError:
                sys.exit("COUNT.COM wrote no counts for %d files" % files)
            if len(data) != 2 + 4 * COUNTERS:
                sys.exit("COUNT.COM wrote %d bytes for %d files" % (len(data), files))
            status, how = data[0], data[1]
            printed = open(os.path.join(out, "N%04d.TXT" % files), "rb").read()
            if (status, how, printed) != (3, 0, b""):
                sys.exit("ZAPDIR.EXE on %d files ended with status %d (how %d), printing %r"
                         % (files, status, how, printed))
            left = image_entries(os.path.join(c_drive, "IMG", "N%04d.IMG" % files))
            if left:
                sys.exit("ZAPDIR.EXE on %d files left %s" % (files, ", ".join(left[:5])))
            calls = struct.unpack_from("<%dI" % COUNTERS, data, 2)
            counts[files] = {function: n for function, n in enumerate(calls) if n}
            # One version check and one end show that the hook saw the whole
            # run, from the start-up code's first call to its last.
            if (counts[files].get(0x30), counts[files].get(0x4C)) != (1, 1):
                sys.exit("COUNT.COM did not see ZAPDIR.EXE's whole run on %d files: %r"
                         % (files, counts[files]))
        return counts


def per_file(counts, selected, files, base):
    """Calls per file, of the functions in selected, from the run on base
    files to the run on files files."""
    def calls(run):
        return sum(n for function, n in counts[run].items() if function in selected)
    return (calls(files) - calls(base)) / (files - base)


def report(counts):
    """The markdown section, and the calls per file and the name lookups per
    file that the targets judge."""
    sizes = sorted(counts)
    empty, loaded = sizes[0], sizes[1:]
    span = (loaded[0], loaded[-1])
    functions = sorted(set().union(*counts.values()))
    header = ("| Function | Empty directory | "
              + " | ".join("Per file, %s" % "{:,}".format(n) for n in loaded)
              + " | Per file, %s → %s |" % tuple("{:,}".format(n) for n in span))
    rows = [header, "|---|" + "---:|" * (len(loaded) + 2)]
    every = set(functions)
    looked_up = NAME_LOOKUPS & every
    groups = [("%02Xh %s" % (f, FUNCTIONS.get(f, "")), {f}) for f in functions]
    groups += [("**All**", every),
               ("Name lookups (%s)" % ", ".join("%02Xh" % f for f in sorted(looked_up)),
                looked_up)]
    for label, selected in groups:
        fixed = sum(n for function, n in counts[empty].items() if function in selected)
        cells = ["%.3f" % per_file(counts, selected, n, empty) for n in loaded]
        cells.append("%.3f" % per_file(counts, selected, span[1], span[0]))
        rows.append("| %s | %d | %s |" % (label, fixed, " | ".join(cells)))

    calls_per_file = per_file(counts, every, span[1], span[0])
    lookups_per_file = per_file(counts, looked_up, span[1], span[0])
    lines = [
        "ZAPDIR.EXE's int 21h calls by function (AH), counted by COUNT.COM under DOSBox "
        "while `ZAPDIR D1\\` clears a directory of empty files on a FAT16 image: the calls "
        "on an empty directory (the fixed cost), the calls per file as the difference from "
        "the empty directory divided by the files, and the same between %s and %s files, "
        "where the work done once a run cancels out:" % tuple("{:,}".format(n) for n in span),
        "",
    ] + rows + [
        "",
        "Calls in all: " + ", ".join("%s files %s" % ("{:,}".format(n),
                                                     "{:,}".format(sum(counts[n].values())))
                                     for n in sizes) + ".",
    ]
    return lines, calls_per_file, lookups_per_file


def verdict(met):
    return "met" if met else "**missed**"


def targets(calls_per_file, lookups_per_file):
    """Rows for the benchmark's table of targets."""
    return [
        "| DOS: at most %d int 21h calls per file | %.3f | %s |"
        % (CALLS_PER_FILE_AIM, calls_per_file, verdict(calls_per_file <= CALLS_PER_FILE_AIM)),
        "| DOS: at most %d name lookup per file | %.3f | %s |"
        % (LOOKUPS_PER_FILE_AIM, lookups_per_file,
           verdict(lookups_per_file <= LOOKUPS_PER_FILE_AIM)),
    ]


def measure(zapdir_exe):
    """Counts the calls of zapdir_exe; returns its rows of the table of targets
    and its section."""
    lines, calls_per_file, lookups_per_file = report(count_calls(zapdir_exe, SIZES))
    return targets(calls_per_file, lookups_per_file), lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"),
                        help="the build folder (default: build/ in the source tree)")
    options = parser.parse_args()
    missing = missing_packages()
    if missing:
        sys.exit("The DOS benchmark needs the Debian package(s) %s: apt-get install %s"
                 % (", ".join(missing), " ".join(missing)))
    target_rows, lines = measure(build_zapdir(os.path.abspath(options.build)))
    print("\n".join(["| Target | Figure | Status |", "|---|---|---|"] + target_rows + [""]
                    + lines))


if __name__ == "__main__":
    main()
