#!/usr/bin/env python3
"""How often quillmark-cli indents pages the way their authors did.

For every .asp, .inc and .vbs file under FOLDER that its author indented (at least 5
non-blank lines, at least 20 % of them with a margin; a tab counts 4 columns), every margin
is stripped and the text re-indented by quillmark-cli with the classic and the structured
rules, with and without --html. For each pair of consecutive non-blank lines the margin goes
up, down or stays, in the author's file and in ours; the score is the share of agreeing
pairs among those where either changes, over all files together.

  bench/indent_agreement.py FOLDER [--cli PATH] [--show N] [--unit UNIT]

--show N prints, for structured --html, the N most frequent kinds of disagreement with an
example of each (by the first word or tag of the line where the directions differ).
"""
import argparse
import collections
import concurrent.futures
import os
import re
import subprocess
import sys

EXTENSIONS = (".asp", ".inc", ".vbs")
MODES = [
    ("classic", ["--classic"]),
    ("structured", ["--structured"]),
]


def split_lines(data):
    """Lines as the beautifier cuts them: at CR LF, lone CR and lone LF; a NUL ends the text."""
    data = data.split(b"\0", 1)[0]
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def margin(line):
    width = 0
    for byte in line:
        if byte == 0x20:
            width += 1
        elif byte == 0x09:
            width += 4
        else:
            break
    return width


def is_blank(line):
    return line.strip(b" \t") == b""


def indented_by_author(lines):
    filled = [line for line in lines if not is_blank(line)]
    if len(filled) < 5:
        return False
    with_margin = sum(1 for line in filled if margin(line) > 0)
    return with_margin >= 0.2 * len(filled)


def directions(lines):
    """(index, direction) for each non-blank line after the first non-blank one."""
    result = []
    previous = None
    for index, line in enumerate(lines):
        if is_blank(line):
            continue
        width = margin(line)
        if previous is not None:
            result.append((index, (width > previous) - (width < previous)))
        previous = width
    return result


def beautify(cli, text, options):
    run = subprocess.run([cli, "--no-banner", *options], input=text, capture_output=True,
                         check=False)
    if run.returncode != 0:
        raise RuntimeError(f"quillmark-cli {' '.join(options)} failed: {run.stderr.decode()}")
    return split_lines(run.stdout)


def key_of(line):
    """What a line starts with, for grouping disagreements: a tag name or the first word."""
    text = line.strip(b" \t").decode("latin-1")
    found = re.match(r"(<%=?|%>)?\s*(</?[A-Za-z!][\w:-]*|[A-Za-z_]+|.)?", text)
    return " ".join(part for part in (found.group(1), found.group(2)) if part) if found else ""


def measure(path, cli, unit):
    data = open(path, "rb").read()
    lines = split_lines(data)
    if not indented_by_author(lines):
        return None
    stripped = b"\n".join(line.lstrip(b" \t") for line in lines) + b"\n"
    author = dict(directions(lines))
    outcome = {}
    for name, rules in MODES:
        for html in (False, True):
            options = rules + ["--html" if html else "--no-html", "--unit", unit]
            ours = beautify(cli, stripped, options)
            if len(ours) != len(lines):
                raise RuntimeError(f"{path}: line count changed under {options}")
            agree = counted = 0
            misses = []
            for index, direction in directions(ours):
                theirs = author[index]
                if theirs == 0 and direction == 0:
                    continue
                counted += 1
                if theirs == direction:
                    agree += 1
                else:
                    misses.append((index, theirs, direction))
            outcome[(name, html)] = (agree, counted, misses)
    return path, lines, outcome


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "default", "cli",
                                                      "quillmark-cli"))
    parser.add_argument("--show", type=int, default=0)
    parser.add_argument("--worst", type=int, default=0,
                        help="print the N pages that agree least under structured --html")
    parser.add_argument("--unit", default="space2")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()

    paths = []
    for root, _, files in os.walk(args.folder):
        for name in files:
            if name.lower().endswith(EXTENSIONS):
                paths.append(os.path.join(root, name))
    paths.sort()

    totals = collections.defaultdict(lambda: [0, 0])
    misses = collections.Counter()
    examples = {}
    pages = 0
    per_page = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(lambda path: measure(path, args.cli, args.unit), paths):
            if result is None:
                continue
            pages += 1
            path, lines, outcome = result
            for setting, (agree, counted, missed) in outcome.items():
                totals[setting][0] += agree
                totals[setting][1] += counted
            agree, counted, _ = outcome[("structured", True)]
            per_page.append((agree - counted, agree, counted, os.path.relpath(path, args.folder)))
            for index, theirs, ours in outcome[("structured", True)][2]:
                key = (key_of(lines[index]), theirs, ours)
                misses[key] += 1
                examples.setdefault(key, f"{os.path.relpath(path, args.folder)}:{index + 1}")

    print(f"{pages} pages indented by their authors, of {len(paths)} .asp .inc .vbs files")
    print(f"{'':12}{'classic':>12}{'structured':>12}   pairs where either changes")
    for html in (False, True):
        row = f"{'--html' if html else '--no-html':12}"
        for name, _ in MODES:
            agree, counted = totals[(name, html)]
            row += f"{agree / counted if counted else 0:12.3f}"
        row += f"   {totals[('classic', html)][1]} / {totals[('structured', html)][1]}"
        print(row)
    if args.worst:
        print(f"\npages with the most disagreements, structured --html:")
        for _, agree, counted, name in sorted(per_page)[:args.worst]:
            print(f"  {counted - agree:5} of {counted:5}  {name}")
    if args.show:
        arrow = {-1: "down", 0: "same", 1: "up"}
        print(f"\nmost frequent disagreements, structured --html (author vs ours):")
        for (key, theirs, ours), count in misses.most_common(args.show):
            print(f"  {count:5}  {key!r:24} {arrow[theirs]:>4} vs {arrow[ours]:<4}"
                  f"  e.g. {examples[(key, theirs, ours)]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
