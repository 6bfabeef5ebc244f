#!/usr/bin/env python3
"""Gathers every text a player sees and checks that each has its translation.

The texts are written in the game's source language, Chinese or English, in the scenes and pieces
(Text components and the text fields of the tasks, hints, levels and popups) and in code (the
SH_TEXT("...") marks under src/). A Chinese text needs its English in assets/locale/en.po, an
English one its Chinese in assets/locale/zh.po. A text that already holds both languages (the
consent popup speaks both) and one with no words at all ("0 %", "★") is shown as written.

    scripts/texts.py [--pot FILE] [--check]

`--pot` writes the template of every source text; `--check` fails, naming them, when a text has
no translation or a catalogue keeps one for a text the game no longer shows.
"""

import argparse
import glob
import json
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXT_FIELDS = {"text", "taskDefination", "taskHint", "HintTextForEachTask", "descritions",
               "LevelStartMessage", "rewardString"}
CHINESE = re.compile(r"[\u3400-\u9fff]")
LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
MARK = re.compile(r'SH_TEXT\(\s*"((?:[^"\\]|\\.)*)"\s*\)')


def wants_translation(text):
    chinese, latin = bool(CHINESE.search(text)), bool(LATIN_WORD.search(text))
    return chinese != latin


def catalogue_for(text):
    return "en" if CHINESE.search(text) else "zh"


def scene_texts():
    found = {}

    def walk(node, where):
        if isinstance(node, dict):
            name = node.get("name")
            here = f"{where}/{name}" if isinstance(name, str) else where
            for key, value in node.items():
                values = value if isinstance(value, list) else [value]
                if key in TEXT_FIELDS:
                    for v in values:
                        if isinstance(v, str) and v.strip():
                            found.setdefault(v, here)
                walk(value, here)
        elif isinstance(node, list):
            for item in node:
                walk(item, where)

    files = sorted(glob.glob(os.path.join(ROOT, "assets", "scenes", "*.json")) +
                   glob.glob(os.path.join(ROOT, "assets", "pieces", "*.json")))
    for path in files:
        with open(path, encoding="utf-8") as f:
            walk(json.load(f), os.path.relpath(path, ROOT))
    return found


def code_texts():
    found = {}
    for path in sorted(glob.glob(os.path.join(ROOT, "src", "**", "*.cpp"), recursive=True)):
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                for m in MARK.finditer(line):
                    text = m.group(1).encode().decode("unicode_escape").encode(
                        "latin-1").decode("utf-8").strip()
                    found.setdefault(text, f"{os.path.relpath(path, ROOT)}:{number}")
    return found


def read_po(path):
    """msgid -> msgstr of a .po file (only the plain single-form entries we write)."""
    entries, key, field = {}, None, None
    parts = {"msgid": "", "msgstr": ""}

    def close():
        if field is not None and parts["msgid"]:
            entries[parts["msgid"]] = parts["msgstr"]

    def unquote(s):
        return json.loads(s)

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("msgid "):
                close()
                parts = {"msgid": unquote(line[6:]), "msgstr": ""}
                field = "msgid"
            elif line.startswith("msgstr "):
                field = "msgstr"
                parts["msgstr"] = unquote(line[7:])
            elif line.startswith('"') and field:
                parts[field] += unquote(line)
    close()
    return entries


def po_quote(text):
    return json.dumps(text, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pot", help="write the template of every source text here")
    parser.add_argument("--check", action="store_true",
                        help="fail when a text has no translation or a translation no text")
    args = parser.parse_args()

    texts = scene_texts()
    for text, where in code_texts().items():
        texts.setdefault(text, where)
    wanted = {t: w for t, w in texts.items() if wants_translation(t)}

    if args.pot:
        with open(args.pot, "w", encoding="utf-8") as f:
            f.write('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n')
            for text in sorted(wanted):
                f.write(f"#: {wanted[text]}\nmsgid {po_quote(text)}\nmsgstr \"\"\n\n")

    faults = []
    for lang in ("en", "zh"):
        path = os.path.join(ROOT, "assets", "locale", f"{lang}.po")
        entries = read_po(path) if os.path.exists(path) else {}
        for text in sorted(t for t in wanted if catalogue_for(t) == lang):
            if not entries.get(text):
                faults.append(f"{lang}.po: no translation of {po_quote(text)} ({wanted[text]})")
        for text in sorted(set(entries) - set(wanted)):
            faults.append(f"{lang}.po: {po_quote(text)} is not a text the game shows")
    if args.check or not args.pot:
        for fault in faults:
            print(fault)
        if faults:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
