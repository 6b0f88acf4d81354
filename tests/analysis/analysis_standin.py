#!/usr/bin/env python3
"""Stands in for the user's analysis program in the analysis view's tests.

Records its arguments (one per line) in the file named by GNA_STANDIN_ARGS,
writes two result files into the "-o" folder, prints on standard output
and standard error, then acts by GNA_STANDIN_MODE: "exit N" (default
"exit 0"), "crash" (killed by SIGSEGV) or "hang" (runs until killed).
"""
import os
import signal
import sys
import time

args = sys.argv[1:]
record = os.environ.get("GNA_STANDIN_ARGS")
if record:
    with open(record, "w", encoding="utf-8") as f:
        f.write("".join(a + "\n" for a in args))

if "-o" in args:
    out = args[args.index("-o") + 1]
    header = "date_time,G01-cn0,G01-el,G02-cn0,G02-el\n"
    for name in ("result1.csv", "result2.csv"):
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(header)
            for i in range(10):
                f.write("230415120000.%d,%d,%d,%d,%d\n" % (i, 40 + i, 30, 35 - i, 60))

inputs = list(args)
for option in ("-o", "-s"):
    if option in inputs:
        at = inputs.index(option)
        del inputs[at:at + 2]
sys.stdout.write("analysing %d files\n" % len(inputs))
sys.stdout.flush()
sys.stderr.write("warning: stand-in\n")
sys.stderr.flush()

mode = os.environ.get("GNA_STANDIN_MODE", "exit 0").split()
if mode[0] == "crash":
    os.kill(os.getpid(), signal.SIGSEGV)
elif mode[0] == "hang":
    while True:
        time.sleep(1)
sys.exit(int(mode[1]) if len(mode) > 1 else 0)
