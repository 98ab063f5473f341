#!/usr/bin/env python3
"""Times programs on page files: each command of a set once per round, the rounds one after
another, so that every command meets the same load; the best round of each counts. Prints
one JSON object: per file and command, the best wall time in seconds and the peak resident
memory in bytes.

    cli_times.py ROUNDS FILE... -- NAME=COMMAND... 

A COMMAND is a program and its arguments separated by blanks; the file is its standard
input and its standard output goes nowhere."""
import json
import os
import subprocess
import sys
import time


def run_once(command, path):
    with open(path, "rb") as source:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=source, stdout=subprocess.DEVNULL,
                                 env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
        _, status, usage = os.wait4(child.pid, 0)
        took = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(command)} < {path} failed: status {status}")
    return took, usage.ru_maxrss * 1024


def main():
    rounds = int(sys.argv[1])
    split = sys.argv.index("--")
    files = sys.argv[2:split]
    commands = dict(item.split("=", 1) for item in sys.argv[split + 1:])
    figures = {}
    for path in files:
        best = {name: (float("inf"), 0) for name in commands}
        for _ in range(rounds):
            for name, command in commands.items():
                took, peak = run_once(command.split(), path)
                seconds = min(best[name][0], took)
                best[name] = (seconds, max(best[name][1], peak))
        figures[path] = {name: {"seconds": s, "peak": p} for name, (s, p) in best.items()}
    json.dump(figures, sys.stdout)


if __name__ == "__main__":
    main()
