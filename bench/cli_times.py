#!/usr/bin/env python3
"""Times programs on page files: each command of a set once per round, the rounds one after
another, so that every command meets the same load. Prints one JSON object: per file and
command, every round's wall time in seconds, their minimum and median, the peak resident
memory in bytes, and whether a round ran past the time limit (then it was stopped and no
further round of it ran). The peak comes from one more run under GNU time, whose child
starts afresh: a program started from here directly would count this process's memory as
its own.

    cli_times.py ROUNDS TIMEOUT FILE... -- NAME=COMMAND...

A COMMAND is a program and its arguments separated by blanks; the file is its standard
input (/dev/null for a command that names its own files) and its standard output goes
nowhere. TIMEOUT is in seconds."""
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# The banner moment of every test and benchmark (tests/fixed_moment.h).
FIXED_EPOCH = "1798000000"


def run_once(command, path, timeout):
    """(seconds, timed out) of one run."""
    with open(path, "rb") as source:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=source, stdout=subprocess.DEVNULL,
                                 env=dict(os.environ, SOURCE_DATE_EPOCH=FIXED_EPOCH))
        stopped = threading.Event()

        def stop():
            stopped.set()
            child.send_signal(signal.SIGKILL)

        timer = threading.Timer(timeout, stop)
        timer.start()
        _, status, _ = os.wait4(child.pid, 0)
        took = time.perf_counter() - start
        timer.cancel()
        child.returncode = status  # reaped here, not by Popen
    if stopped.is_set():
        return took, True
    if status != 0:
        sys.exit(f"{' '.join(command)} < {path} failed: status {status}")
    return took, False


def peak_of(command, path):
    """The peak resident memory in bytes of one run, as GNU time measures it."""
    with tempfile.NamedTemporaryFile("r") as report, open(path, "rb") as source:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command], stdin=source,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, SOURCE_DATE_EPOCH=FIXED_EPOCH),
                       check=True)
        return int(report.read().split()[-1]) * 1024


def main():
    rounds = int(sys.argv[1])
    timeout = float(sys.argv[2])
    split = sys.argv.index("--")
    files = sys.argv[3:split]
    commands = dict(item.split("=", 1) for item in sys.argv[split + 1:])
    figures = {}
    for path in files:
        runs = {name: {"times": [], "peak": 0, "timed_out": False} for name in commands}
        for _ in range(rounds):
            for name, command in commands.items():
                figure = runs[name]
                if figure["timed_out"]:
                    continue
                took, timed_out = run_once(command.split(), path, timeout)
                if timed_out:
                    figure["timed_out"] = True
                else:
                    figure["times"].append(took)
        for name, figure in runs.items():
            if not figure["timed_out"]:
                figure["peak"] = peak_of(commands[name].split(), path)
            times = figure["times"]
            figure["min"] = min(times) if times else None
            figure["median"] = statistics.median(times) if times else None
        figures[path] = runs
    json.dump(figures, sys.stdout)


if __name__ == "__main__":
    main()
