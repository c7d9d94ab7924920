#!/usr/bin/env python3
"""Every relative link of the README and of the pages under docs/ names a file of the tree, and
every #fragment a heading of the page it points to, as GitHub makes anchors of headings."""
import pathlib
import re
import sys
import unicodedata

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
link = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
heading = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchor(title):
    # GitHub's rule: lower case, drop what is neither a letter, a digit, a space, - nor _, and
    # make each space a hyphen.
    title = re.sub(r"`|\*\*|__", "", title.strip().lower())
    kept = "".join(c for c in title
                   if c in " -_" or unicodedata.category(c)[0] in "LN")
    return kept.replace(" ", "-")


def anchors(page):
    found, counts, fenced = set(), {}, False
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            fenced = not fenced
        match = None if fenced else heading.match(line)
        if match:
            name = anchor(match.group(1))
            found.add(name if name not in counts else f"{name}-{counts[name]}")
            counts[name] = counts.get(name, 0) + 1
    return found


failures = 0
pages = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
for page in pages:
    text = re.sub(r"```.*?```", "", page.read_text(encoding="utf-8"), flags=re.S)
    for target in link.findall(text):
        if re.match(r"[a-z]+:", target):
            continue  # a web address, which this test does not fetch
        path, _, fragment = target.partition("#")
        linked = (page.parent / path).resolve() if path else page
        problem = None
        if not linked.exists():
            problem = "no such file"
        elif fragment and linked.suffix == ".md" and fragment not in anchors(linked):
            problem = "no such heading"
        if problem:
            print(f"FAIL: {page.relative_to(root)}: {target}: {problem}")
            failures += 1
print(f"{len(pages)} pages checked, {failures} broken links")
sys.exit(1 if failures else 0)
