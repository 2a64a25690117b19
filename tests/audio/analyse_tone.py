#!/usr/bin/env python3
"""Measures the bursts of tone in a mono 16-bit recording.

    analyse_tone.py FILE.wav      (RIFF/WAVE as parecord writes it)
    analyse_tone.py --raw RATE FILE  (bare little-endian 16-bit samples)
    analyse_tone.py --left FILE.wav  (the left channel of a stereo recording)

Helpers for the tests:
    analyse_tone.py --make HZ SECONDS RATE AMPLITUDE FILE.wav   (a mono tone)
    analyse_tone.py --sim-log LOG ID START DATA END
        checks that the viewer sent START (ID and a 20-byte format), DATA
        messages (ID, count, bytes) and END (ID) in that order, as the
        simulated controller's log shows them, and writes the data's bytes
        to standard output.

Prints one line per burst (a stretch of sound between silences of at least
50 ms): start and length in seconds, frequency in Hz (rising zero crossings,
interpolated, over whole periods), peak and RMS amplitude, and the longest
gap inside it in ms (a run of near-silence where the tone should be).
"""
import array
import math
import sys
import wave


def read(argv):
    """(rate, mono samples) of the file the arguments name."""
    if argv[1] == "--raw":
        rate, channels, data = int(argv[2]), 1, open(argv[3], "rb").read()
    else:
        channels = 2 if argv[1] == "--left" else 1
        with wave.open(argv[-1], "rb") as w:
            if w.getsampwidth() != 2 or w.getnchannels() != channels:
                sys.exit("expected %d channel(s) of 16-bit samples" % channels)
            rate = w.getframerate()
            data = w.readframes(w.getnframes())
    samples = array.array("h")
    samples.frombytes(data[: len(data) // (2 * channels) * 2 * channels])
    if sys.byteorder != "little":
        samples.byteswap()
    return rate, samples[0::channels]


def bursts(samples, rate, threshold):
    """(first, end) index pairs of the stretches louder than threshold,
    joined across quiet runs shorter than 50 ms."""
    join = int(0.05 * rate)
    out = []
    start = last = None
    for i, s in enumerate(samples):
        if abs(s) >= threshold:
            if start is None:
                start = i
            elif i - last > join:
                out.append((start, last + 1))
                start = i
            last = i
    if start is not None:
        out.append((start, last + 1))
    return out


def measure(samples, rate, first, end, threshold):
    seg = samples[first:end]
    crossings = []
    for i in range(1, len(seg)):
        a, b = seg[i - 1], seg[i]
        if a < 0 <= b:
            crossings.append(i - 1 + (-a) / (b - a))
    if len(crossings) >= 2:
        freq = (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])
    else:
        freq = 0.0
    peak = max(abs(s) for s in seg)
    rms = math.sqrt(sum(s * s for s in seg) / len(seg))
    # The longest run below a tenth of the threshold: a sine passes zero in
    # well under a millisecond, a dropout lasts longer.
    gap = run = 0
    for s in seg:
        run = run + 1 if abs(s) < threshold / 10 else 0
        gap = max(gap, run)
    return freq, peak, rms, 1000.0 * gap / rate


def make(hz, seconds, rate, amplitude, path):
    n = int(seconds * rate)
    samples = array.array("h", (int(round(amplitude * math.sin(2 * math.pi * hz * i / rate))) for i in range(n)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def sim_log(path, rec_id, start, data, end):
    order = []
    out = bytearray()
    for line in open(path):
        f = line.split()
        if len(f) < 9 or f[0] != "recv":
            continue
        mid = int(f[f.index("id") + 1])
        body = bytes.fromhex(f[f.index("data") + 1]) if "data" in f and f.index("data") + 1 < len(f) else b""
        if mid not in (start, data, end):
            continue
        if int.from_bytes(body[0:4], "little", signed=True) != rec_id:
            sys.exit("message %d carries recording ID %r" % (mid, body[0:4]))
        if mid == start and len(body) != 24:
            sys.exit("start message of %d bytes" % len(body))
        if mid == data:
            count = int.from_bytes(body[4:8], "little")
            if count > len(body) - 8:
                sys.exit("data message claims %d bytes, holds %d" % (count, len(body) - 8))
            out += body[8 : 8 + count]
        if not order or order[-1] != mid:
            order.append(mid)
    if order != [start, data, end]:
        sys.exit("messages came in the order %r" % order)
    sys.stdout.buffer.write(out)
    return 0


def main(argv):
    if argv[1] == "--make":
        make(float(argv[2]), float(argv[3]), int(argv[4]), int(argv[5]), argv[6])
        return 0
    if argv[1] == "--sim-log":
        return sim_log(argv[2], *(int(a) for a in argv[3:7]))
    rate, samples = read(argv)
    if not samples:
        print("no samples")
        return 1
    loudest = max(abs(s) for s in samples)
    threshold = max(200, loudest // 4)
    for first, end in bursts(samples, rate, threshold):
        if end - first < rate // 50:
            continue
        freq, peak, rms, gap = measure(samples, rate, first, end, threshold)
        print("burst start %.3f length %.3f freq %.2f peak %d rms %.1f gap_ms %.2f"
              % (first / rate, (end - first) / rate, freq, peak, rms, gap))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
