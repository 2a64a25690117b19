#!/usr/bin/env python3
"""Hostile controllers and a hostile disk, against the real viewer program.

Each case starts a misbehaving peer (the simulated controller with a fault
mode or a script of raw frames) or prepares a hostile cache/config folder,
runs `zviewer`, and checks four things: the exit code, that the run ended
within a time bound, its peak resident memory (the kernel's ru_maxrss for
that one child), and the one-line message it printed.

    hostile.py --zviewer PATH --sim PATH [--scale N] CASE
    hostile.py --list

--scale multiplies the time and memory bounds (sanitizer builds are slower
and larger). Exit 0 pass, 1 fail, 77 skipped (e.g. no tmpfs mount).
"""
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from typing import Callable, List, Optional

SKIP = 77
LOOPBACK = "127.0.0.1"


def frame(msg_id, data=b"", sender=0, length=None):
    """One frame as the wire carries it: sender, ID, data length, data."""
    n = len(data) if length is None else length
    return sender.to_bytes(2, "little", signed=True) + msg_id.to_bytes(2, "little", signed=True) + \
        n.to_bytes(4, "little") + data


def raw(data):
    return "raw " + data.hex()


def i32(v):
    return (v & 0xFFFFFFFF).to_bytes(4, "little")


def rect16(x, y, w, h):
    return b"".join(v.to_bytes(2, "little") for v in (x, y, w, h))


def rect_record(parent, sid, children=0, x=0, y=0, w=40, h=40, radius=0, with_parent=True, colour=0x306090):
    """A rectangle surface record of a 20114 batch (kind 1, alpha 255)."""
    flags = 0x0FF00001 | ((children & 0x3FF) << 8)
    body = i32(sid) + i32(flags) + rect16(x, y, w, h) * 2 + i32(0) + colour.to_bytes(3, "big") * 2 + bytes([radius])
    return (i32(parent) if with_parent else b"") + body


def batch(records, count):
    data = b"".join(records)
    return frame(20114, data + b"\0" * (-len(data) % 4), sender=count - 1)


# -- peers ------------------------------------------------------------------

@dataclass
class Case:
    name: str
    exit: int
    seconds: float              # the run must end within this (wall clock)
    message: Optional[str]      # regular expression the viewer's stderr must hold
                                # (a run that ends with 0 must also write its screenshot)
    fault: Optional[str] = None  # simulated controller fault mode
    script: Optional[Callable[[], str]] = None  # simulated controller script
    wait_ms: int = 3000          # the headless run's own deadline
    rss_mb: int = 400
    prepare: Optional[Callable[[str], Optional[str]]] = None  # home folder -> skip reason
    program: Optional[List[str]] = None   # other zviewer arguments than --connect
    stop_after: Optional[float] = None    # send SIGTERM after this many seconds
    extra: List[str] = field(default_factory=list)
    peer: Optional[Callable[[], int]] = None  # a raw peer of the test's own; returns its port


def close_on_accept():
    """A listener that takes one connection and closes it before reading a byte."""
    srv = socket.socket()
    srv.bind((LOOPBACK, 0))
    srv.listen(1)

    def serve():
        conn, _ = srv.accept()
        conn.close()
        srv.close()
    threading.Thread(target=serve, daemon=True).start()
    return srv.getsockname()[1]


def after_start(*steps):
    return lambda: "\n".join(("wait 20000",) + steps + ("sleep 60000",)) + "\n"


def tiny_frames():
    # 10,000 frames of 12 bytes each, written as one raw stream.
    return after_start(raw(b"".join(frame(20118, i32(7) + i32(0) * 4) for _ in range(10000))))()


def nested(depth):
    # One record whose every surface holds the next: as deep as the batch goes.
    recs = [rect_record(0, 100, children=1)]
    for k in range(1, depth):
        recs.append(rect_record(0, 100 + k, children=1 if k < depth - 1 else 0, with_parent=False))
    return after_start(raw(batch(recs, 1)))()


def claims_children():
    # A record that announces 1,023 children and brings none.
    return after_start(raw(batch([rect_record(0, 300, children=1023)], 1)))()


def unknown_ids():
    steps = [raw(frame(20118, i32(sid) + i32(10) + i32(10) + i32(10) + i32(10))) for sid in (99999, -5, 0x7FFFFFFF)]
    steps.append(raw(frame(20115, i32(0) + i32(424242))))
    return after_start(*steps)()


def rounded_flood():
    # 100,000 rounded rectangles, each its own colour, in four batches: five
    # times the surfaces the screen takes, stacked sixty deep.
    steps = []
    for b in range(4):
        recs = [rect_record(0, 1000 + n, x=(n % 24) * 42, y=(n // 24) % 14 * 40, w=48, h=40, radius=16,
                            colour=(0x204060 + n * 97) % 0x9F9F9F) for n in range(b * 25000, (b + 1) * 25000)]
        steps.append(raw(batch(recs, len(recs))))
    return after_start(*steps)()


def slow_valid_drip():
    recs = [rect_record(0, 400 + k, x=40 * k, y=40) for k in range(6)]
    return after_start("chunk 3 10", raw(batch(recs, len(recs))), "chunk 0")()


def drip_huge():
    # A frame that announces 999,992 data bytes and then brings one a second.
    return after_start("chunk 1 1000", raw(frame(20155, b"\0" * 64, length=999992)))()


# -- hostile disks ------------------------------------------------------------

def mount_full_tmpfs(home):
    cache = os.path.join(home, "cache")
    os.makedirs(cache, exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", cache],
                      stderr=subprocess.DEVNULL).returncode != 0:
        return "cannot mount a tmpfs here (needs root)"
    with open(os.path.join(cache, "fill"), "wb") as f:
        try:
            f.write(b"\0" * 65536)
        except OSError:
            pass
    return None


def unwritable_cache(home):
    # Root writes through any mode bits, but not through a file where a folder should be.
    os.makedirs(os.path.join(home, "cache"), exist_ok=True)
    with open(os.path.join(home, "cache", "zviewer"), "w") as f:
        f.write("not a folder\n")
    return None


def fifo_settings(home):
    os.makedirs(os.path.join(home, "config", "zviewer"), exist_ok=True)
    os.mkfifo(os.path.join(home, "config", "zviewer", "settings"))
    return None


CASES = [
    # Before the session.
    Case("close-after-accept", 10, 8, r"without answering", peer=close_on_accept),
    Case("silent-server", 10, 10, r"did not answer", fault="silent", extra=["--answer-timeout", "2000"]),
    Case("not-a-controller", 9, 8, r"not a controller", fault="not-a-controller"),
    Case("garbage-before-challenge", 9, 8, r"not a controller", fault="garbage-before-challenge"),
    # In the session: the link ends with its reason.
    Case("close-after-start", 6, 8, r"closed by the controller", fault="close-after-start", wait_ms=20000),
    Case("reset-after-start", 6, 8, r"reset", fault="reset-after-start", wait_ms=20000),
    Case("oversize-after-start", 6, 8, r"longer than the viewer takes", fault="oversize-after-start", wait_ms=20000),
    Case("length-2^31", 6, 8, r"longer than the viewer takes", script=after_start(raw(frame(20118, length=0x80000000))),
         wait_ms=20000),
    Case("length-1000001", 6, 8, r"longer than the viewer takes", script=after_start(raw(frame(20118, length=1000001))),
         wait_ms=20000),
    Case("half-frame-then-silence", 6, 25, r"silent too long",
         script=after_start(raw(frame(20118, b"\0" * 50, length=100))), wait_ms=40000),
    Case("drip-into-huge-frame", 6, 25, r"silent too long", script=drip_huge, wait_ms=40000),
    Case("silent-after-start", 6, 25, r"silent too long", fault="silent-after-start", wait_ms=40000),
    # In the session: survived, and the screenshot is taken at the deadline.
    Case("slow-valid-drip", 0, 15, None, script=slow_valid_drip, wait_ms=3000),
    Case("10000-tiny-frames", 0, 15, None, script=tiny_frames, wait_ms=3000),
    Case("nesting-10000-deep", 0, 15, None, script=lambda: nested(10000), wait_ms=3000),
    Case("claims-1023-children", 0, 15, None, script=claims_children, wait_ms=3000),
    Case("unknown-surface-ids", 0, 15, None, script=unknown_ids, wait_ms=3000),
    # Five times the surfaces the screen takes: the rest refused, the memory
    # within the budget, the screenshot at the deadline (plus the frame in
    # flight, each a few hundred ms of software rendering).
    Case("rounded-rect-flood", 0, 20, r"the most surfaces it takes", script=rounded_flood, wait_ms=3000,
         rss_mb=700),
    # A hostile disk.
    Case("full-cache-filesystem", 0, 15, r"shader", program=["--demo"], prepare=mount_full_tmpfs),
    Case("unwritable-cache", 0, 15, r"without a cache", program=["--demo"], prepare=unwritable_cache),
    Case("fifo-settings", 0, 15, r"settings", program=[], prepare=fifo_settings, stop_after=2.0),
]


# -- running ------------------------------------------------------------------

def start_sim(sim, case, work):
    args = [sim, "--port", "0", "--keepalive", "1000"]
    if case.fault:
        args += ["--fault", case.fault]
    if case.script:
        path = os.path.join(work, "case.sim")
        with open(path, "w") as f:
            f.write(case.script())
        args += ["--script", path]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = proc.stdout.readline()
    m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
    if not m:
        proc.kill()
        proc.wait()
        raise RuntimeError("the simulated controller did not start: %r" % line)
    return proc, int(m.group(1))


def run_case(case, zviewer, sim, scale):
    work = tempfile.mkdtemp(prefix="zvhostile.")
    sim_proc = None
    mounted = False
    try:
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"), HOME=work, ZV_LOG="warn")
        env.pop("MESA_SHADER_CACHE_DISABLE", None)
        if case.prepare:
            why = case.prepare(work)
            mounted = case.prepare is mount_full_tmpfs
            if why:
                print("SKIP %s: %s" % (case.name, why))
                return SKIP
        if case.program is not None:
            args = [zviewer] + case.program
            if case.program:
                args += ["--headless", "--screenshot", os.path.join(work, "shot.png"), "--wait-ms", "1500"]
            else:
                env["SDL_VIDEODRIVER"] = "offscreen"
                # Under SDL's offscreen driver a system library keeps 112 bytes
                # that the sanitizer cannot trace past its own allocator. This
                # case asks whether the window starts and quits; the window's own
                # leaks are checked by the window test under Xvfb.
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        else:
            if case.peer:
                port = case.peer()
            else:
                sim_proc, port = start_sim(sim, case, work)
            args = [zviewer, "--connect", "%s:%d" % (LOOPBACK, port), "--headless",
                    "--screenshot", os.path.join(work, "shot.png"), "--wait-ms", str(case.wait_ms)] + case.extra
        bound = case.seconds * scale
        start = time.monotonic()
        viewer = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.set_blocking(viewer.stderr.fileno(), False)
        err = b""
        status = rusage = None
        stopped = False
        while True:
            chunk = viewer.stderr.read()
            if chunk:
                err += chunk
            pid, st, ru = os.wait4(viewer.pid, os.WNOHANG)
            if pid:
                status, rusage = st, ru
                break
            elapsed = time.monotonic() - start
            if case.stop_after and not stopped and elapsed > case.stop_after:
                viewer.send_signal(signal.SIGTERM)
                stopped = True
            if elapsed > bound + 10:
                viewer.kill()
                os.wait4(viewer.pid, 0)
                print("FAIL %s: still running after %.1f s" % (case.name, elapsed))
                return 1
            time.sleep(0.02)
        viewer.returncode = 0  # reaped above; keep Popen from waiting again
        elapsed = time.monotonic() - start
        rest = viewer.stderr.read()
        err = (err + (rest or b"")).decode("utf-8", "replace")
        code = os.waitstatus_to_exitcode(status)
        rss_mb = rusage.ru_maxrss / 1024.0
        failures = []
        if code != case.exit:
            failures.append("exit %d, expected %d" % (code, case.exit))
        if elapsed > bound:
            failures.append("took %.1f s, bound %.1f s" % (elapsed, bound))
        if rss_mb > case.rss_mb * scale:
            failures.append("peak RSS %.0f MB, bound %.0f MB" % (rss_mb, case.rss_mb * scale))
        if case.message is not None and not re.search(case.message, err, re.MULTILINE):
            failures.append("message %r not in stderr" % case.message)
        shot = os.path.join(work, "shot.png")
        if case.exit == 0 and case.program is None and not (os.path.exists(shot) and open(shot, "rb").read(8) == b"\x89PNG\r\n\x1a\n"):
            failures.append("no screenshot written")
        summary = "%s: exit %d in %.1f s, peak RSS %.0f MB; said: %s" % (
            case.name, code, elapsed, rss_mb, " | ".join(l for l in err.splitlines() if l.strip())[-300:])
        if failures:
            print("FAIL " + summary + "\n  " + "; ".join(failures))
            return 1
        print("PASS " + summary)
        return 0
    finally:
        if sim_proc:
            sim_proc.kill()
            sim_proc.wait()
        if mounted:
            subprocess.run(["umount", os.path.join(work, "cache")], stderr=subprocess.DEVNULL)
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--zviewer")
    ap.add_argument("--sim")
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--list", action="store_true")
    ap.add_argument("case", nargs="?")
    a = ap.parse_args()
    if a.list:
        print(";".join(c.name for c in CASES), end="")
        return 0
    found = [c for c in CASES if c.name == a.case]
    if not found or not a.zviewer or not a.sim:
        ap.error("give --zviewer, --sim and one case of --list")
    return run_case(found[0], a.zviewer, a.sim, a.scale)


if __name__ == "__main__":
    sys.exit(main())
