#!/usr/bin/env python3
"""Times programs on page files: each command of a set once per round, the rounds one after
another, so that every command meets the same load. Prints one JSON object: per file and
command, every round's wall time in seconds, their minimum and median, the peak resident
memory in bytes, and whether a round ran past the time limit (then it was stopped and no
further round of it ran). The peak comes from one more run under GNU time, whose child
starts afresh: a program started from here directly would count this process's memory as
its own.

    cli_times.py ROUNDS TIMEOUT FILE... -- NAME[/STATUS...]=COMMAND...

A COMMAND is a program and its arguments separated by blanks; the file is its standard
input (/dev/null for a command that names its own files) and its standard output goes
nowhere. A run fails when it exits with another status than 0 or one of the STATUS given
after its NAME (as --check, --list-different and --diff exit with 1 when a page would
change). A word @LIST of a COMMAND stands for the lines of the file LIST, each one word (a
list of files too long for one argument). TIMEOUT is in seconds."""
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


def words_of(command):
    """The words of a command, each @LIST replaced by the lines of LIST."""
    words = []
    for word in command.split():
        if word.startswith("@"):
            with open(word[1:], encoding="utf-8") as listed:
                words.extend(line.rstrip("\n") for line in listed)
        else:
            words.append(word)
    return words


def run_once(command, path, timeout, statuses):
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
    code = os.waitstatus_to_exitcode(status)
    if code not in statuses:
        sys.exit(f"{' '.join(command)} < {path} failed: status {code}")
    return took, False


def peak_of(command, path, statuses):
    """The peak resident memory in bytes of one run, as GNU time measures it."""
    with tempfile.NamedTemporaryFile("r") as report, open(path, "rb") as source:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, *command],
                              stdin=source, stdout=subprocess.DEVNULL,
                              env=dict(os.environ, SOURCE_DATE_EPOCH=FIXED_EPOCH))
        if done.returncode not in statuses:
            sys.exit(f"{' '.join(command)} < {path} failed: status {done.returncode}")
        return int(report.read().split()[-1]) * 1024


def main():
    rounds = int(sys.argv[1])
    timeout = float(sys.argv[2])
    split = sys.argv.index("--")
    files = sys.argv[3:split]
    commands = {}
    statuses = {}
    for item in sys.argv[split + 1:]:
        named, command = item.split("=", 1)
        name, *allowed = named.split("/")
        commands[name] = command
        statuses[name] = {0, *map(int, allowed)}
    figures = {}
    for path in files:
        runs = {name: {"times": [], "peak": 0, "timed_out": False} for name in commands}
        for _ in range(rounds):
            for name, command in commands.items():
                figure = runs[name]
                if figure["timed_out"]:
                    continue
                took, timed_out = run_once(words_of(command), path, timeout, statuses[name])
                if timed_out:
                    figure["timed_out"] = True
                else:
                    figure["times"].append(took)
        for name, figure in runs.items():
            if not figure["timed_out"]:
                figure["peak"] = peak_of(words_of(commands[name]), path, statuses[name])
            times = figure["times"]
            figure["min"] = min(times) if times else None
            figure["median"] = statistics.median(times) if times else None
        figures[path] = runs
    json.dump(figures, sys.stdout)


if __name__ == "__main__":
    main()
