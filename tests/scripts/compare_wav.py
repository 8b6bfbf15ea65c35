#!/usr/bin/env python3
"""Compares two 32-bit float WAV files sample by sample.

    compare_wav.py A.wav B.wav [--tolerance T] [--label NAME]

Prints the largest absolute difference and where it is; exits 1 when the files differ in
rate, channels or length, hold a value that is not finite, or differ by more than T anywhere.
Standard library only: Python's wave module reads integer PCM, not float.
"""
import argparse
import array
import math
import struct
import sys

WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE


def read_float_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a RIFF WAVE file")
    fmt = None
    samples = None
    pos = 12
    while pos + 8 <= len(data):
        chunk_id = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            tag, channels, rate = struct.unpack_from("<HHI", body, 0)
            bits = struct.unpack_from("<H", body, 14)[0]
            if tag == WAVE_FORMAT_EXTENSIBLE and len(body) >= 26:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, rate, bits)
        elif chunk_id == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, bits = fmt
    if tag != WAVE_FORMAT_IEEE_FLOAT or bits != 32:
        raise ValueError(f"{path}: not 32-bit float (format {tag}, {bits} bits)")
    values = array.array("f")
    values.frombytes(samples[:len(samples) - len(samples) % 4])
    if sys.byteorder != "little":
        values.byteswap()
    return rate, channels, values


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--tolerance", type=float, default=1e-4)
    parser.add_argument("--label", default="")
    args = parser.parse_args()
    label = f"{args.label}: " if args.label else ""

    rate_a, channels_a, a = read_float_wav(args.a)
    rate_b, channels_b, b = read_float_wav(args.b)
    if (rate_a, channels_a, len(a)) != (rate_b, channels_b, len(b)):
        print(f"{label}FAIL: {args.a} is {rate_a} Hz, {channels_a} channels, {len(a)} samples; "
              f"{args.b} is {rate_b} Hz, {channels_b} channels, {len(b)} samples")
        return 1

    largest, where, peak, equal = 0.0, 0, 0.0, 0
    for i, (x, y) in enumerate(zip(a, b)):
        if not (math.isfinite(x) and math.isfinite(y)):
            print(f"{label}FAIL: a value that is not finite at frame {i // channels_a}")
            return 1
        d = abs(x - y)
        if d > largest:
            largest, where = d, i
        elif d == 0.0:
            equal += 1
        peak = max(peak, abs(x))

    frames = len(a) // channels_a
    verdict = "OK" if largest <= args.tolerance else "FAIL"
    print(f"{label}{verdict}: {frames} frames x {channels_a} channels at {rate_a} Hz, peak {peak:.3f}; "
          f"largest difference {largest:.3g} (frame {where // channels_a}, channel {where % channels_a}), "
          f"tolerance {args.tolerance:g}; {equal} of {len(a)} samples bit-equal")
    return 0 if verdict == "OK" else 1


if __name__ == "__main__":
    sys.exit(main())
