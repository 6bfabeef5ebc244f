"""What every asset generator here does with its output: writes the files whose bytes changed
(and only those, so a re-run touches nothing), or with `--check` writes nothing and fails when a
committed file is missing or differs, which is how the test suite keeps them up to date."""

import argparse
import os
import sys


def parser(doc):
    """The generators' common command line: the module's docstring as help, and `--check`."""
    p = argparse.ArgumentParser(description=doc,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--check", action="store_true",
                   help="write nothing; exit 1 when a file is missing or differs from what "
                        "would be written")
    return p


def shown(path):
    """The path as a reader would type it: from here when it lies below, else as given."""
    rel = os.path.relpath(path)
    return os.path.abspath(path) if rel.startswith("..") else rel


def emit(outputs, check, script):
    """Writes (or with `check` compares) each path -> bytes of `outputs`; the exit status."""
    stale = []
    for path, data in outputs.items():
        current = None
        if os.path.exists(path):
            with open(path, "rb") as f:
                current = f.read()
        if current == data:
            continue
        if check:
            stale.append(shown(path))
            continue
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print(f"{script}: wrote {shown(path)}")
    if stale:
        print(f"{script}: out of date (run scripts/{script} and commit the result): "
              + ", ".join(stale), file=sys.stderr)
        return 1
    return 0
