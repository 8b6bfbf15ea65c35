#!/usr/bin/env python3
"""The Standalone app on JACK: a private JACK server on the dummy backend, the app with its
window open (run under xvfb-run), a metronome into its input and a recorder on its output.
Passes when the app opened the JACK device, processed audio for some seconds and quit cleanly.

    standalone_jack.py --app PATH/TO/Vessmor
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import wave

SETTINGS = """<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
"""


def fail(message):
    print("standalone-jack: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def ports(env):
    result = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True)
    return result.stdout.split("\n") if result.returncode == 0 else []


def rms_of_wav(path):
    with wave.open(path, "rb") as w:
        width, frames = w.getsampwidth(), w.readframes(w.getnframes())
    if width != 2 or not frames:
        fail("unexpected recording format")
    samples = struct.unpack("<%dh" % (len(frames) // 2), frames)
    return (sum(s * s for s in samples) / len(samples)) ** 0.5 / 32768.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    args = parser.parse_args()

    home = tempfile.mkdtemp(prefix="vessmor-jack-")
    server = "vessmor-test-%d" % os.getpid()
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), JACK_DEFAULT_SERVER=server,
               JACK_NO_AUDIO_RESERVATION="1")
    os.makedirs(os.path.join(home, ".config"))
    with open(os.path.join(home, ".config", "Vessmor.settings"), "w") as f:
        f.write(SETTINGS)

    children = []
    try:
        jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"],
                                 env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(jackd)
        wait_for(lambda: any(p.startswith("system:playback") for p in ports(env)), 20, "the JACK server")

        app = subprocess.Popen([args.app], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        children.append(app)
        wait_for(lambda: "Vessmor:out_1" in ports(env) and "Vessmor:in_1" in ports(env), 30,
                 "the app's JACK ports (did it open the JACK device?)")

        metro = subprocess.Popen(["jack_metro", "-n", "metro", "-b", "240", "-A", "0.5"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(metro)
        wait_for(lambda: any(p.startswith("metro:") for p in ports(env)), 10, "the metronome")
        metro_port = next(p for p in ports(env) if p.startswith("metro:"))
        for target in ("Vessmor:in_1", "Vessmor:in_2"):
            if target in ports(env):
                subprocess.run(["jack_connect", metro_port, target], env=env, check=True)

        recording = os.path.join(home, "out.wav")
        subprocess.run(["jack_rec", "-f", recording, "-d", "4", "Vessmor:out_1"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        level = rms_of_wav(recording)
        if level < 1e-3:
            fail("the app's output is silent (rms %.2g): it did not process the metronome" % level)
        if app.poll() is not None:
            fail("the app ended early: " + app.stdout.read().decode(errors="replace"))

        app.send_signal(signal.SIGINT)
        try:
            output, _ = app.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the app did not quit within 30 s of an interrupt")
        if app.returncode != 0:
            fail("the app quit with status %d: %s" % (app.returncode, output.decode(errors="replace")))
        print("standalone-jack: output rms %.3f, quit cleanly" % level)
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    child.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
