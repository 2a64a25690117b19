#!/usr/bin/env bash
# Two homes behind two NAT routers and a "public" network between them, all
# in network namespaces of our own (documentation address ranges only):
#
#   v_ID (10.1.0.2) -- r1_ID -- pub_ID (203.0.113.1, 198.51.100.1) -- r2_ID -- c_ID (10.2.0.2)
#                 10.1.0.1 203.0.113.2          198.51.100.2 10.2.0.1
#
# The routers masquerade like home routers and drop unsolicited traffic (a
# plain MASQUERADE without that firewall breaks hole punching even through a
# cone NAT). MODE1 / MODE2: "cone" (MASQUERADE) or "symm" (--random-fully).
#
#   two_nat_topology.sh up ID MODE1 MODE2 [PORT]
#   two_nat_topology.sh down ID
#
# PORT: the controller's router forwards TCP PORT of its public address to
# the controller (a port forward, for direct connections from outside).
set -euo pipefail
cmd=$1 id=$2

down() {
  for ns in v_$id c_$id r1_$id r2_$id pub_$id; do
    ip netns del "$ns" 2>/dev/null || true
  done
}

if [ "$cmd" = down ]; then
  down
  exit 0
fi

mode1=$3 mode2=$4
trap 'down' ERR
for ns in v_$id c_$id r1_$id r2_$id pub_$id; do
  ip netns add "$ns"
  ip -n "$ns" link set lo up
done

# A veth pair between two namespaces: link A B ifA ifB addrA/len addrB/len
link() {
  ip link add "$3" netns "$1" type veth peer name "$4" netns "$2"
  ip -n "$1" addr add "$5" dev "$3"
  ip -n "$2" addr add "$6" dev "$4"
  ip -n "$1" link set "$3" up
  ip -n "$2" link set "$4" up
}
link pub_$id r1_$id p1 wan 203.0.113.1/30 203.0.113.2/30
link pub_$id r2_$id p2 wan 198.51.100.1/30 198.51.100.2/30
link r1_$id v_$id lan eth 10.1.0.1/24 10.1.0.2/24
link r2_$id c_$id lan eth 10.2.0.1/24 10.2.0.2/24

ip netns exec pub_$id sysctl -qw net.ipv4.ip_forward=1
ip -n v_$id route add default via 10.1.0.1
ip -n c_$id route add default via 10.2.0.1

router() {  # router NS PUBLIC-GATEWAY MODE
  local ns=$1
  ip netns exec "$ns" sysctl -qw net.ipv4.ip_forward=1
  ip -n "$ns" route add default via "$2"
  local random=()
  [ "$3" = symm ] && random=(--random-fully)
  ip netns exec "$ns" iptables -t nat -A POSTROUTING -o wan -j MASQUERADE "${random[@]}"
  ip netns exec "$ns" iptables -P FORWARD DROP
  ip netns exec "$ns" iptables -A FORWARD -m conntrack --ctstate ESTABLISHED,RELATED -j ACCEPT
  ip netns exec "$ns" iptables -A FORWARD -i lan -o wan -j ACCEPT
  ip netns exec "$ns" iptables -P INPUT DROP
  ip netns exec "$ns" iptables -A INPUT -i lo -j ACCEPT
  ip netns exec "$ns" iptables -A INPUT -m conntrack --ctstate ESTABLISHED,RELATED -j ACCEPT
}
router r1_$id 203.0.113.1 "$mode1"
router r2_$id 198.51.100.1 "$mode2"
if [ -n "${5:-}" ]; then
  ip netns exec r2_$id iptables -t nat -A PREROUTING -i wan -p tcp --dport "$5" -j DNAT --to-destination 10.2.0.2:"$5"
  ip netns exec r2_$id iptables -A FORWARD -i wan -o lan -p tcp -d 10.2.0.2 --dport "$5" -j ACCEPT
fi
