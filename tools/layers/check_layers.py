#!/usr/bin/env python3
"""Checks that every #include in src/ runs down the layers, never up.

Program folders, from the top: shell, presets, takeover, texts, settings,
tables, run; under them the database interface (jet), the storage engine
(mdb) and the platform. Inside src/mdb the layer folders, from the bottom:
base, text, keys, pager, pages, table, btree, schema, and the engine's top
(database and its operations). A file may include its own layer and the
layers below it. Prints each include that runs up; exits 1 when there is one.

Usage: check_layers.py [SRC_DIR]   (default: src/ beside tools/)
"""
import pathlib
import re
import sys

# Lowest first. Folders on one rank do not include each other.
PROGRAM_RANKS = [
    ["platform"], ["mdb"], ["jet"], ["run"], ["tables"], ["settings"], ["texts"],
    ["takeover"], ["presets"], ["shell"],
]
ENGINE_LAYERS = ["base", "text", "keys", "pager", "pages", "table", "btree", "schema", "top"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rank_of(folder):
    for rank, folders in enumerate(PROGRAM_RANKS):
        if folder in folders:
            return rank
    return None


def engine_layer(parts):
    """The layer of a path inside src/mdb, given its parts after 'mdb'."""
    return parts[0] if len(parts) > 1 and parts[0] in ENGINE_LAYERS else "top"


def faults_of(src, path):
    rel = path.relative_to(src).parts
    folder = rel[0]
    faults = []
    for include in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        target = include.split("/")
        if rank_of(target[0]) is None or rank_of(folder) is None:
            continue  # system or third-party header, or a folder outside the program
        if folder != target[0]:
            same_rank = PROGRAM_RANKS[rank_of(folder)] == PROGRAM_RANKS[rank_of(target[0])]
            if rank_of(target[0]) > rank_of(folder) or same_rank:
                faults.append(include)
        elif folder == "mdb":
            here = ENGINE_LAYERS.index(engine_layer(rel[1:]))
            there = ENGINE_LAYERS.index(engine_layer(target[1:]))
            if there > here:
                faults.append(include)
    return [f"{path.relative_to(src.parent)}: includes {f}" for f in faults]


def main():
    src = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src"
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cc"))
    if not files:
        print(f"no sources under {src}", file=sys.stderr)
        return 2
    faults = [f for p in files for f in faults_of(src, p)]
    for fault in faults:
        print(fault)
    print(f"{len(files)} files, {len(faults)} includes running up")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
