#!/usr/bin/env python3
"""Saves and re-opens an Ardour 7 session holding Vessmor, as a user would, and checks the
plug-in comes back as it was left: VST3 by reading Depth back, both formats by the sound of
Mix 0 (which must leave the signal dry). Ardour runs headless (ardour7-lua, dummy audio
backend) with HOME and the XDG folders in a temporary root that is deleted afterwards."""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from array import array

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LUA = "ardour7-lua"
ARDOUR_LIBS = "/usr/lib/ardour7"  # Debian's ardour package; the VST3 scanner lives here
RATE = 48000
SETTLE = RATE // 20               # the first 50 ms: Mix and the filters may still be moving
DEPTH = 0.8
DRY_LIMIT_DB = -60.0              # Mix 0: output minus dry input, relative to the input
WET_MIN_DB = -30.0                # the defaults must differ at least this much, or nothing is proven


def read_float_wav(path):
    """The samples of a mono 32-bit float WAV file, as Ardour writes its session audio."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None or fmt[0] != 3 or fmt[1] != 1 or fmt[5] != 32:
        raise ValueError(f"{path}: expected mono 32-bit float samples, got format {fmt}")
    samples = array("f")
    samples.frombytes(frames[:len(frames) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def read_render(session, name):
    """Left and right channel of a render: Ardour writes a bounce as one file per channel."""
    # Ardour names the interchange folder after the session folder.
    folder = os.path.join(session, "interchange", os.path.basename(session), "audiofiles")
    return [read_float_wav(os.path.join(folder, f"{name}%{side}.wav")) for side in "LR"]


def level_db(channels, reference=None):
    """RMS after the settling time in dB, of the channels or of their difference to reference."""
    total, count = 0.0, 0
    for i, samples in enumerate(channels):
        if reference is None:
            total += sum(x * x for x in samples[SETTLE:])
        else:
            if len(samples) != len(reference[i]):
                raise ValueError("renders differ in length")
            total += sum((x - y) ** 2 for x, y in zip(samples[SETTLE:], reference[i][SETTLE:]))
        count += max(0, len(samples) - SETTLE)
    rms = math.sqrt(total / max(1, count))
    return 20 * math.log10(rms) if rms > 0 else -math.inf


def run_ardour(lua, env, *args):
    command = [lua, os.path.join(HERE, "roundtrip.lua"), *args]
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, errors="replace", timeout=120)
    finished = f"FINISHED {args[0]}" in result.stdout
    if result.returncode != 0 or not finished:
        sys.stdout.write(result.stdout)
        raise RuntimeError(f"ardour7-lua {args[0]} {args[1]} did not finish (exit code {result.returncode})")
    # "VALUE <value> <when>" lines, in order
    return [line.split(maxsplit=2)[1:] for line in result.stdout.splitlines() if line.startswith("VALUE ")]


def round_trip(lua, env, root, fmt, plugin_id):
    """Runs both halves for one format; returns the list of failures."""
    session = os.path.join(root, f"session-{fmt}")
    values = run_ardour(lua, env, "create", fmt, plugin_id, session)
    values += run_ardour(lua, env, "reopen", fmt, plugin_id, session)

    failures = []
    if fmt == "VST3":
        print(f"{fmt}: Depth set to {DEPTH}, read back: " + ", ".join(f"{value} {when}" for value, when in values))
        if len(values) != 4:
            failures.append(f"{fmt}: expected 4 readings of Depth, got {len(values)}")
        for value, when in values:
            if abs(float(value) - DEPTH) > 1e-4:
                failures.append(f"{fmt}: Depth reads {value} {when}, expected {DEPTH}")

    renders = {name: read_render(session, name) for name in ("dry", "wet", "set", "reopened")}
    signal = level_db(renders["dry"])
    if not signal > -40.0:
        return failures + [f"{fmt}: the test signal is missing ({signal:.1f} dBFS)"]
    distance = {name: level_db(renders[name], renders["dry"]) - signal for name in ("wet", "set", "reopened")}
    print(f"{fmt}: output minus dry input, relative to the input: defaults (Mix 100 %) {distance['wet']:.1f} dB, "
          f"Mix 0 before saving {distance['set']:.1f} dB, Mix 0 after re-opening {distance['reopened']:.1f} dB "
          f"(Mix 0 must stay below {DRY_LIMIT_DB:.0f} dB)")
    if distance["wet"] < WET_MIN_DB:
        failures.append(f"{fmt}: the defaults sound like the dry input, so the sound check proves nothing")
    if distance["set"] > DRY_LIMIT_DB:
        failures.append(f"{fmt}: Mix 0 did not make the output dry even before saving (could not set it)")
    if distance["reopened"] > DRY_LIMIT_DB:
        failures.append(f"{fmt}: after re-opening the session the output is not dry: Mix 0 was lost")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--vst3", required=True, help="the built Vessmor.vst3 bundle")
    parser.add_argument("--lv2", required=True, help="the built Vessmor.lv2 bundle")
    parser.add_argument("--lv2-uri", required=True)
    args = parser.parse_args()

    lua = shutil.which(ARDOUR_LUA)
    if lua is None:
        print(f"FAIL: {ARDOUR_LUA} not found; scripts/install-deps.sh installs it (Debian package 'ardour')")
        return 1
    for bundle in (args.vst3, args.lv2):
        if not os.path.isdir(bundle):
            print(f"FAIL: no plug-in bundle at {bundle}; build Vessmor_VST3 and Vessmor_LV2 first")
            return 1

    root = tempfile.mkdtemp(prefix="vessmor-daw-")
    try:
        env = dict(os.environ, HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"),
                   XDG_DATA_HOME=os.path.join(root, "data"), XDG_CACHE_HOME=os.path.join(root, "cache"),
                   LV2_PATH=os.path.join(root, ".lv2"))
        # The plug-in keeps its settings under XDG_DATA_HOME: fresh ones name no news server, so
        # nothing goes to the network. Copies of the bundles, so a rebuild cannot swap them mid-run.
        vst3 = shutil.copytree(args.vst3, os.path.join(root, ".vst3", "Vessmor.vst3"))
        shutil.copytree(args.lv2, os.path.join(root, ".lv2", "Vessmor.lv2"))

        # ardour7-lua only loads VST3 plug-ins already in Ardour's cache; its scanner fills it.
        scanner_env = dict(env, LD_LIBRARY_PATH=ARDOUR_LIBS)
        subprocess.run([os.path.join(ARDOUR_LIBS, "ardour-vst3-scanner"), "-q", vst3],
                       env=scanner_env, check=True, timeout=60)

        failures = []
        for fmt, plugin_id in (("VST3", "Vessmor"), ("LV2", args.lv2_uri)):
            try:
                failures += round_trip(lua, env, root, fmt, plugin_id)
            except (OSError, RuntimeError, ValueError, subprocess.SubprocessError) as error:
                failures.append(f"{fmt}: the round trip could not run: {error}")
    except (OSError, subprocess.SubprocessError) as error:
        failures = [f"could not prepare the plug-ins for Ardour: {error}"]
    finally:
        shutil.rmtree(root, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    print("PASS" if not failures else f"{len(failures)} failure(s)")
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
