#!/usr/bin/env python3
"""Checks that the folders under source/ depend only downward.

Reads every #include of the product's own files and fails when a folder includes one above it
in LAYERS, when a folder is in no layer, or when files include each other in a circle. The one
include that may run up is the processor's createEditor, which JUCE asks the processor for.

    check_layering.py SOURCE_DIR    check a source tree
    check_layering.py --self-test   check that the checker catches what it is for
"""

import re
import sys
import tempfile
from pathlib import Path

# Lowest first: each folder may include its own files and those of the folders before it.
LAYERS = ["dsp", "controls", "framework", "processor", "editor"]

ALLOWED_UPWARD = {("processor/VessmorAudioProcessor.cpp", "editor/VessmorAudioProcessorEditor.h")}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def includes_of(source, path):
    """The files of the tree that a file includes; generated and outside headers are left out."""
    found = []
    for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        for candidate in (path.parent / name, source / name):
            if candidate.is_file():
                found.append(candidate.resolve().relative_to(source.resolve()).as_posix())
                break
    return found


def check(source):
    source = Path(source)
    files = sorted(p for p in source.rglob("*") if p.suffix in (".h", ".hpp", ".cpp", ".c") and p.is_file())
    graph = {p.relative_to(source).as_posix(): includes_of(source, p) for p in files}
    faults = []

    for name in graph:
        if name.split("/")[0] not in LAYERS:
            faults.append(f"{name}: its folder is in no layer; place it in LAYERS of {Path(__file__).name}")

    for name, targets in graph.items():
        folder = name.split("/")[0]
        for target in targets:
            other = target.split("/")[0]
            if folder in LAYERS and other in LAYERS and LAYERS.index(other) > LAYERS.index(folder) \
                    and (name, target) not in ALLOWED_UPWARD:
                allowed = ", ".join(LAYERS[: LAYERS.index(folder) + 1])
                faults.append(f"{name} includes {target}: {folder} may include only {allowed}")

    # Circles of files, found by a depth-first walk that keeps the path it is on.
    state, path = {}, []

    def walk(name):
        state[name] = "on path"
        path.append(name)
        for target in graph.get(name, []):
            if state.get(target) == "on path":
                circle = path[path.index(target):] + [target]
                faults.append("circle: " + " -> ".join(circle))
            elif target not in state:
                walk(target)
        path.pop()
        state[name] = "done"

    for name in graph:
        if name not in state:
            walk(name)

    return faults


def self_test():
    cases = [
        ("a clean tree", {"dsp/a.h": "", "controls/b.h": '#include "dsp/a.h"', "editor/c.cpp": '#include "controls/b.h"'}, 0),
        ("the createEditor include", {"processor/VessmorAudioProcessor.cpp": '#include "editor/VessmorAudioProcessorEditor.h"',
                                      "editor/VessmorAudioProcessorEditor.h": ""}, 0),
        ("a control including the framework", {"controls/b.h": '#include "framework/d.h"', "framework/d.h": ""}, 1),
        ("an upward include in angle brackets", {"dsp/a.h": "#include <processor/p.h>", "processor/p.h": ""}, 1),
        ("another include of the editor", {"processor/p.cpp": '#include "editor/e.h"', "editor/e.h": ""}, 1),
        ("files in a circle", {"framework/x.h": '#include "y.h"', "framework/y.h": '#include "framework/x.h"'}, 1),
        ("a folder in no layer", {"widgets/w.h": ""}, 1),
    ]
    failed = False
    for label, tree, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for name, text in tree.items():
                (Path(root) / name).parent.mkdir(parents=True, exist_ok=True)
                (Path(root) / name).write_text(text + "\n")
            faults = check(root)
        if len(faults) != expected:
            failed = True
            print(f"self-test: {label}: expected {expected} fault(s), found {faults}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    if not faults:
        print("layers hold: " + " <- ".join(LAYERS))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
