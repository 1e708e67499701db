#!/usr/bin/env python3
"""debian/copyright gives each test fixture the licence that tests/data/MANIFEST.tsv lists for it.

A fixture that no stanza of its own names would fall under "Files: *", the project's licence,
which is not the licence its authors gave it. The last stanza that matches a path holds, as in
the copyright format; its "*" matches across folders.
"""
import csv
import fnmatch
import sys
from pathlib import Path

# The manifest's licence names as the copyright format spells them.
SHORT_NAMES = {
    "Apache-2.0": "Apache-2.0",
    "CC-BY-SA-4.0": "CC-BY-SA-4.0",
    "GPL-2.0": "GPL-2",
    "GPL-2.0-or-later": "GPL-2+",
    "GPL-3.0-or-later": "GPL-3+",
    "ISC": "ISC",
    "MIT": "Expat",
    "MIT OR Apache-2.0": "Expat or Apache-2.0",
    "MIT-CMU": "MIT-CMU",
    "MPL-2.0": "MPL-2.0",
    "PSF-2.0": "PSF-2",
    "Public domain": "public-domain",
}


def paragraphs(text):
    """Each paragraph's fields: a field's first line, and for Files its continuation lines too;
    "License text" says whether the licence's text follows its name."""
    for paragraph in text.split("\n\n"):
        fields, key = {}, None
        for line in paragraph.splitlines():
            if line.startswith((" ", "\t")):
                if key == "Files":
                    fields[key] += " " + line.strip()
                elif key == "License":
                    fields["License text"] = True
            elif ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        yield fields


def main(source):
    copyright_text = (source / "debian/copyright").read_text(encoding="utf-8")
    files = [(p["Files"].split(), p.get("License", "")) for p in paragraphs(copyright_text) if "Files" in p]
    # A licence is given in full either in a paragraph of its own or in the Files stanza itself.
    standalone = {p["License"] for p in paragraphs(copyright_text) if "License text" in p}
    failures = []
    for _, licence in files:
        for name in licence.split(" or "):
            if name not in standalone:
                failures.append(f"no License paragraph for {name}")
    with open(source / "tests/data/MANIFEST.tsv", encoding="utf-8", newline="") as manifest:
        for row in csv.DictReader(manifest, delimiter="\t"):
            path = "tests/data/" + row["file"]
            given = None
            for patterns, licence in files:
                if any(fnmatch.fnmatchcase(path, pattern) for pattern in patterns):
                    given = licence
            wanted = SHORT_NAMES.get(row["licence"])
            if wanted is None:
                failures.append(f"{path}: licence {row['licence']!r} has no short name here")
            elif given != wanted:
                failures.append(f"{path}: debian/copyright gives {given}, the manifest {wanted}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("copyright: fine")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(Path(sys.argv[1])))
