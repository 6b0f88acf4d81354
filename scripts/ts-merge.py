#!/usr/bin/env python3
"""git merge driver for the Qt Linguist catalogue: the union of both sides.

Branches that add strings to different views each add messages to the one
catalogue; a line-based merge conflicts on every such pair. Messages one side
removed stay removed.
Usage (a merge driver in .git/config): ts-merge.py BASE OURS THEIRS, result
written to OURS."""
import sys
import xml.etree.ElementTree as ET


def load(path):
    root = ET.parse(path).getroot()
    contexts = {}
    for ctx in root.findall("context"):
        name = ctx.findtext("name")
        msgs = contexts.setdefault(name, {})
        for m in ctx.findall("message"):
            key = (m.findtext("source"), m.findtext("comment"))
            msgs[key] = m
    return root, contexts


def finished(m):
    tr = m.find("translation")
    return tr is not None and tr.get("type") not in ("unfinished", "vanished", "obsolete")


def main():
    base, ours, theirs = sys.argv[1:4]
    root, mine = load(ours)
    _, other = load(theirs)
    try:
        _, old = load(base)
    except (ET.ParseError, OSError):
        old = {}
    # A message one side removed since the base stays removed.
    for name, msgs in old.items():
        for key in msgs:
            if key not in mine.get(name, {}) or key not in other.get(name, {}):
                mine.get(name, {}).pop(key, None)
                other.get(name, {}).pop(key, None)
    for name, msgs in other.items():
        target = mine.setdefault(name, {})
        for key, m in msgs.items():
            if key not in target or (finished(m) and not finished(target[key])):
                target[key] = m
    for ctx in root.findall("context"):
        root.remove(ctx)
    for name in sorted(mine):
        if not mine[name]:
            continue
        ctx = ET.SubElement(root, "context")
        ET.SubElement(ctx, "name").text = name
        for m in mine[name].values():
            ctx.append(m)
    ET.indent(root)
    with open(ours, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        f.write(ET.tostring(root, encoding="unicode"))
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
