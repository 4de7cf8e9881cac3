#!/usr/bin/env python3
"""Writes data/alarm.WAV, the overload warning: two short tones, 0.4 s, 22050 Hz, 16-bit PCM mono.

Run from the repository root: python3 data/source/make_alarm.py
"""
import math
import struct
import wave
from pathlib import Path

RATE = 22050
TONES = [(1760.0, 0.16), (0.0, 0.04), (1318.5, 0.20)]  # frequency (0 = silence), seconds
AMPLITUDE = 0.6
FADE = 0.008  # seconds of fade in and out, so the tones do not click


def samples():
    for frequency, seconds in TONES:
        n = int(RATE * seconds)
        fade = int(RATE * FADE)
        for i in range(n):
            if frequency == 0.0:
                yield 0
                continue
            envelope = min(1.0, i / fade, (n - 1 - i) / fade)
            value = AMPLITUDE * envelope * math.sin(2.0 * math.pi * frequency * i / RATE)
            yield int(round(value * 32767))


def main():
    target = Path(__file__).resolve().parent.parent / "alarm.WAV"
    frames = b"".join(struct.pack("<h", s) for s in samples())
    with wave.open(str(target), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    print(f"{target}: {len(frames) // 2} samples")


if __name__ == "__main__":
    main()
