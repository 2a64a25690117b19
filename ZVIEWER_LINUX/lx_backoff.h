// How long the viewer waits before its next attempt to reconnect a lost link:
// doubling from 1 s up to 30 s, spread by up to a fifth either way so that
// many viewers of one controller do not all knock at the same moment when it
// comes back. The wait never exceeds 30 s.
#pragma once

enum { LX_BACKOFF_FIRST_MS = 1000, LX_BACKOFF_LAST_MS = 30000 };

// The wait before attempt iAttempt (0 for the first after the loss); dJitter
// from -1 to 1 (a uniform random number; values outside are clamped).
int LxReconnectDelayMs(int iAttempt, double dJitter);
