#!/usr/bin/env python3
"""Checks that every include runs down the layers of the source tree.

    check_layers.py SOURCE_DIR

The top folders form one order, lowest first (LAYERS, the order of the
README's Layout table). A source file of a folder may include headers of its
own folder and of the folders before it, never of a folder after it. A few
folders hold sub-folders layered among themselves (SUB_LAYERS, the folder's
own files as ""); there the same rule holds between the sub-folders. Files
of a folder's tests/, fuzz/ and bench/ count as the folder's own. A top
folder with sources that the order does not name is an error too, so that a
new folder is given its place, and so is a README Layout table that lists
the folders in another order.

Prints one line per include that runs up and exits with 1 when there is one.
"""

import os
import re
import sys

LAYERS = [
    "platform", "memory", "fontfiles", "outline", "outside", "import", "stems",
    "cmdsys", "truetype", "type1", "pipeline", "display", "befile", "outlinedlls",
    "t1conv", "background", "checker", "wrxbase", "editor",
]

# Sub-folders layered inside a folder, lowest first; "" is the folder's own
# files (and any sub-folder not named).
SUB_LAYERS = {
    "cmdsys": ["", "type1_hints", "hinting"],
    "pipeline": ["", "dialogs", "basetool", "run"],
}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")
NOT_PARTS = {"tests", "fuzz", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sub_folder(top, rel_parts):
    """The sub-layer of a path below `top` (rel_parts: the parts after it)."""
    order = SUB_LAYERS.get(top)
    if not order or len(rel_parts) < 2 or rel_parts[0] in NOT_PARTS:
        return ""
    return rel_parts[0] if rel_parts[0] in order else ""


def has_sources(path):
    for _, _, files in os.walk(path):
        if any(f.endswith(SOURCE_SUFFIXES) for f in files):
            return True
    return False


def main(argv):
    if len(argv) != 2:
        print("usage: check_layers.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = argv[1]
    rank = {name: i for i, name in enumerate(LAYERS)}
    faults = []
    for entry in sorted(os.listdir(root)):
        path = os.path.join(root, entry)
        if (not os.path.isdir(path) or entry.startswith((".", "build")) or entry in ("cmake", "scripts")
                or entry in rank):
            continue
        if os.path.exists(os.path.join(path, "CMakeLists.txt")) and has_sources(path):
            faults.append(f"{entry}/: a folder of sources without a place in the layer order")
    readme = os.path.join(root, "README.md")
    if os.path.exists(readme):
        with open(readme, encoding="utf-8") as f:
            listed = [m.group(1) for m in re.finditer(r"^\| `([a-z0-9_]+)/` \|", f.read(), re.M)]
        if listed != LAYERS:
            faults.append("README.md: the Layout table does not list the folders in the layer order: "
                          + " ".join(listed))
    for top in LAYERS:
        base = os.path.join(root, top)
        for dirpath, dirnames, files in os.walk(base):
            dirnames.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                file_path = os.path.join(dirpath, name)
                rel = os.path.relpath(file_path, root).replace(os.sep, "/")
                own_sub = sub_folder(top, rel.split("/")[1:])
                try:
                    with open(file_path, encoding="utf-8", errors="replace") as f:
                        lines = f.readlines()
                except OSError as e:
                    faults.append(f"{rel}: cannot be read ({e.strerror})")
                    continue
                for number, line in enumerate(lines, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")
                    if len(target) < 2 or target[0] not in rank:
                        continue
                    if rank[target[0]] > rank[top]:
                        faults.append(f"{rel}:{number}: includes {m.group(1)} of {target[0]}/, "
                                      f"which lies above {top}/")
                    elif target[0] == top and top in SUB_LAYERS:
                        order = SUB_LAYERS[top]
                        their_sub = sub_folder(top, target[1:])
                        if order.index(their_sub) > order.index(own_sub):
                            faults.append(f"{rel}:{number}: includes {m.group(1)}, whose "
                                          f"{top}/{their_sub}/ lies above "
                                          f"{top}/{own_sub + '/' if own_sub else ''}")
    for line in faults:
        print(line)
    if faults:
        print(f"{len(faults)} include(s) against the layer order (scripts/check_layers.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
