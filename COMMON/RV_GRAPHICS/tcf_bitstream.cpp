/*
 * Packs nibbles two to a byte, high half first; wider values go out as consecutive nibbles, most
 * significant first, so a half-built byte can wait until Close flushes it.
 */
#include "tcf_bitstream.h"

CBitStreamWriter::CBitStreamWriter(uint8_t* pBytes, uint32_t uCapacity)
    : m_pBytes(pBytes), m_uCapacity(uCapacity), m_uPending(0), m_uIndex(0), m_iHalf(0), m_bOverflow(0)
{}

void CBitStreamWriter::PutByte(unsigned v)
{
    // Past capacity the byte is dropped and the flag set; the index stays put, so every later byte
    // is dropped too.
    if (m_uIndex >= m_uCapacity) {
        m_bOverflow = 1;
        return;
    }
    m_pBytes[m_uIndex++] = static_cast<uint8_t>(v);
}

void CBitStreamWriter::WriteBits4(unsigned v)
{
    v &= 0x0F;
    if (m_iHalf == 0) {
        m_uPending = v << 4;
        m_iHalf = 4;
    } else {
        PutByte(m_uPending | v);
        m_iHalf = 0;
    }
}

void CBitStreamWriter::WriteBits8(unsigned v)
{
    WriteBits4(v >> 4);
    WriteBits4(v);
}

void CBitStreamWriter::WriteBits12(unsigned v)
{
    WriteBits4(v >> 8);
    WriteBits4(v >> 4);
    WriteBits4(v);
}

void CBitStreamWriter::Close()
{
    if (m_iHalf) {
        PutByte(m_uPending);
        m_iHalf = 0;
    }
}
