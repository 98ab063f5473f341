#!/usr/bin/env python3
"""How often quillmark-cli indents pages the way their authors did.

For every .asp, .inc and .vbs file under FOLDER that its author indented (at least 5
non-blank lines, at least 20 % of them with a margin; a tab counts 4 columns), every margin
is stripped and the text re-indented by quillmark-cli with the classic and the structured
rules, with and without --html. For each pair of consecutive non-blank lines the margin goes
up, down or stays, in the author's file and in ours; the score is the share of agreeing
pairs among those where either changes, over all files together.

The score is also given by zone (a pair counts in a zone when both of its lines begin in it:
VBScript, markup, client script, style sheet; read from the author's page by a small scanner
of its own, not by the beautifier), by rule (a pair counts for a rule when its second line is
one the rule places: inside a /* */ comment of client script or a style sheet, in client
script after a regular expression literal of its element, the first line of a script or
style element's content, inside or at the end of a form, inside a quillmark: off region) and
by project (the folder at --depth below FOLDER).

  bench/indent_agreement.py FOLDER [--cli PATH] [--show N] [--zone ZONE] [--unit UNIT]
                                   [--options "OPTION ..."]

--show N prints, for structured --html, the N most frequent kinds of disagreement with an
example of each (by the first word or tag of the line where the directions differ), in one
zone with --zone. --options adds options to every structured run.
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
ZONES = ("vbscript", "markup", "client script", "style")
RULES = ("block comment", "after a regex", "script content", "form", "kept region")
# A regular expression literal: a "/" where a value may begin, up to its closing "/".
REGEX = re.compile(rb"(?:^|[=(,:\[!&|?{};]|\breturn|\btypeof)\s*/(?![/*])"
                   rb"(?:\\.|\[(?:\\.|[^\]\\])*\]|[^/\\\[])+/")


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
    """(index, direction, index of the line before) for each non-blank line after the first
    non-blank one."""
    result = []
    previous = None
    before = None
    for index, line in enumerate(lines):
        if is_blank(line):
            continue
        width = margin(line)
        if previous is not None:
            result.append((index, (width > previous) - (width < previous), before))
        previous = width
        before = index
    return result


def zones_of(lines):
    """The zone each line begins in (its first byte after the margin), by a plain scan of
    the page: inside "<% %>" or a server-side script element, VBScript; inside a client-side
    script or a style element, client script or style; anything else markup. A "<%" that
    begins a line makes it VBScript, a "<%=" markup. A text without "<%" none of whose lines
    begins with "<" is all VBScript."""
    whole = b"\n".join(lines)
    if b"<%" not in whole and not any(line.lstrip(b" \t").startswith(b"<") for line in lines):
        return ["vbscript"] * len(lines)
    mode = "text"        # text, tag, comment, client script, style, server script
    in_block = False
    tag = b""            # the tag read so far, while mode is "tag"
    zones = []
    for line in lines:
        text = line.lstrip(b" \t")
        if in_block or mode == "server script":
            zone = "vbscript"
        elif text.startswith(b"<%") and not text.startswith(b"<%="):
            zone = "vbscript"
        elif mode in ("client script", "style"):
            zone = mode
        else:
            zone = "markup"
        zones.append(zone)
        at = 0
        size = len(line)
        while at < size:
            if in_block:
                end = line.find(b"%>", at)
                if end < 0:
                    break
                in_block = False
                at = end + 2
                continue
            if line.startswith(b"<%", at):
                in_block = True
                at += 2
                continue
            if mode == "comment":
                end = line.find(b"-->", at)
                block = line.find(b"<%", at)
                if 0 <= block and (end < 0 or block < end):
                    at = block
                    continue
                if end < 0:
                    break
                mode = "text"
                at = end + 3
            elif mode == "tag":
                end = line.find(b">", at)
                block = line.find(b"<%", at)
                if 0 <= block and (end < 0 or block < end):
                    tag += line[at:block]
                    at = block
                    continue
                if end < 0:
                    tag += line[at:] + b" "
                    break
                tag += line[at:end]
                at = end + 1
                name = re.match(rb"<\s*([A-Za-z]+)", tag)
                name = name.group(1).lower() if name else b""
                mode = "text"
                if tag.rstrip().endswith(b"/"):
                    pass
                elif name == b"script":
                    mode = ("server script" if re.search(rb"runat\s*=\s*[\"']?server", tag, re.I)
                            else "client script")
                elif name == b"style":
                    mode = "style"
            elif mode in ("client script", "style", "server script"):
                element = b"</style" if mode == "style" else b"</script"
                end = line.lower().find(element, at)
                block = line.find(b"<%", at)
                if 0 <= block and (end < 0 or block < end):
                    at = block
                    continue
                if end < 0:
                    break
                mode = "tag"
                tag = b"</"
                at = end + 2
            else:
                start = line.find(b"<", at)
                if start < 0:
                    break
                if line.startswith(b"<!--", start):
                    mode = "comment"
                    at = start + 4
                elif line.startswith(b"<%", start):
                    at = start
                elif re.match(rb"[A-Za-z/!?]", line[start + 1:start + 2]):
                    mode = "tag"
                    tag = b"<"
                    at = start + 1
                else:
                    at = start + 1
    return zones


def rules_of(lines, zones):
    """The rules that place each line (a set per line), by a plain scan as zones_of's."""
    rules = []
    comment = False      # inside a client /* */ comment
    regex = False        # a regular expression stood earlier in this element
    forms = 0
    kept = False
    for index, line in enumerate(lines):
        zone = zones[index]
        here = set()
        if zone not in ("client script", "style"):
            comment = regex = False
        if comment:
            here.add("block comment")
        if regex and zone == "client script":
            here.add("after a regex")
        if index > 0 and zone in ("client script", "style") and zones[index - 1] == "markup":
            here.add("script content")
        lower = line.lower()
        closes = len(re.findall(rb"</form\b", lower))
        if forms > 0 or closes:
            here.add("form")
        forms = max(0, forms + len(re.findall(rb"<form\b", lower)) - closes)
        if kept:
            here.add("kept region")
        if b"quillmark: off" in line:
            kept = True
        elif b"quillmark: on" in line:
            kept = False
        if zone in ("client script", "style"):
            text = re.sub(rb"/\*.*?\*/", b"", line) if not comment else line
            if comment and b"*/" in line:
                comment = False
                text = line.split(b"*/", 1)[1]
            if not comment and b"/*" in text:
                comment = b"*/" not in text.split(b"/*", 1)[1]
            if zone == "client script" and REGEX.search(text):
                regex = True
        rules.append(here)
    return rules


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


def measure(path, cli, unit, extra, as_stripped):
    data = open(path, "rb").read()
    lines = split_lines(data)
    if not indented_by_author(lines):
        return None
    stripped = b"\n".join(line.lstrip(b" \t") for line in lines) + b"\n"
    author = {index: direction for index, direction, _ in directions(lines)}
    zones = zones_of(lines)
    placed = rules_of(lines, zones)
    outcome = {}
    for name, rules in MODES:
        for html in (False, True):
            options = rules + ["--html" if html else "--no-html", "--unit", unit]
            # The structured rules change margins alone, and no margin but where the author's
            # margins show a convention, as they do on the author's page.
            given = stripped
            if name == "structured":
                options += extra
                given = stripped if as_stripped else data
            ours = beautify(cli, given, options)
            if len(ours) != len(lines):
                raise RuntimeError(f"{path}: line count changed under {options}")
            # Counts per zone; None holds every pair.
            counts = collections.defaultdict(lambda: [0, 0])
            misses = []
            for index, direction, before in directions(ours):
                theirs = author[index]
                if theirs == 0 and direction == 0:
                    continue
                zone = zones[index] if zones[index] == zones[before] else "mixed"
                for key in (None, zone, *(("rule", rule) for rule in placed[index])):
                    counts[key][1] += 1
                    counts[key][0] += theirs == direction
                if theirs != direction:
                    misses.append((index, theirs, direction, zone))
            outcome[(name, html)] = (counts, misses)
    return path, lines, outcome


def score(pair):
    agree, counted = pair
    return f"{agree / counted if counted else 0:.3f}"


def print_table(title, keys, label, totals):
    """One row per key: agreement of each mode with and without --html, and the pairs."""
    print(f"\n{title}")
    print(f"  {'':36}{'--no-html':>22}{'--html':>22}{'pairs (structured --html)':>28}")
    print(f"  {'':36}" + f"{'classic':>11}{'structured':>11}" * 2)
    for key in keys:
        row = f"  {label(key):36}"
        for html in (False, True):
            for name, _ in MODES:
                row += f"{score(totals[(name, html)][key]):>11}"
        row += f"{totals[('structured', True)][key][1]:>28}"
        print(row)


def project_of(relative, depth):
    parts = relative.split(os.sep)
    return os.sep.join(parts[:min(depth, len(parts) - 1)]) or "."


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("folder")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--cli", default=os.path.join(here, "..", "build", "default", "cli",
                                                      "quillmark-cli"))
    parser.add_argument("--show", type=int, default=0)
    parser.add_argument("--zone", choices=ZONES + ("mixed",),
                        help="--show only the disagreements of pairs in this zone")
    parser.add_argument("--worst", type=int, default=0,
                        help="print the N pages that agree least under structured --html")
    parser.add_argument("--unit", default="space2")
    parser.add_argument("--depth", type=int, default=2,
                        help="a project is the folder this many levels below FOLDER")
    parser.add_argument("--options", default="",
                        help="more options for every structured run, separated by blanks")
    parser.add_argument("--stripped", action="store_true",
                        help="give the structured rules the page without its margins too, so "
                             "that no convention is taken from them")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    extra = args.options.split()

    paths = []
    for root, _, files in os.walk(args.folder):
        for name in files:
            if name.lower().endswith(EXTENSIONS):
                paths.append(os.path.join(root, name))
    paths.sort()

    # totals[(mode, html)][key]: [agree, counted]; key None is everything, ("zone", Z) a
    # zone, ("project", P) a project.
    totals = collections.defaultdict(lambda: collections.defaultdict(lambda: [0, 0]))
    misses = collections.Counter()
    examples = {}
    pages = 0
    projects = set()
    per_page = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for result in pool.map(lambda path: measure(path, args.cli, args.unit, extra, args.stripped), paths):
            if result is None:
                continue
            pages += 1
            path, lines, outcome = result
            relative = os.path.relpath(path, args.folder)
            project = project_of(relative, args.depth)
            projects.add(project)
            for setting, (counts, _) in outcome.items():
                for zone, (agree, counted) in counts.items():
                    key = None if zone is None else zone if isinstance(zone, tuple) else ("zone", zone)
                    totals[setting][key][0] += agree
                    totals[setting][key][1] += counted
                    if zone is None:
                        totals[setting][("project", project)][0] += agree
                        totals[setting][("project", project)][1] += counted
            counts, missed = outcome[("structured", True)]
            agree, counted = counts[None]
            per_page.append((agree - counted, agree, counted, relative))
            for index, theirs, ours, zone in missed:
                if args.zone and zone != args.zone:
                    continue
                key = (key_of(lines[index]), theirs, ours)
                misses[key] += 1
                examples.setdefault(key, f"{relative}:{index + 1}")

    print(f"{pages} pages indented by their authors, of {len(paths)} .asp .inc .vbs files")
    print(f"{'':12}{'classic':>12}{'structured':>12}   pairs where either changes")
    for html in (False, True):
        row = f"{'--html' if html else '--no-html':12}"
        for name, _ in MODES:
            row += f"{score(totals[(name, html)][None]):>12}"
        row += f"   {totals[('classic', html)][None][1]} / {totals[('structured', html)][None][1]}"
        print(row)
    print_table("by zone (both lines of a pair in it):", [("zone", z) for z in ZONES + ("mixed",)],
                lambda key: key[1], totals)
    print_table("by rule (the second line of a pair placed by it):",
                [("rule", r) for r in RULES], lambda key: key[1], totals)
    print_table("by project:", [("project", p) for p in sorted(projects)], lambda key: key[1],
                totals)
    if args.worst:
        print(f"\npages with the most disagreements, structured --html:")
        for _, agree, counted, name in sorted(per_page)[:args.worst]:
            print(f"  {counted - agree:5} of {counted:5}  {name}")
    if args.show:
        arrow = {-1: "down", 0: "same", 1: "up"}
        where = f", {args.zone}" if args.zone else ""
        print(f"\nmost frequent disagreements, structured --html{where} (author vs ours):")
        for (key, theirs, ours), count in misses.most_common(args.show):
            print(f"  {count:5}  {key!r:24} {arrow[theirs]:>4} vs {arrow[ours]:<4}"
                  f"  e.g. {examples[(key, theirs, ours)]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
