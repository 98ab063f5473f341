#!/usr/bin/env python3
"""Builds a page file of about SIZE bytes from a folder of real pages, for timing the
command line on code nobody here wrote.

    real_pages.py FOLDER QUILLMARK_CLI SIZE OUT [SIZE OUT]...

Only pages whose classic levels end where they began are taken, so that a copy of a page
after another comes out with the margins of the first: a page passes when its result twice
over is twice as long as its result once. Pages with a NUL byte are left out, a byte-order
mark is taken off and a missing last line break added. The pages are repeated in name order
until SIZE is reached, for each SIZE and OUT given."""
import os
import subprocess
import sys

SUFFIXES = (".asp", ".asa", ".inc", ".htm", ".html", ".vbs")


def result_size(cli, data):
    run = subprocess.run([cli, "--no-banner", "--jobs", "1"], input=data, capture_output=True)
    return len(run.stdout) if run.returncode == 0 else -1


def main():
    folder, cli = sys.argv[1], sys.argv[2]
    targets = [(int(size), out) for size, out in zip(sys.argv[3::2], sys.argv[4::2])]
    names = []
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        names += [os.path.join(base, name) for name in sorted(files)
                  if name.lower().endswith(SUFFIXES)]
    pages = []
    for name in names:
        with open(name, "rb") as source:
            data = source.read()
        if data.startswith(b"\xef\xbb\xbf"):
            data = data[3:]
        if not data or b"\0" in data:
            continue
        if not data.endswith((b"\n", b"\r")):
            data += b"\r\n"
        once = result_size(cli, data)
        if once > 0 and result_size(cli, data * 2) == 2 * once:
            pages.append(data)
    if not pages:
        sys.exit(f"no page of {folder} keeps its levels")
    for size, out in targets:
        written = 0
        with open(out, "wb") as sink:
            while written < size:
                for data in pages:
                    sink.write(data)
                    written += len(data)
                    if written >= size:
                        break
        print(f"{len(pages)} of {len(names)} pages of {folder}, {written} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
