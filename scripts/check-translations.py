#!/usr/bin/env python3
"""Fails when a string that goes through translation has no finished Chinese text.

lupdate runs over the sources into a copy of the catalogue, so strings the
catalogue does not know yet show up as unfinished as well."""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def main():
    lupdate, top = sys.argv[1], sys.argv[2]
    dirs = [os.path.join(top, d) for d in
            ("app", "views", "inspect", "config", "update", "services",
             "diagnostics", "analysis", "forms", "protocol")
            if os.path.isdir(os.path.join(top, d))]
    with tempfile.TemporaryDirectory() as tmp:
        ts = os.path.join(tmp, "zh.ts")
        shutil.copy(os.path.join(top, "resources", "zh.ts"), ts)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-extensions",
                        "cpp,h,ui", *dirs, "-ts", ts], check=True)
        root = ET.parse(ts).getroot()
    missing = []
    total = 0
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            tr = message.find("translation")
            kind = tr.get("type") if tr is not None else "unfinished"
            if kind in ("vanished", "obsolete"):
                continue
            total += 1
            texts = [tr.text] if tr is not None and len(tr) == 0 else \
                [n.text for n in tr.iter("numerusform")] if tr is not None else []
            if kind == "unfinished" or not all(t and t.strip() for t in texts):
                missing.append(f"{name}: {message.findtext('source')!r}")
    for line in missing:
        print("untranslated:", line)
    print(f"{total - len(missing)} passed, {len(missing)} failed")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
