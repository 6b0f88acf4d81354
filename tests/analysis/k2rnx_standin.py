#!/usr/bin/env python3
"""Stands in for the RINEX converter in the dialog's tests.

It appends its arguments as one JSON line to the file after "-o", says so on
standard output, then does what the input file (the last argument) asks:
"exit N TEXT" prints TEXT on standard error and exits with N, "crash" kills
itself, "segv TEXT" prints TEXT on standard error and dies of a segmentation
fault, "wait" runs until it is killed, "talk" prints a step, waits for the
input's name with ".go" added to exist, then prints another and exits with 0."""
import json
import os
import signal
import sys
import time

args = sys.argv[1:]
with open(args[args.index("-o") + 1], "a", encoding="utf-8") as out:
    out.write(json.dumps(args) + "\n")
print("stand-in started", flush=True)
with open(args[-1], encoding="utf-8") as f:
    words = f.read().split(maxsplit=2)
if words[0] == "crash":
    os.kill(os.getpid(), signal.SIGKILL)
if words[0] == "segv":
    if len(words) > 1:
        print(" ".join(words[1:]), file=sys.stderr, flush=True)
    os.kill(os.getpid(), signal.SIGSEGV)
if words[0] == "talk":
    print("step 1: reading", flush=True)
    while not os.path.exists(args[-1] + ".go"):
        time.sleep(0.02)
    print("step 2: written", flush=True)
    sys.exit(0)
if words[0] == "wait":
    while True:
        time.sleep(1)
if len(words) > 2:
    print(words[2], file=sys.stderr, flush=True)
sys.exit(int(words[1]))
