#!/usr/bin/env bash
# How long the demo controller's first page takes to arrive over the
# reliable-UDP link that hole punching leaves, with 0 % and 5 % of the UDP
# datagrams between the two homes dropped (iptables' statistic match in the
# "public" namespace; there is no netem here), next to the same page over a
# plain TCP connection through the same two routers (the controller's port
# forward) in the same run: the floor.
#
# The time is the viewer's own "first page complete N ms after the session
# started" log line (the page counts as complete once it has stood still for
# 150 ms, which is taken off again). Needs root: it builds the two-NAT
# topology of the remote-access tests in namespaces of its own.
#
#   bash bench/remote_first_page.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
topology=$here/tests/netns/two_nat_topology.sh
viewer=$build/ZVIEWER_LINUX/zviewer
controller=$build/tools/controller_sim/zcontroller-sim
disco=$build/tools/discovery_sim/zdiscovery-sim
id=fp$$
work=$(mktemp -d)
pids=()

stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  pids=()
  "$topology" down "$id"
}
trap 'stop_all; rm -rf "$work"' EXIT

name="Corvin Demo"
password='8Vorx%?'
servers="DiscoA,203.0.113.1,8500
DiscoB,198.51.100.1,8500"
# The controller registers with the server the viewer will ask: the pool
# picks it by the sum of the name's bytes, modulo the number of servers.
sum=0
for ((i = 0; i < ${#name}; i++)); do sum=$((sum + $(printf '%d' "'${name:i:1}"))); done
if ((sum % 2 == 0)); then registry=203.0.113.1; else registry=198.51.100.1; fi

# One viewer run: prints "MS PATH" (PATH: udp, relay or tcp), or "- why".
view() {
  local target=$1 log=$work/viewer.txt
  rm -rf "$work/cache" && mkdir -p "$work/cache" && printf '%s\n' "$servers" >"$work/cache/servers.txt"
  if ! ip netns exec "v_$id" "$viewer" --connect "$target" --password "$password" --cache-dir "$work/cache" \
      --screenshot "$work/page.png" --wait-ms 100 --log-level info >"$log" 2>&1; then
    echo "- viewer failed: $(tail -1 "$log")"
    return
  fi
  local ms path=tcp
  ms=$(sed -n 's/.*first page complete \([0-9]*\) ms.*/\1/p' "$log")
  grep -q "UDP Connect OK" "$log" && path=udp
  grep -q "TURN:" "$log" && path=relay
  echo "${ms:--} $path"
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR ? a[int((NR + 1) / 2)] : "-")}'; }

printf '%-34s %8s %8s  %s\n' "link" "median" "max" "runs (ms, path)"
for loss in 0 5; do
  "$topology" up "$id" cone cone 5020
  if ((loss > 0)); then
    ip netns exec "pub_$id" iptables -A FORWARD -p udp -m statistic --mode random \
      --probability "0.0$loss" -j DROP
  fi
  for ip in 203.0.113.1 198.51.100.1; do
    ip netns exec "pub_$id" "$disco" --bind "$ip" --port 8500 --relay-port 8501 \
      --server DiscoA,203.0.113.1,8500 --server DiscoB,198.51.100.1,8500 >/dev/null 2>&1 &
    pids+=($!)
  done
  ip netns exec "c_$id" "$controller" --demo --remote "$registry:8500" --public-port 5020 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1.5  # registration goes out every half second

  for target in "$name" "198.51.100.2:5020"; do
    results=()
    for ((r = 0; r < runs; r++)); do results+=("$(view "$target")"); done
    label="reliable UDP, $loss % loss"
    [ "$target" != "$name" ] && label="TCP through the routers, $loss % UDP loss"
    times=$(printf '%s\n' "${results[@]}" | awk '$1 != "-" {print $1}')
    printf '%-34s %8s %8s  %s\n' "$label" "$(median <<<"$times")" "$(sort -n <<<"$times" | tail -1)" \
      "$(printf '%s; ' "${results[@]}")"
  done
  stop_all
done
