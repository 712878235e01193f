#!/usr/bin/env python3
"""Every relative link of the Markdown pages git tracks (outside git: every page) leads to a file that exists, and a
link's #anchor to a heading of that page (as GitHub makes anchors from headings).
    check_links.py SOURCE_DIR"""
import os
import re
import subprocess
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")


def anchors(path):
    found = set()
    in_code = False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            in_code = not in_code
        if in_code or not line.startswith("#"):
            continue
        title = line.lstrip("#").strip().lower()
        found.add(re.sub(r"[^\w\- ]", "", title).replace(" ", "-"))
    return found


def main():
    source = sys.argv[1]
    listed = subprocess.run(["git", "-C", source, "ls-files", "*.md"], capture_output=True,
                            text=True)
    pages = listed.stdout.split()
    if listed.returncode != 0:  # not a git checkout: every page but the build folders'
        pages = [os.path.relpath(os.path.join(folder, name), source)
                 for folder, folders, names in os.walk(source)
                 for name in names if name.endswith(".md")
                 if not os.path.relpath(folder, source).startswith("build")]
    failed = checked = 0
    for page in pages:
        text = open(os.path.join(source, page), encoding="utf-8").read()
        text = re.sub(r"`[^`\n]*`", "", text)  # code spans hold no links
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target):
                continue  # http:, mailto:: not followed here
            path, _, anchor = target.partition("#")
            full = os.path.normpath(os.path.join(source, os.path.dirname(page), path)) if path \
                else os.path.join(source, page)
            checked += 1
            if not os.path.exists(full):
                print(f"FAIL: {page}: {target}: no such file")
                failed = 1
            elif anchor and (not full.endswith(".md") or anchor not in anchors(full)):
                print(f"FAIL: {page}: {target}: no heading #{anchor} there")
                failed = 1
    if not failed:
        print(f"PASS: {checked} relative links in {len(pages)} Markdown pages lead somewhere")
    return failed


sys.exit(main())
