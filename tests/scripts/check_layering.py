#!/usr/bin/env python3
"""Checks that the folders under source/ depend only downward.

Reads every #include of the product's own files and fails when a folder includes one above it
in LAYERS, when a folder is in no layer, or when files include each other in a circle. The one
include that may run up is the processor's createEditor, which JUCE asks the processor for.
Given the unit tests' folder too, the tests of a layer (tests/unit/<layer>) may include the
product's files of that layer and those below it only.

    check_layering.py SOURCE_DIR [UNIT_TESTS_DIR]    check a source tree (and its tests)
    check_layering.py --self-test                    check that the checker catches what it is for
"""

import re
import sys
import tempfile
from pathlib import Path

# Lowest first: each folder may include its own files and those of the folders before it.
LAYERS = ["dsp", "controls", "framework", "processor", "editor"]

ALLOWED_UPWARD = {("processor/VessmorAudioProcessor.cpp", "editor/VessmorAudioProcessorEditor.h")}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def sources_in(folder):
    return sorted(p for p in Path(folder).rglob("*") if p.suffix in (".h", ".hpp", ".cpp", ".c") and p.is_file())


def includes_of(source, path):
    """The product's files that a file includes, by their path in the source tree; generated
    headers, outside headers and the tests' own helpers are left out."""
    found = []
    for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        for candidate in (path.parent / name, source / name):
            if candidate.is_file():
                resolved = candidate.resolve()
                if resolved.is_relative_to(source.resolve()):
                    found.append(resolved.relative_to(source.resolve()).as_posix())
                break
    return found


def test_helpers_of(unit_tests, path):
    """The layers whose tests' own files (fixtures, fakes) a test file includes."""
    layers = []
    for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        candidate = (path.parent / name).resolve()
        if candidate.is_file() and candidate.is_relative_to(unit_tests.resolve()):
            layers.append(candidate.relative_to(unit_tests.resolve()).parts[0])
    return layers


def allowed_below(folder):
    return ", ".join(LAYERS[: LAYERS.index(folder) + 1])


def check(source, unit_tests=None):
    source = Path(source)
    graph = {p.relative_to(source).as_posix(): includes_of(source, p) for p in sources_in(source)}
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
                faults.append(f"{name} includes {target}: {folder} may include only {allowed_below(folder)}")

    for layer in LAYERS if unit_tests is not None else []:
        unit_tests = Path(unit_tests)
        for path in sources_in(unit_tests / layer):
            for target in includes_of(source, path) + [f"{other}/ (its tests' helpers)" for other in test_helpers_of(unit_tests, path)]:
                other = target.split("/")[0]
                if other in LAYERS and LAYERS.index(other) > LAYERS.index(layer):
                    faults.append(f"{path.relative_to(unit_tests.parent.parent).as_posix()} includes {target}: "
                                  f"the tests of {layer} may include only {allowed_below(layer)}")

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
        ("a control's test of its own layer", {"controls/b.h": "", "../tests/unit/controls/t.cpp": '#include "controls/b.h"'}, 0),
        ("a framework test including the processor", {"processor/p.h": "",
                                                      "../tests/unit/framework/t.cpp": '#include "processor/p.h"'}, 1),
        ("a framework test including a processor test's fake", {"../tests/unit/processor/Fake.h": "",
                                                                "../tests/unit/framework/t.cpp": '#include "../processor/Fake.h"'}, 1),
    ]
    failed = False
    for label, tree, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            source = Path(root) / "source"
            for name, text in tree.items():
                (source / name).parent.mkdir(parents=True, exist_ok=True)
                (source / name).write_text(text + "\n")
            faults = check(source, Path(root) / "tests/unit")
        if len(faults) != expected:
            failed = True
            print(f"self-test: {label}: expected {expected} fault(s), found {faults}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) not in (2, 3):
        print(__doc__)
        return 2
    faults = check(argv[1], argv[2] if len(argv) == 3 else None)
    for fault in faults:
        print(fault)
    if not faults:
        print("layers hold: " + " <- ".join(LAYERS))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
