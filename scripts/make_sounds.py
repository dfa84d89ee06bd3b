#!/usr/bin/env python3
"""Synthesises the interface sounds and call tones into assets/sounds.

The files keep the names the app asks for; their content is 16-bit mono PCM in a
RIFF container, which the media back end recognises by its header. Re-running the
script gives the same bytes (fixed noise seed), so the files only change when the
recipes here change.
"""
import math
import os
import random
import struct
import wave

RATE = 16000
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")


def envelope(i, n, attack, release):
    a = int(attack * RATE)
    r = int(release * RATE)
    if a and i < a:
        return i / a
    if r and i > n - r:
        return max(0.0, (n - i) / r)
    return 1.0


def tone(freq, seconds, level=0.6, attack=0.005, release=0.05, end_freq=None, harmonics=(1.0,)):
    """A sine (with optional overtones) gliding from freq to end_freq."""
    n = int(seconds * RATE)
    end = end_freq if end_freq is not None else freq
    out = []
    phase = 0.0
    for i in range(n):
        f = freq + (end - freq) * i / max(1, n - 1)
        phase += 2 * math.pi * f / RATE
        s = sum(w * math.sin(phase * (k + 1)) for k, w in enumerate(harmonics)) / sum(harmonics)
        out.append(s * level * envelope(i, n, attack, release))
    return out


def noise(seconds, level, seed, smooth, attack=0.01, release=0.3):
    """Low-passed noise: the larger `smooth`, the deeper the rumble."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        y += (rng.uniform(-1, 1) - y) / smooth
        out.append(y * level * smooth ** 0.5 * envelope(i, n, attack, release))
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def seq(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32000)) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def note(semitones_from_a4):
    return 440.0 * 2 ** (semitones_from_a4 / 12)


def chime(freqs, step=0.09, length=0.22, level=0.5):
    return mix(*[seq(silence(i * step), tone(f, length, level, release=0.15, harmonics=(1.0, 0.3)))
                 for i, f in enumerate(freqs)])


def crack(seed, level):
    return mix(noise(0.45, level, seed, smooth=1.5, attack=0.001, release=0.4),
               tone(90, 0.45, level * 0.5, attack=0.001, release=0.4, end_freq=45))


def anvil(freq, level):
    return mix(tone(freq, 0.9, level, attack=0.001, release=0.85, harmonics=(1.0, 0.5, 0.25, 0.12)),
               tone(freq * 2.76, 0.4, level * 0.3, attack=0.001, release=0.38))


INTERFACE = {
    "new_message.mp3": chime([note(7), note(12)]),
    "stream_started.mp3": chime([note(0), note(4), note(7), note(12)], step=0.07),
    "user_joined.mp3": chime([note(3), note(10)]),
    "user_left.mp3": chime([note(10), note(3)]),
    "voice_channel_joined.mp3": chime([note(0), note(7), note(12)]),
    "voice_channel_left.mp3": chime([note(12), note(7), note(0)]),
    "mic_muted.mp3": tone(note(5), 0.14, 0.5, end_freq=note(0), release=0.06),
    "mic_unmuted.mp3": tone(note(0), 0.14, 0.5, end_freq=note(5), release=0.06),
    "deafen.mp3": seq(tone(note(2), 0.08, 0.5), tone(note(-3), 0.12, 0.5)),
    "undeafen.mp3": seq(tone(note(-3), 0.08, 0.5), tone(note(2), 0.12, 0.5)),
    "ptt_on.mp3": tone(note(14), 0.05, 0.5, release=0.03),
    "ptt_off.mp3": tone(note(9), 0.05, 0.5, release=0.03),
    "sparks_thunder.mp3": mix(crack(11, 0.7), noise(1.6, 0.5, 12, smooth=40, release=1.2)),
    "sparks_rumble_1.mp3": noise(1.2, 0.6, 21, smooth=60, attack=0.2, release=0.8),
    "sparks_rumble_2.mp3": noise(1.4, 0.6, 22, smooth=80, attack=0.2, release=0.9),
    "sparks_rumble_3.mp3": noise(1.6, 0.6, 23, smooth=100, attack=0.25, release=1.0),
    "sparks_crack_2.mp3": crack(32, 0.6),
    "sparks_crack_3.mp3": crack(33, 0.7),
    "sparks_crack_4.mp3": crack(34, 0.8),
    "forge_ring_1.mp3": anvil(note(7), 0.6),
    "forge_ring_2.mp3": anvil(note(10), 0.6),
    "forge_ring_3.mp3": anvil(note(14), 0.6),
    "forge_thunder.mp3": mix(crack(41, 0.8), noise(1.8, 0.5, 42, smooth=90, release=1.3)),
}

# Each call tone is a short phrase (semitones from A4) that loops; a pause ends it.
RINGTONES = {
    "Pyxis": [0, 4, 7, 4],
    "Atria": [7, 5, 4, 0],
    "Callisto": [0, 7, 12, 7],
    "Dione": [2, 5, 9, 5],
    "Ganymede": [-5, 0, 4, 7],
    "Luna": [12, 11, 7, 4],
    "Oberon": [0, 0, 7, 7],
    "Phobos": [3, 10, 3, 10],
    "Sedna": [-3, 2, 5, 9],
    "Titania": [9, 7, 5, 4],
    "Triton": [0, 12, 0, 12],
}


def ringtone(phrase):
    notes = [tone(note(s), 0.18, 0.5, release=0.08, harmonics=(1.0, 0.4, 0.15)) for s in phrase]
    gap = silence(0.04)
    body = seq(*[seq(n, gap) for n in notes])
    return seq(body, body, silence(0.6))


def main():
    for name, samples in INTERFACE.items():
        write(os.path.join(ROOT, name), samples)
    for name, phrase in RINGTONES.items():
        write(os.path.join(ROOT, "ringtones", name + ".mp3"), ringtone(phrase))


if __name__ == "__main__":
    main()
