"""The status lines of Zapdir's usage text stand word for word in README.md's status table and
in the manual page's EXIT STATUS section, each document giving every status the usage text
gives and no other. The usage text is what the built program prints for /?.

Every figure that README.md's "Speed and size" section quotes is the one that
bench/README.md records, so that the two cannot drift apart: each is found in both by the
patterns of FIGURES, and a figure the section holds that no pattern reads fails too.

Usage: pytest run_status_texts.py [--zapdir=ZAPDIR] [-k NAME]
"""
import re
import subprocess

import pytest

from harness import read_lines

USAGE_STATUS = re.compile(r"^(?:Exit status:)? +(\d): (.+)$")
README_ROW = re.compile(r"^\| (\d) \| (.+) \|$")

# Each figure: what it is, then a pattern of README.md's section and one of bench/README.md,
# each with one group that holds it. A blank of a README pattern matches any white space, so
# that rewrapping the section keeps its figures found.
FIGURES = [
    ("files cleared", r"Clearing ([\d,]+) files", r"fair find peer, ([\d,]+) files, tmpfs \|"),
    ("against find on tmpfs", r"takes ([\d.]+)× the time of a `find`",
     r"files, tmpfs \| ([\d.]+)× \|"),
    ("against find on disk", r"on tmpfs and ([\d.]+)× on disk", r"files, disk \| ([\d.]+)× \|"),
    ("system calls per file", r"with (\d+) system calls per file",
     r"system calls per file, directory reads aside \| ([\d.]+) \|"),
    ("Telcwd against pwd", r"Telcwd starts in ([\d.]+)× the time",
     r"Telcwd / pwd, median of the per-pair ratios: ([\d.]+)×"),
    ("DOS calls per file", r"makes (\d+) int 21h calls per file",
     r"DOS: at most \d+ int 21h calls per file \| ([\d.]+) \|"),
    ("DOS name lookups per file", r"(\d+) of them a name lookup",
     r"DOS: at most \d+ name lookup per file \| ([\d.]+) \|"),
    ("DOS calls on an empty directory", r"and (\d+) on an empty directory",
     r"\| \*\*All\*\* \| (\d+) \|"),
    ("ZAPDIR.EXE's size", r"`ZAPDIR\.EXE` is ([\d,]+) bytes", r"\| ZAPDIR\.EXE \| ([\d,]+) \|"),
    ("TELCWD.EXE's size", r"`TELCWD\.EXE` ([\d,]+)", r"\| TELCWD\.EXE \| ([\d,]+) \|"),
]
NUMBER = re.compile(r"(?<![\w.,])\d[\d,]*(?:\.\d+)?(?!\w)")


@pytest.fixture(scope="module")
def usage_statuses(zapdir):
    usage = subprocess.run([zapdir, "/?"], capture_output=True, text=True, check=True).stdout
    return [match.groups() for match in map(USAGE_STATUS.match, usage.splitlines()) if match]


def readme_statuses():
    lines = read_lines("README.md")
    table = lines.index("| Status | Meaning |")
    rows = []
    for line in lines[table + 2:]:
        if not line.startswith("|"):
            break
        match = README_ROW.match(line)
        rows.append(match.groups() if match else ("?", line))
    return rows


def manual_statuses():
    lines = read_lines("man/zapdir.1.in")
    section = lines[lines.index(".SH EXIT STATUS") + 1:]
    section = section[:next(n for n, line in enumerate(section) if line.startswith(".SH"))]
    return [(section[n + 1][len(".B "):], section[n + 2]) for n, line in enumerate(section)
            if line == ".TP"]


def test_usage_text_gives_six_statuses(usage_statuses):
    assert [status for status, text in usage_statuses] == list("012346")


@pytest.mark.parametrize("document_statuses", [
    pytest.param(readme_statuses, id="README.md status table"),
    pytest.param(manual_statuses, id="zapdir.1 EXIT STATUS")])
def test_document_gives_the_usage_statuses(usage_statuses, document_statuses):
    assert document_statuses() == usage_statuses


def speed_and_size_section():
    text = "\n".join(read_lines("README.md"))
    start = text.index("## Speed and size")
    end = text.find("\n## ", start + 1)
    return text[start:] if end < 0 else text[start:end]


def figure_value(text):
    return float(text.replace(",", ""))


@pytest.mark.parametrize("name, quoted, recorded", [pytest.param(*figure, id=figure[0])
                                                    for figure in FIGURES])
def test_readme_quotes_the_benchmark(name, quoted, recorded):
    section = speed_and_size_section()
    bench = "\n".join(read_lines("bench/README.md"))
    in_readme = re.search(quoted.replace(" ", r"\s+"), section)
    in_bench = re.search(recorded, bench)
    assert in_readme, "README.md no longer quotes " + name
    assert in_bench, "bench/README.md no longer records " + name
    assert figure_value(in_readme.group(1)) == figure_value(in_bench.group(1)), (
        "%s: README.md says %s, bench/README.md %s" % (name, in_readme.group(1),
                                                       in_bench.group(1)))


def test_readme_quotes_no_figure_unchecked():
    section = speed_and_size_section()
    read = [range(*match.span(1)) for _, quoted, _ in FIGURES
            for match in [re.search(quoted.replace(" ", r"\s+"), section)] if match]
    unread = [number.group() for number in NUMBER.finditer(section)
              if not any(number.start() in span for span in read)]
    assert not unread, "README.md quotes figures that no entry of FIGURES checks: %s" % unread
