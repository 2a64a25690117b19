#include "ulaw.h"

int16_t MuLawDecode(unsigned char u)
{
    // The byte is stored inverted; bits 4 to 6 are the segment (exponent),
    // bits 0 to 3 the step inside it, and the bias 0x84 keeps segment 0 apart
    // from zero.
    u = (unsigned char)~u;
    int t = (((int)u & 0x0F) << 3) + 0x84;
    t <<= ((int)u & 0x70) >> 4;
    return (int16_t)((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

void MuLawDecode(const unsigned char* pIn, int n, int16_t* pOut)
{
    for (int i = 0; i < n; i++)
        pOut[i] = MuLawDecode(pIn[i]);
}
