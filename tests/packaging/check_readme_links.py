#!/usr/bin/env python3
"""Checks the README.md an archive carries, unpacked in FOLDER: every link goes to a heading of
the page, to a file beside it in the archive, to a file of the source tree on the project's
page at this version (BASE_URL/PATH, PATH present in SOURCE_DIR) or to a page outside the
project's tree, and the page is the source's README.md with those links alone made absolute.
    check_readme_links.py FOLDER SOURCE_DIR BASE_URL
"""
import pathlib
import re
import sys

LINK = re.compile(r"\]\(([^)\s]*)\)|^\[[^\]]+\]:\s+(\S+)", re.MULTILINE)


def heading_anchors(text):
    """The anchors a Markdown renderer gives the page's headings: lower case, punctuation
    dropped, spaces as hyphens."""
    anchors = set()
    for heading in re.findall(r"^#+\s+(.*)$", text, re.MULTILINE):
        anchors.add(re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-"))
    return anchors


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_readme_links.py FOLDER SOURCE_DIR BASE_URL")
    folder, source_dir, base = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    text = (folder / "README.md").read_text(encoding="utf-8")
    anchors = heading_anchors(text)
    broken = []
    links = [a or b for a, b in LINK.findall(text)]
    for link in links:
        target, _, anchor = link.partition("#")
        if target == "":
            ok = anchor in anchors
        elif target.startswith(base + "/"):
            ok = (source_dir / target[len(base) + 1:]).exists()
        elif "://" in target:
            # Any page but the project's tree at another version.
            ok = not re.match(re.escape(base.split("/blob/")[0]) + r"/(blob|tree)/", target)
        else:
            ok = (folder / target).is_file()
        if not ok:
            broken.append(link)
    if broken:
        print(f"FAIL: {folder}/README.md: {len(broken)} of its {len(links)} links lead nowhere"
              " in the archive or on the project's page:")
        for link in broken:
            print(f"  {link}")
        return 1
    source = (source_dir / "README.md").read_text(encoding="utf-8")
    if text.replace(base + "/", "") != source:
        print(f"FAIL: {folder}/README.md is not the source's README.md with its links made absolute")
        return 1
    print(f"PASS: {folder}/README.md: its {len(links)} links lead to its headings, the archive's"
          " files or this version's files on the project's page")
    return 0


if __name__ == "__main__":
    sys.exit(main())
