#!/usr/bin/env python3
"""Writes src/unicode/ucd_tables.cpp from the Unicode 5.1.0 data files.

Reads UnicodeData.txt, Scripts.txt and Blocks.txt and emits, as constant data:
the character table (one row per listed code point), the range rows for the
blocks the data file gives only as First/Last pairs, the script range lists
and names, the block names and ranges, and a two-stage lookup (page index,
pages of class numbers, classes of category word and fold delta) that answers
the category and the simple lower-case fold of any code point in two loads.

The output depends only on the data files, so running this again reproduces
the committed file byte for byte.

usage: gen_unicode_tables.py [--ucd DIR] [--output FILE|-]
"""

import argparse
import os
import sys

CATEGORY_WORDS = {
    "Ll": 0x81, "Lu": 0x82, "Lt": 0x84, "Lm": 0x88, "Lo": 0x90,
    "Mn": 0x101, "Mc": 0x102, "Me": 0x104,
    "Zs": 0x201, "Zl": 0x202, "Zp": 0x204,
    "Sm": 0x401, "Sc": 0x402, "Sk": 0x404, "So": 0x408,
    "Nd": 0x801, "Nl": 0x802, "No": 0x804,
    "Pd": 0x1001, "Ps": 0x1002, "Pe": 0x1004, "Pi": 0x1008, "Pf": 0x1010,
    "Pc": 0x1020, "Po": 0x1040,
    "Cc": 0x2001, "Cf": 0x2002, "Co": 0x2004, "Cs": 0x2008, "Cn": 0x2010,
}
UNASSIGNED = 0x2010
MAX_CODE_POINT = 0x10FFFF
PAGE_SHIFT = 7  # must match UCD_PAGE_SHIFT in src/unicode/ucd.h
SCRIPT_NAME_FIELD = 24  # must match UcdScript::name
BLOCK_NAME_FIELD = 40  # must match UcdBlock::name


def data_lines(path):
    """Non-comment, non-empty lines of a data file, comments stripped."""
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                yield line


def code_range(text):
    text = text.strip()
    if ".." in text:
        lo, hi = text.split("..")
        return int(lo, 16), int(hi, 16)
    cp = int(text, 16)
    return cp, cp


def read_characters(path):
    """Character rows (cp, word, upper, lower) and range rows (lo, hi, word)."""
    rows, ranges = [], []
    first = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            fields = raw.rstrip("\n").split(";")
            if len(fields) < 15:
                continue
            cp = int(fields[0], 16)
            name, category = fields[1], fields[2]
            word = CATEGORY_WORDS[category]
            if name.endswith(", First>"):
                first = (cp, word)
                continue
            if name.endswith(", Last>"):
                assert first is not None and first[1] == word, raw
                ranges.append((first[0], cp, word))
                first = None
                continue
            upper = int(fields[12], 16) if fields[12] else 0
            lower = int(fields[13], 16) if fields[13] else 0
            if lower:
                upper = 0  # only one mapping is kept, and the fold needs the lower one
            assert word != UNASSIGNED, raw
            rows.append((cp, word, upper, lower))
    for a, b in zip(rows, rows[1:]):
        assert a[0] < b[0]
    return rows, ranges


def read_scripts(path):
    """Scripts in order of first appearance, each with its pairs in file order."""
    scripts = {}
    for line in data_lines(path):
        rng, name = line.split(";")
        scripts.setdefault(name.strip(), []).append(code_range(rng))
    return list(scripts.items())


def read_blocks(path):
    blocks = []
    for line in data_lines(path):
        rng, name = line.split(";")
        short = "".join(ch for ch in name.strip() if ch not in " -_")
        blocks.append(("In" + short,) + code_range(rng))
    return blocks


def build_lookup(rows, ranges):
    """Two-stage table: page index -> page of class numbers -> (word, delta)."""
    classes = {(UNASSIGNED, 0): 0}  # class 0: code points nobody lists
    per_cp = [0] * (MAX_CODE_POINT + 1)
    for cp, word, _upper, lower in rows:
        key = (word, lower - cp if lower else 0)
        per_cp[cp] = classes.setdefault(key, len(classes))
    for lo, hi, word in ranges:
        cls = classes.setdefault((word, 0), len(classes))
        for cp in range(lo, hi + 1):
            assert per_cp[cp] == 0
            per_cp[cp] = cls
    size = 1 << PAGE_SHIFT
    pages, page_index = {}, []
    for start in range(0, MAX_CODE_POINT + 1, size):
        page = tuple(per_cp[start:start + size])
        page_index.append(pages.setdefault(page, len(pages)))
    assert len(pages) <= 256 and len(classes) <= 256
    class_list = sorted(classes, key=classes.get)
    page_list = sorted(pages, key=pages.get)
    return class_list, page_index, page_list


def c_string(text, field):
    assert len(text) < field and all(32 < ord(ch) < 127 for ch in text)
    return '"' + text + '"'


def hexa(v):
    return "0x%X" % v if v else "0"


def wrapped(items, per_line, indent="    "):
    out = []
    for i in range(0, len(items), per_line):
        out.append(indent + ", ".join(items[i:i + per_line]) + ",")
    return out


def generate(ucd):
    rows, ranges = read_characters(os.path.join(ucd, "UnicodeData.txt"))
    scripts = read_scripts(os.path.join(ucd, "Scripts.txt"))
    blocks = read_blocks(os.path.join(ucd, "Blocks.txt"))
    classes, page_index, pages = build_lookup(rows, ranges)
    pair_count = sum(len(p) for _, p in scripts)

    out = [
        "// Generated by tools/gen_unicode_tables.py from the Unicode 5.1.0 data files",
        "// (UnicodeData.txt, Scripts.txt, Blocks.txt). Do not edit; run the generator.",
        '#include "unicode/ucd.h"',
        "",
        "namespace zun {",
        "",
        "static_assert(UCD_CHARACTER_COUNT == %d);" % len(rows),
        "static_assert(UCD_RANGE_COUNT == %d);" % len(ranges),
        "static_assert(UCD_SCRIPT_COUNT == %d);" % len(scripts),
        "static_assert(UCD_SCRIPT_PAIR_COUNT == %d);" % pair_count,
        "static_assert(UCD_BLOCK_COUNT == %d);" % len(blocks),
        "static_assert(UCD_PAGE_SHIFT == %d);" % PAGE_SHIFT,
        "",
        "// code point, category word, upper-case (only without a lower-case), lower-case",
        "const UcdCharacter ucdCharacters[UCD_CHARACTER_COUNT] = {",
    ]
    out += wrapped(["{%s, %s, %s, %s}" % tuple(hexa(v) for v in r) for r in rows], 4)
    out += ["};", "", "// low, high (inclusive), category word",
            "const UcdRange ucdRanges[UCD_RANGE_COUNT] = {"]
    out += wrapped(["{%s, %s, %s}" % tuple(hexa(v) for v in r) for r in ranges], 1)
    out += ["};", "", "// One pair per data line of each script, in file order.",
            "const int32_t ucdScriptPairs[UCD_SCRIPT_PAIR_COUNT][2] = {"]
    for name, pairs in scripts:
        out.append("    // " + name)
        out += wrapped(["{%s, %s}" % (hexa(lo), hexa(hi)) for lo, hi in pairs], 6)
    out += ["};", "", "// Names end in the closing brace they are compared with.",
            "const UcdScript ucdScripts[UCD_SCRIPT_COUNT] = {"]
    first = 0
    for name, pairs in scripts:
        out.append("    {%s, %d, %d}," % (c_string(name + "}", SCRIPT_NAME_FIELD), len(pairs), first))
        first += len(pairs)
    out += ["};", "", "const UcdBlock ucdBlocks[UCD_BLOCK_COUNT] = {"]
    out += ["    {%s, {%s, %s}}," % (c_string(n, BLOCK_NAME_FIELD), hexa(lo), hexa(hi))
            for n, lo, hi in blocks]
    out += ["};", "", "// category word, fold delta (lower-case mapping minus code point)",
            "const UcdClass ucdClasses[%d] = {" % len(classes)]
    out += wrapped(["{%s, %d}" % (hexa(w), d) for w, d in classes], 6)
    out += ["};", "", "// Page of each run of 1 << UCD_PAGE_SHIFT code points up to U+10FFFF.",
            "const u8 ucdPageIndex[UCD_PAGE_INDEX_COUNT] = {"]
    out += wrapped([str(v) for v in page_index], 24)
    out += ["};", "", "// Class number of each code point of a page.",
            "const u8 ucdPages[%d][1 << UCD_PAGE_SHIFT] = {" % len(pages)]
    for page in pages:
        out.append("    {")
        out += wrapped([str(v) for v in page], 32, "        ")
        out.append("    },")
    out += ["};", "", "}  // namespace zun", ""]
    return "\n".join(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ucd", default=os.path.join(root, "..", "shared", "ucd-5.1.0"))
    ap.add_argument("--output", default=os.path.join(root, "src", "unicode", "ucd_tables.cpp"))
    args = ap.parse_args()
    text = generate(args.ucd)
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
