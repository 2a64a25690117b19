#!/usr/bin/env bash
# Resident memory of the windowed demo once it has sat idle, and where it
# lies: the figure a user sees in a process list (VmRSS after IDLE seconds
# under a private Xvfb), split by mapping: the software GL's libraries
# (libLLVM, the Mesa driver: the floor any GL program on this driver pays),
# the heap and anonymous memory (malloc's arenas, thread stacks, the GL
# framebuffers and textures), the other shared libraries and the fonts.
#
#   bash bench/idle_rss.sh [BUILD_DIR] [IDLE_SECONDS]
# Extra environment (e.g. MALLOC_ARENA_MAX=2) passes through to the viewer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
idle=${2:-6}
viewer=$build/ZVIEWER_LINUX/zviewer
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config HOME=$work

# Kibibytes of Rss per mapping class in /proc/PID/smaps.
split() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = NF >= 6 ? $6 : "[anon]"; cls = "other"
      if (name ~ /\.so/) cls = "libs"
      if (name ~ /\.(ttf|otf|pcf)/ || name ~ /fontconfig/) cls = "fonts"
      if (name ~ /libLLVM/) cls = "llvm"
      if (name ~ /(swrast|gallium|_dri\.so)/) cls = "driver"
      if (name ~ /^\[heap\]/) cls = "heap"
      if (name ~ /^\[(anon|stack)/) cls = "anon"
      next
    }
    /^Rss:/ { kb[cls] += $2; total += $2 }
    END {
      printf "total %.1f MiB: llvm %.1f, driver %.1f, heap %.1f, anon %.1f, libs %.1f, fonts %.1f, other %.1f\n", total / 1024, kb["llvm"] / 1024, kb["driver"] / 1024, kb["heap"] / 1024, kb["anon"] / 1024, kb["libs"] / 1024, kb["fonts"] / 1024, kb["other"] / 1024
    }' "/proc/$1/smaps"
}

"$viewer" --demo >"$work/viewer.out" 2>"$work/viewer.err" &
viewer_pid=$!
pids+=($viewer_pid)
sleep "$idle"
kill -0 "$viewer_pid" || { echo "the viewer ended early"; tail "$work/viewer.err"; exit 1; }
printf 'zviewer --demo     VmRSS %s kB   ' "$(awk '/^VmRSS/ { print $2 }' "/proc/$viewer_pid/status")"
split "$viewer_pid"
printf 'threads %s\n' "$(awk '/^Threads/ { print $2 }' "/proc/$viewer_pid/status")"

