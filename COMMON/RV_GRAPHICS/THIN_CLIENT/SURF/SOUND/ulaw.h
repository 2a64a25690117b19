// G.711 mu-law to 16-bit linear PCM (ITU-T G.711): 0xFF and 0x7F are
// silence, 0x00 the most negative value (-32124), 0x80 the most positive.
#pragma once

#include <stdint.h>

int16_t MuLawDecode(unsigned char u);
// n bytes to n samples.
void MuLawDecode(const unsigned char* pIn, int n, int16_t* pOut);
