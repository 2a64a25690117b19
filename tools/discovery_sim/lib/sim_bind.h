// The simulated servers' sockets: bound to an address of this machine (or
// of the namespace they run in) at a given or a free port.
#pragma once

#include <stdint.h>

// A socket of iType (SOCK_DGRAM, or SOCK_STREAM, then listening) bound to uIP
// (network order; 0 means 127.0.0.1) at wPort (0: a free one); the port in
// *pwBound. -1 on failure.
int SimBindSocket(int iType, uint32_t uIP, unsigned short wPort, unsigned short* pwBound);
