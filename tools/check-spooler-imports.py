#!/usr/bin/env python3
"""Fails when a module of the build imports the spooler's library (winspool.drv) directly.

Every module binds the spooler's functions on first use (platform/spooler_library.h): it links
kv_spooler_library in place of the system's import library, so the spooler's library (under
Wine it brings the printing libraries with it, some 12 MiB) is loaded only by a program that
talks to a queue, when it first does. A module whose import table names winspool.drv was linked
against the system's import library again (a link line naming winspool, or the toolchain's
default libraries) and loads it at start in every program that loads the module.

Usage: check-spooler-imports.py OBJDUMP MANIFEST
  MANIFEST: the build's binaries-manifest.txt (kind TAB path per line: the deliverables and the
  stand-ins of layers/)
"""
import re
import subprocess
import sys

SPOOLER = "winspool.drv"


def direct_imports(objdump, path):
    """None when the module's import table does not name the spooler's library, else the
    functions it imports from it (by name; an import by ordinal shows as its number)."""
    text = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    functions = None
    library = None
    for line in text.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            library = named.group(1).lower()
            if library == SPOOLER and functions is None:
                functions = []
            continue
        if line.startswith(("The Export Tables", "PE File Base Relocations")) or "Delay Import" in line:
            library = None
        entry = re.match(r"\s+[0-9a-fA-F]+\s+(\d+)(?:\s+(\S+))?\s*$", line)
        if library == SPOOLER and entry:
            functions.append(entry.group(2) or "#" + entry.group(1))
    return functions


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    objdump, manifest = argv[1], argv[2]
    modules = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 2 and parts[1]:
                modules.append(parts[1])
    if not modules:
        print(f"check-spooler-imports: no module in {manifest}", file=sys.stderr)
        return 2
    found = []
    for path in modules:
        functions = direct_imports(objdump, path)
        if functions is not None:
            found.append((path, functions))
    for path, functions in found:
        print(f"{path}: imports {SPOOLER} directly ({', '.join(functions)}); link kv_spooler_library, not winspool")
    print(f"check-spooler-imports: {len(modules)} modules, {len(found)} import the spooler's library directly")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
