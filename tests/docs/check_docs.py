#!/usr/bin/env python3
"""README.md stays a front door, and every link of README.md and docs/ leads somewhere.

Checks, for README.md and every docs/*.md: each link and picture names a file
or folder of the project that exists, and each #anchor a heading of its target
(as the project's forge makes anchors of headings); README.md is under 250
lines. Links to other sites are not followed (no network is assumed).

    check_docs.py PROJECT_DIR
"""
import pathlib
import re
import sys

README_MAX_LINES = 250
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")


def prose_lines(text):
    """The lines outside code blocks (fenced, or indented by four spaces after a blank line), without inline code."""
    fenced = False
    after_blank = True
    in_code = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            continue
        in_code = line.startswith("    ") and (after_blank or in_code)
        after_blank = not line.strip()
        if in_code:
            continue
        yield number, re.sub(r"`[^`]*`", "", line)


def anchors(path):
    """The anchors of a Markdown file's headings: lower case, punctuation dropped, spaces as hyphens."""
    seen = {}
    result = set()
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        match = re.match(r"#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        title = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", match.group(1))
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        result.add(slug if count == 0 else f"{slug}-{count}")
    # Explicit anchors: <a id="..."></a>
    result.update(re.findall(r"<a\s+(?:id|name)=\"([^\"]+)\"", path.read_text(encoding="utf-8")))
    return result


def main():
    top = pathlib.Path(sys.argv[1]).resolve()
    readme = top / "README.md"
    files = [readme] + sorted((top / "docs").glob("*.md"))
    problems = []
    lines = readme.read_text(encoding="utf-8").count("\n")
    if lines >= README_MAX_LINES:
        problems.append(f"README.md has {lines} lines; it is the front door: keep it under {README_MAX_LINES}")
    for source in files:
        for number, line in prose_lines(source.read_text(encoding="utf-8")):
            for target in LINK.findall(line):
                where = f"{source.relative_to(top)}:{number}: {target}"
                if re.match(r"^[a-z]+:", target):
                    continue
                path_part, _, anchor = target.partition("#")
                destination = (source.parent / path_part).resolve() if path_part else source
                if not destination.exists():
                    problems.append(f"{where}: no such file")
                    continue
                try:
                    destination.relative_to(top)
                except ValueError:
                    problems.append(f"{where}: outside the project")
                    continue
                if anchor:
                    if destination.suffix != ".md":
                        problems.append(f"{where}: an anchor into a file that is not Markdown")
                    elif anchor not in anchors(destination):
                        problems.append(f"{where}: {destination.relative_to(top)} has no heading #{anchor}")
    for problem in problems:
        print(problem)
    print(f"{len(files)} files checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
