#!/usr/bin/env python3
"""Measures Zapdir and Telcwd against what a user would run instead, on this
machine, and ZAPDIR.EXE's DOS calls under the emulator (bench/dos.py), and
prints the results as markdown for bench/README.md.

Usage: python3 bench/run.py [--build DIR] [--quick | --dos]

It builds the native and the DOS programs in the build folder (build/ by
default). It installs nothing: when a tool it needs is missing it names the
Debian packages and stops. --quick measures the two smaller trees only, for a
check while working; --dos counts the DOS calls alone.
"""
import argparse
import datetime
import os
import platform
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import dos

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KEEP = ".keep"

# Pairs of runs per tree size: a tree of 100,000 files takes about a second to
# make and another to clear, so the largest size gets the fewest pairs.
FAIR_PAIRS = {1000: 15, 10000: 9, 100000: 5}
REFERENCE_PAIRS = {1000: 7, 10000: 5, 100000: 3}
QUICK_SIZES = (1000, 10000)
SYSCALL_FILES = 10000
MEMORY_SIZES = (1000, 100000)
# Identical runs differ in peak memory by up to about 180 KiB, with the
# address space laid out anew each time; the least of several is what the
# program needs.
MEMORY_RUNS = 9
STARTUP_PAIRS = 1000


def log(text):
    print(text, file=sys.stderr, flush=True)


def missing_packages(host):
    """The Debian packages whose tools the benchmark needs and cannot find:
    the DOS benchmark's, and with host strace and GNU time."""
    missing = set(dos.missing_packages())
    if host:
        missing.update(package for package, present in
                       (("strace", shutil.which("strace")),
                        ("time", os.path.exists("/usr/bin/time")))
                       if not present)
    return sorted(missing)


def build(build_dir):
    """The native and the DOS programs, built fresh."""
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "zapdir", "telcwd"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "zapdir_dos"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(build_dir, "zapdir"), os.path.join(build_dir, "telcwd")


def filesystem_type(path):
    """The type of the file system that holds path, from the longest mount point above it."""
    path = os.path.realpath(path)
    best, kind = "", "unknown"
    with open("/proc/mounts") as mounts:
        for line in mounts:
            fields = line.split()
            point = fields[1].replace("\\040", " ")
            inside = path == point or path.startswith(point.rstrip("/") + "/")
            if inside and len(point) >= len(best):
                best, kind = point, fields[2]
    return kind


def sandboxes(build_dir):
    """A folder on tmpfs and one on the regular disk, each with a hidden file
    that keeps Zapdir's climb from removing the folder itself."""
    places = []
    if os.path.isdir("/dev/shm") and filesystem_type("/dev/shm") == "tmpfs":
        places.append(("tmpfs", "/dev/shm"))
    disk = build_dir if filesystem_type(build_dir) != "tmpfs" else "/var/tmp"
    places.append(("disk", disk))
    result = []
    for label, parent in places:
        folder = tempfile.mkdtemp(prefix="zapdir-bench-", dir=parent)
        open(os.path.join(folder, KEEP), "w").close()
        result.append((label, folder))
    return result


def make_tree(folder, count):
    """A fresh directory of count empty files with DOS-style names."""
    tree = tempfile.mkdtemp(prefix="t", dir=folder)
    fd = os.open(tree, os.O_RDONLY | os.O_DIRECTORY)
    try:
        for i in range(count):
            os.close(os.open("F%06d.TXT" % i, os.O_CREAT | os.O_WRONLY, 0o644, dir_fd=fd))
    finally:
        os.close(fd)
    return tree


def spawn(argv):
    """Runs argv with standard output thrown away; returns its exit status."""
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    finally:
        os.close(devnull)
    return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])


class Tools:
    def __init__(self, zapdir, telcwd):
        self.zapdir = zapdir
        self.telcwd = telcwd
        self.find = shutil.which("find")
        self.rmdir = shutil.which("rmdir")
        self.rm = shutil.which("rm")
        self.pwd = "/bin/pwd"


SHORT_NAMES = {"zapdir": "Zapdir", "fair": "fair find peer", "find": "find -type f -delete",
               "rm": "rm -rf"}


# Each clearing command: a name for the table, the commands that make it up
# with their expected exit statuses, and whether it leaves the directory.
def clearing_commands(tools):
    return {
        "zapdir": ("`zapdir DIR/`", lambda d: [([tools.zapdir, d + "/"], 3)], False),
        "fair": ("`find DIR -mindepth 1 -maxdepth 1 ! -name '.*' \\( -type f -perm /222 -o "
                 "-type l \\) -delete; rmdir DIR`",
                 lambda d: [([tools.find, d, "-mindepth", "1", "-maxdepth", "1", "!", "-name",
                              ".*", "(", "-type", "f", "-perm", "/222", "-o", "-type", "l", ")",
                              "-delete"], 0),
                            ([tools.rmdir, d], 0)], False),
        "find": ("`find DIR -maxdepth 1 -type f -delete` (leaves DIR)",
                 lambda d: [([tools.find, d, "-maxdepth", "1", "-type", "f", "-delete"], 0)],
                 True),
        "rm": ("`rm -rf DIR`", lambda d: [([tools.rm, "-rf", d], 0)], False),
    }


def timed_clear(command, folder, count, on_disk):
    """Seconds that one command takes on a fresh tree; the tree is made and,
    on disk, written back before the clock starts."""
    _, steps, leaves_directory = command
    tree = make_tree(folder, count)
    if on_disk:
        os.sync()
    start = time.perf_counter()
    for argv, expected in steps(tree):
        status = spawn(argv)
        if status != expected:
            sys.exit("%s ended with %d, expected %d" % (argv[0], status, expected))
    elapsed = time.perf_counter() - start
    if leaves_directory:
        if os.listdir(tree):
            sys.exit("%s left files in %s" % (command[0], tree))
        os.rmdir(tree)
    if os.path.exists(tree) or not os.path.exists(os.path.join(folder, KEEP)):
        sys.exit("%s did not clear exactly %s" % (command[0], tree))
    return elapsed


def alternate(first, second, folder, count, pairs, on_disk):
    """Runs the two commands A B, B A, A B, ... each on its own tree, and
    returns the median time of each and the median of the per-pair ratios."""
    times_a, times_b, ratios = [], [], []
    for i in range(pairs):
        if i % 2 == 0:
            a = timed_clear(first, folder, count, on_disk)
            b = timed_clear(second, folder, count, on_disk)
        else:
            b = timed_clear(second, folder, count, on_disk)
            a = timed_clear(first, folder, count, on_disk)
        times_a.append(a)
        times_b.append(b)
        ratios.append(a / b)
    return statistics.median(times_a), statistics.median(times_b), statistics.median(ratios)


def milliseconds(seconds):
    return "%.1f" % (seconds * 1000) if seconds < 1 else "%.0f" % (seconds * 1000)


def clearing(tools, places, sizes):
    commands = clearing_commands(tools)
    rows, fair_at_largest = [], {}
    for label, folder in places:
        on_disk = label == "disk"
        where = "%s, %s" % (filesystem_type(folder), os.path.dirname(folder))
        for count in sizes:
            log("clearing %d files on %s" % (count, label))
            zap, fair, fair_ratio = alternate(commands["zapdir"], commands["fair"], folder,
                                              count, FAIR_PAIRS[count], on_disk)
            _, find, find_ratio = alternate(commands["zapdir"], commands["find"], folder, count,
                                            REFERENCE_PAIRS[count], on_disk)
            _, rm, rm_ratio = alternate(commands["zapdir"], commands["rm"], folder, count,
                                        REFERENCE_PAIRS[count], on_disk)
            rows.append("| %s | %s | %s | %s | %s | **%.2f×** (%d pairs) | %.2f× | %.2f× |"
                        % (where, "{:,}".format(count), milliseconds(zap),
                           milliseconds(fair), "%.2f" % (zap / count * 1e6), fair_ratio,
                           FAIR_PAIRS[count], find_ratio, rm_ratio))
            if count == max(sizes):
                fair_at_largest[label] = fair_ratio
    lines = [
        "Clearing a directory of empty files (median of each command's runs; ratios are "
        "Zapdir's time over the other's, the median of pairs run alternately, each run on a "
        "fresh tree):",
        "",
        "| File system | Files | Zapdir (ms) | fair find peer (ms) | Zapdir µs per file "
        "| Zapdir / fair peer | Zapdir / find -type f -delete | Zapdir / rm -rf |",
        "|---|---:|---:|---:|---:|---:|---:|---:|",
    ] + rows + [
        "",
        "The fair peer is " + commands["fair"][0] + ": it deletes what Zapdir deletes and "
        "removes the directory; the other two are " + commands["find"][0] + " and "
        + commands["rm"][0] + ".",
    ]
    return lines, fair_at_largest


def strace_calls(strace, steps, folder, count):
    """System calls, counted by name, of the commands that clear one tree of
    count files, every thread and process included."""
    tree = make_tree(folder, count)
    by_name = {}
    with tempfile.NamedTemporaryFile(mode="r", suffix=".strace") as report:
        for argv, expected in steps(tree):
            status = spawn([strace, "-c", "-f", "-o", report.name, "--"] + argv)
            if status != expected:
                sys.exit("%s under strace ended with %d" % (argv[0], status))
            report.seek(0)
            for line in report.read().splitlines():
                match = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$", line)
                if match and match.group(2) != "total":
                    name = match.group(2)
                    by_name[name] = by_name.get(name, 0) + int(match.group(1))
    if os.path.exists(tree):
        shutil.rmtree(tree)
    return by_name


def system_calls(tools, strace, places):
    """Calls per file: those for SYSCALL_FILES files less those for a single
    file, so that neither start-up nor the work done once a run (Zapdir's
    second search of a directory it deleted something in) counts."""
    folder = places[0][1]
    commands = clearing_commands(tools)
    rows, zapdir_per_file = [], None
    for key in ("zapdir", "fair", "find", "rm"):
        log("system calls of %s" % key)
        single = strace_calls(strace, commands[key][1], folder, 1)
        full = strace_calls(strace, commands[key][1], folder, SYSCALL_FILES)
        extra = {name: calls - single.get(name, 0) for name, calls in full.items()}
        files = SYSCALL_FILES - 1
        per_file = sum(extra.values()) / files
        main = ", ".join("%s %.2f" % (name, calls / files)
                         for name, calls in sorted(extra.items(), key=lambda kv: -kv[1])
                         if calls / files >= 0.01)
        listing = extra.get("getdents64", 0) / files
        rows.append("| %s | %s | %s | %.3f | %s |"
                    % (SHORT_NAMES[key], "{:,}".format(sum(single.values())),
                       "{:,}".format(sum(full.values())), per_file, main))
        if key == "zapdir":
            zapdir_per_file = per_file - listing
    lines = [
        "System calls (`strace -c -f`) clearing %s empty files on %s; per file is the "
        "difference from a directory of one file, divided by %s:"
        % ("{:,}".format(SYSCALL_FILES), places[0][0], "{:,}".format(SYSCALL_FILES - 1)),
        "",
        "| Command | Calls, one file | Calls, %s files | Per file | Per file, by call "
        "(0.01 or more) |" % "{:,}".format(SYSCALL_FILES),
        "|---|---:|---:|---:|---|",
    ] + rows
    return lines, zapdir_per_file


def peak_memory(tools, gnu_time, places):
    folder = places[0][1]
    peaks = {}
    for count in MEMORY_SIZES:
        log("peak memory at %d files" % count)
        samples = []
        for _ in range(MEMORY_RUNS):
            tree = make_tree(folder, count)
            with tempfile.NamedTemporaryFile(mode="r", suffix=".time") as report:
                status = spawn([gnu_time, "-v", "-o", report.name, tools.zapdir, tree + "/"])
                if status != 3:
                    sys.exit("zapdir under time ended with %d" % status)
                samples.append(int(re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                                             report.read()).group(1)))
        peaks[count] = min(samples)
    growth = peaks[MEMORY_SIZES[-1]] - peaks[MEMORY_SIZES[0]]
    lines = [
        "Zapdir's peak resident memory (`/usr/bin/time -v`, the least of %d runs, on %s):"
        % (MEMORY_RUNS, places[0][0]),
        "",
        "| Files | Peak resident set (KiB) |",
        "|---:|---:|",
    ] + ["| %s | %d |" % ("{:,}".format(count), peaks[count]) for count in MEMORY_SIZES] + [
        "",
        "Growth from %s to %s files: %d KiB." % ("{:,}".format(MEMORY_SIZES[0]),
                                                 "{:,}".format(MEMORY_SIZES[-1]), growth),
    ]
    return lines, growth


def startup(tools, folder, pairs):
    """Telcwd against /bin/pwd, alternating, both started in folder."""
    log("start-up, %d pairs" % pairs)
    line = subprocess.run([tools.telcwd], cwd=folder, capture_output=True).stdout
    expected = ("Telcwd: Z:" + os.path.realpath(folder).replace("/", "\\") + "\n").encode()
    if line != expected:
        sys.exit("telcwd printed %r, expected %r" % (line, expected))
    times = {tools.telcwd: [], tools.pwd: []}
    ratios = []
    here = os.getcwd()
    os.chdir(folder)
    try:
        for i in range(pairs):
            order = (tools.telcwd, tools.pwd) if i % 2 == 0 else (tools.pwd, tools.telcwd)
            pair = {}
            for program in order:
                start = time.perf_counter()
                spawn([program])
                pair[program] = time.perf_counter() - start
                times[program].append(pair[program])
            ratios.append(pair[tools.telcwd] / pair[tools.pwd])
    finally:
        os.chdir(here)
    telcwd = statistics.median(times[tools.telcwd])
    pwd = statistics.median(times[tools.pwd])
    ratio = statistics.median(ratios)
    lines = [
        "Start-up, from spawn to exit as the benchmark sees it (its own posix_spawn and wait "
        "included), median of %s alternating pairs:" % "{:,}".format(pairs),
        "",
        "| Program | Median (µs) |",
        "|---|---:|",
        "| `telcwd` | %.0f |" % (telcwd * 1e6),
        "| `/bin/pwd` | %.0f |" % (pwd * 1e6),
        "",
        "Telcwd / pwd, median of the per-pair ratios: %.2f×." % ratio,
    ]
    return lines, ratio


def dos_executables(build_dir):
    rows = []
    for name in ("ZAPDIR.EXE", "TELCWD.EXE"):
        with open(os.path.join(build_dir, name), "rb") as exe:
            data = exe.read()
        if len(data) < 28 or data[:2] != b"MZ":
            rows.append("| %s | %s bytes, no MZ header | | | | |"
                        % (name, "{:,}".format(len(data))))
            continue
        (last_page, pages, _, header_paragraphs, min_extra, max_extra) = struct.unpack_from(
            "<6H", data, 2)
        image = pages * 512 - ((512 - last_page) if last_page else 0) - header_paragraphs * 16
        rows.append("| %s | %s | %s | %s | %s | %s |" % (
            name, "{:,}".format(len(data)), "{:,}".format(image), "{:,}".format(min_extra * 16),
            "{:,}".format(max_extra * 16), "{:,}".format(image + min_extra * 16)))
    return [
        "DOS executables, as built (sizes in bytes; extra memory is the MZ header's minimum "
        "and maximum extra paragraphs × 16):",
        "",
        "| File | File size | Load image | Min extra | Max extra | Memory needed |",
        "|---|---:|---:|---:|---:|---:|",
    ] + rows


def machine():
    model = platform.processor() or "unknown"
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores (nproc), Linux %s" % (model, os.cpu_count(), platform.release())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"),
                        help="the build folder (default: build/ in the source tree)")
    which = parser.add_mutually_exclusive_group()
    which.add_argument("--quick", action="store_true",
                       help="only the 1,000- and 10,000-file trees, fewer start-up runs")
    which.add_argument("--dos", action="store_true",
                       help="only the DOS calls of ZAPDIR.EXE under the emulator")
    options = parser.parse_args()
    build_dir = os.path.abspath(options.build)
    began = time.monotonic()

    missing = missing_packages(host=not options.dos)
    if missing:
        sys.exit("The benchmark needs the Debian package(s) %s, which it does not install: "
                 "apt-get install %s" % (", ".join(missing), " ".join(missing)))
    log("building in %s" % build_dir)
    tools = Tools(*build(build_dir))
    dos_targets, dos_call_lines = dos.measure(os.path.join(build_dir, "ZAPDIR.EXE"))
    targets = ["| Target | Figure | Status |", "|---|---|---|"]
    sections = [targets]
    if not options.dos:
        places = sandboxes(build_dir)
        sizes = QUICK_SIZES if options.quick else tuple(FAIR_PAIRS)
        try:
            clear_lines, fair = clearing(tools, places, sizes)
            call_lines, calls_per_file = system_calls(tools, shutil.which("strace"), places)
            memory_lines, growth = (peak_memory(tools, "/usr/bin/time", places)
                                    if not options.quick
                                    else (["Peak memory: not measured (--quick)."], None))
            startup_lines, startup_ratio = startup(tools, places[0][1],
                                                   STARTUP_PAIRS // 5 if options.quick
                                                   else STARTUP_PAIRS)
        finally:
            for _, folder in places:
                shutil.rmtree(folder, ignore_errors=True)
        largest = "{:,}".format(max(sizes))
        for label, _ in places:
            targets.append("| Zapdir ≤ 0.85× the fair find peer, %s files, %s | %.2f× | %s |"
                           % (largest, label, fair[label], dos.verdict(fair[label] <= 0.85)))
        targets.append("| At most 2 system calls per file, directory reads aside | %.3f | %s |"
                       % (calls_per_file, dos.verdict(calls_per_file <= 2)))
        if growth is not None:
            targets.append("| Peak memory growth 1,000 → 100,000 files < 64 KiB | %d KiB | %s |"
                           % (growth, dos.verdict(growth < 64)))
        targets.append("| Telcwd no slower than /bin/pwd | %.2f× | %s |"
                       % (startup_ratio, dos.verdict(startup_ratio <= 1)))
        sections += [clear_lines, call_lines, memory_lines, startup_lines]
    targets.extend(dos_targets)
    sections += [dos_executables(build_dir), dos_call_lines]

    flag = " --quick" if options.quick else " --dos" if options.dos else ""
    sections.insert(0, ["Measured %s on %s; `python3 bench/run.py%s` took %.0f s."
                        % (datetime.date.today().isoformat(), machine(), flag,
                           time.monotonic() - began)])
    print("\n\n".join("\n".join(section) for section in sections))


if __name__ == "__main__":
    main()
