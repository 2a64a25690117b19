// JPEG headers for RTP/JPEG frames (RFC 2435): the quantisation tables a Q
// factor stands for, and the JFIF headers that turn one frame's scan data
// into a complete baseline JPEG image.
#pragma once

// Longest header MakeJPEGHeaders writes: the 623 bytes of the plain header
// plus a restart-interval segment.
enum { JPEG_HEADERS_MAX = 629 };

// Quantisation tables (64 entries each, zig-zag order) for a Q factor; Q is
// clamped to 1 .. 99, 50 gives the standard tables.
void MakeTables(int q, unsigned char* pLuma, unsigned char* pChroma);
// One DQT segment of table iTable; the position after it.
unsigned char* MakeQuantHeader(unsigned char* p, const unsigned char* pTable, int iTable);
// One DHT segment of class iClass and table iTable with 16 code counts and
// their symbols; the position after it.
unsigned char* MakeHuffmanHeader(unsigned char* p, const unsigned char* pCodeLens, int nCodes,
    const unsigned char* pSymbols, int nSymbols, int iClass, int iTable);
// One DRI segment; the position after it.
unsigned char* MakeDRIHeader(unsigned char* p, unsigned short wInterval);
// The whole header of a frame of RTP/JPEG type iType (0: 4:2:2, 1: 4:2:0;
// restart-marker types give their low bits), width and height in units of 8
// pixels, and the restart interval (0: none). Writes at most
// JPEG_HEADERS_MAX bytes; returns how many.
int MakeJPEGHeaders(unsigned char* p, int iType, int iWidth8, int iHeight8, const unsigned char* pLuma,
    const unsigned char* pChroma, unsigned short wInterval);
