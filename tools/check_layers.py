#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer it may not use.

The layers come from tools/layers.txt. Every #include "a/b.h" of a file in a
part must name a header of the same part or of a part below it (the parts
after its ":" and, in turn, theirs). Header-only uses link without complaint,
so the linker alone does not catch them. The platform's headers (GTK,
GDK, SDL, X11, sockets) belong to the top part alone, the last in the file.
Prints one line per wrong include, "file:line: ...", and exits 1 when there
is any.

Usage: check_layers.py [--root FOLDER] [--layers FILE]
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PLATFORM = re.compile(r'^\s*#\s*include\s*<((?:gtk|gdk|glib|SDL2?|X11|netinet|arpa)/[^>]*|SDL[^>/]*'
                      r'|sys/socket\.h|netdb\.h|dlfcn\.h)>')


def read_layers(path):
    """Part name -> (folders, direct uses), in file order."""
    parts = {}
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            head, sep, uses = line.partition(":")
            words = head.split()
            if not sep or len(words) < 2:
                sys.exit(f"{path}:{number}: expected 'name folder... : part...'")
            parts[words[0]] = ([w.rstrip("/") + "/" for w in words[1:]], uses.split())
    for name, (_, uses) in parts.items():
        for used in uses:
            if used not in parts:
                sys.exit(f"{path}: {name} uses {used}, which is no part")
    return parts


def reachable(parts):
    """Part name -> every part it may include from (itself too)."""
    closure = {}

    def visit(name, trail):
        if name in closure:
            return closure[name]
        if name in trail:
            sys.exit("layers.txt: parts use each other: " + " -> ".join(trail + [name]))
        allowed = {name}
        for used in parts[name][1]:
            allowed |= visit(used, trail + [name])
        closure[name] = allowed
        return allowed

    for name in parts:
        visit(name, [])
    return closure


def part_of(path, parts):
    """The part whose folder is the longest start of path, or None."""
    best, length = None, -1
    for name, (folders, _) in parts.items():
        for folder in folders:
            if path.startswith(folder) and len(folder) > length:
                best, length = name, len(folder)
    return best


def check(root, parts):
    allowed = reachable(parts)
    platform_part = list(parts)[-1]
    faults = []
    folders = sorted({folder.split("/")[0] for fs, _ in parts.values() for folder in fs})
    for top in folders:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for file in sorted(files):
                if not file.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, file), root).replace(os.sep, "/")
                part = part_of(path, parts)
                if part is None:
                    continue
                with open(os.path.join(root, path), errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        p = PLATFORM.match(line)
                        if p and part != platform_part:
                            faults.append(f"{path}:{number}: {part} may not include the platform's "
                                          f"<{p.group(1)}> (only {platform_part})")
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = part_of(m.group(1), parts)
                        if target is not None and target not in allowed[part]:
                            faults.append(f"{path}:{number}: {part} may not include "
                                          f"\"{m.group(1)}\" ({target})")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--layers", default=os.path.join(here, "layers.txt"))
    args = parser.parse_args()
    faults = check(args.root, read_layers(args.layers))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
