// CRVFontServer: loading ZVIEWER.FONT and choosing a font per size.
#include "RVFontServer.h"

#include "rvfile.h"
#include "rvlog.h"
#include "rvutf8.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Longest face name a file may carry (the CRVFile string limit).
const uint32_t MAX_FACE_BYTES = RV_FILE_MAX_STRING_BYTES;
// The most a zlib stream can expand: 1032:1, plus the stream's own bytes.
const uint64_t MAX_INFLATE_RATIO = 1032;

// Reads the file's values in order; every read checks what is left.
class CImageReader
{
public:
    // Wraps n bytes at p without copying them. m_i only grows, up to m_n, so m_n - m_i never
    // wraps.
    CImageReader(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    bool Int(uint32_t* pValue)
    {
        // With fewer than four bytes left, the read fails without moving the position, so a short
        // header is caught here.
        if (m_n - m_i < 4)
            return false;
        const uint8_t* p = m_p + m_i;
        *pValue = p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
        m_i += 4;
        return true;
    }
    // A CRVFile string: count word, bit 31 set for UTF-16 units.
    bool String(CRVString* ps)
    {
        uint32_t uCount;
        if (!Int(&uCount))
            return false;
        const bool bWide = (uCount & 0x80000000u) != 0;
        // Bit 31 marks UTF-16 and the rest counts bytes: 0x8000000A is 10 bytes, or five UTF-16
        // units, and 0x00000005 is five single-byte characters.
        const uint32_t uBytes = uCount & 0x7FFFFFFFu;
        // The length is checked against the face limit and against what is left before any byte is
        // read; an odd byte count cannot hold whole UTF-16 units.
        if (uBytes > MAX_FACE_BYTES || uBytes > m_n - m_i || (bWide && (uBytes & 1)))
            return false;
        std::wstring s;
        const uint8_t* p = m_p + m_i;
        if (bWide) {
            for (uint32_t i = 0; i < uBytes; i += 2)
                s += (wchar_t)(p[i] | (p[i + 1] << 8));
        } else {
            // Each single byte becomes one wide character with the same value.
            for (uint32_t i = 0; i < uBytes; i++)
                s += (wchar_t)p[i];
        }
        // The position advances only after the whole string has been taken.
        m_i += uBytes;
        *ps = CRVString(s.c_str());
        return true;
    }
    const uint8_t* Here() const { return m_p + m_i; }
    size_t Left() const { return m_n - m_i; }

private:
    const uint8_t* m_p;
    size_t m_n;
    size_t m_i = 0;
};

}  // namespace

CRVFontServer::CRVFontServer() : m_sDefaultFaceName("Arial"), m_iExpectedLength(-1) {}

CRVFontServer::~CRVFontServer() = default;

void CRVFontServer::SetExpected(int64_t iLength, const CRVString& sFace)
{
    m_iExpectedLength = iLength;
    m_sDefaultFaceName = sFace;
}

// Fonts lie in increasing height, so the last one not taller than iSize wins: heights 12, 16 and
// 24 with size 20 give index 1, while a size below every height, or no fonts at all, gives 0.
int CRVFontServer::SizeIndexOf(int iSize)
{
    const int n = FontCount();
    int iIndex = 0;
    for (int i = 0; i < n; i++) {
        if (m_Fonts[i]->Height() <= iSize)
            iIndex = i;
    }
    return iIndex;
}

int CRVFontServer::FontSizeAtIndex(int iIndex)
{
    const CRVFont* pFont = FontAt(iIndex);
    // Returns 0 when the index has no font, which is every index when no fonts are loaded.
    return pFont ? pFont->Height() : 0;
}

int CRVFontServer::ClosestHeight(int iSize) { return FontSizeAtIndex(SizeIndexOf(iSize)); }

const CRVFont* CRVFontServer::FontFor(int iSize)
{
    // The size is clamped to 11..199 first, so 300 picks as if asked for 199 and 5 as if asked for
    // 11.
    return FontAt(SizeIndexOf(std::min(std::max(iSize, (int)MIN_TEXT_SIZE), (int)MAX_TEXT_SIZE)));
}

SIZE CRVFontServer::GetTextExtent(int iSize, const wchar_t* pText, int iCount, THREAD_CTX)
{
    const CRVFont* pFont = FontFor(iSize);
    // No font, no text or a negative count measures as an empty extent.
    if (!pFont || !pText || iCount < 0) {
        SIZE size = {0, 0};
        return size;
    }
    return pFont->GetTextExtent(pText, iCount);
}

int CRVFontServer::MaxCharsInLine(
    int iSize, const wchar_t* pText, int iCount, int iWidth, int iLookBack, int bStopAtNewline)
{
    const CRVFont* pFont = FontFor(iSize);
    if (!pFont || !pText || iCount <= 0)
        return 0;
    return pFont->MaxCharsInLine(pText, iCount, iWidth, iLookBack, bStopAtNewline);
}

// m_Fonts owns its fonts through unique_ptr, so clearing it deletes them.
void CRVFontServer::ReleaseFonts() { m_Fonts.clear(); }

CGLDIB* CRVFontServer::CreateGLDIB(const CRVString& sText, RVT_TEXT_RENDER_PARAMS* pParams)
{
    const CRVFont* pFont = pParams ? FontFor(pParams->iSize) : nullptr;
    if (!pFont || sText.IsEmpty())
        return nullptr;
    return pFont->CreateGLTexture(sText, pParams);
}

int CRVFontServer::LoadLocalFontFile(int bCheck)
{
    const CRVString sPath = GetFontFilePath();
    if (sPath.IsEmpty())
        return 0;
    CRVFile file(sPath);
    if (!file.Open(RV_FILE_READ)) {
        RVLog(RV_LOG_WARN, "bitmap fonts: cannot open %s", RVToUtf8(sPath).c_str());
        return 0;
    }
    // No valid file is longer than its largest stream and header.
    const int64_t iLength = file.GetLength();
    // The header is a string's count word and five ints, 6 * 4 bytes, ahead of the face bytes;
    // bounding the length here also keeps it within int for ReadBytes.
    const int64_t iMaxFile = (int64_t)MAX_COMPRESSED + MAX_FACE_BYTES + 6 * 4;
    if (iLength <= 0 || iLength > iMaxFile) {
        RVLog(RV_LOG_WARN, "bitmap fonts: %s is %lld bytes, not a font file", RVToUtf8(sPath).c_str(),
            (long long)iLength);
        return 0;
    }
    std::vector<uint8_t> image((size_t)iLength);
    if (!file.ReadBytes(image.data(), (int)iLength)) {
        RVLog(RV_LOG_WARN, "bitmap fonts: cannot read %s", RVToUtf8(sPath).c_str());
        return 0;
    }
    return LoadFontImage(image.data(), image.size(), bCheck);
}

int CRVFontServer::LoadFontImage(const uint8_t* pData, size_t iBytes, int bCheck)
{
    // The fonts are dropped before parsing, so any failure below leaves the server with none.
    ReleaseFonts();
    CImageReader in(pData, iBytes);
    uint32_t uUnused1, uUnused2, uCount, uUncompressed, uCompressed;
    CRVString sFace;
    if (!in.String(&sFace) || !in.Int(&uUnused1) || !in.Int(&uUnused2) || !in.Int(&uCount) || !in.Int(&uUncompressed) ||
        !in.Int(&uCompressed)) {
        RVLog(RV_LOG_WARN, "bitmap fonts: the file's header is cut short");
        return 0;
    }
    // A checked load needs the face to match the expected one, ignoring case, and, unless the
    // expected length is -1, the exact file length.
    if (bCheck &&
        ((m_iExpectedLength >= 0 && (int64_t)iBytes != m_iExpectedLength) ||
            CRVString(sFace).CompareNoCase(m_sDefaultFaceName) != 0)) {
        RVLog(RV_LOG_WARN, "bitmap fonts: the file is not the expected one (%zu bytes, face %s)", iBytes,
            RVToUtf8(sFace).c_str());
        return 0;
    }
    // Every record holds at least its length word, header and glyph table.
    const uint64_t iMinRecord = 4 + (uint64_t)CRVFont::MIN_RECORD;
    // All sizes are checked before allocating. The record count times the smallest record must fit
    // in the inflated size, with the product taken in 64 bits so a huge count cannot wrap. The
    // inflated size may be at most 1032 times the compressed one, so 1000 stream bytes may claim
    // at most 1,032,000.
    if (uCount < 1 || uUncompressed > MAX_UNCOMPRESSED || uCompressed > MAX_COMPRESSED || uCompressed > in.Left() ||
        (uint64_t)uCount * iMinRecord > uUncompressed || uUncompressed > (uint64_t)uCompressed * MAX_INFLATE_RATIO) {
        RVLog(RV_LOG_WARN, "bitmap fonts: %u fonts in %u bytes inflated from %u (%zu present): out of range", uCount,
            uUncompressed, uCompressed, in.Left());
        return 0;
    }
    std::vector<uint8_t> block(uUncompressed);
    uLongf iOut = uUncompressed;
    uLong iIn = uCompressed;
    // uncompress2 returns an error for a stream that needs more room than the claimed size, and
    // the iOut check below rejects one that inflates to less.
    const int iResult = uncompress2(block.data(), &iOut, in.Here(), &iIn);
    RVLog(RV_LOG_DEBUG, "ezUncompress:%d\n", iResult);
    if (iResult != Z_OK || iOut != uUncompressed) {
        RVLog(RV_LOG_WARN, "bitmap fonts: the font data does not inflate to its %u bytes (zlib %d)", uUncompressed,
            iResult);
        return 0;
    }
    std::vector<std::unique_ptr<CRVFont>> fonts;
    CImageReader records(block.data(), block.size());
    // Each record is a length word followed by that many bytes, which go to CRVFont::Parse; bytes
    // after the last counted record are ignored.
    for (uint32_t i = 0; i < uCount; i++) {
        uint32_t uRecord;
        if (!records.Int(&uRecord) || uRecord > records.Left()) {
            RVLog(RV_LOG_WARN, "bitmap fonts: font %u of %u is cut short", i + 1, uCount);
            return 0;
        }
        CRVFont* pFont = CRVFont::Parse(records.Here(), uRecord);
        if (!pFont) {
            RVLog(RV_LOG_WARN, "bitmap fonts: font %u of %u is damaged", i + 1, uCount);
            return 0;
        }
        fonts.emplace_back(pFont);
        // The reader restarts just past the record, so the next length word is read there.
        records = CImageReader(records.Here() + uRecord, records.Left() - uRecord);
    }
    // The parsed fonts stay in the local vector until here, so an early return frees them along
    // with it.
    m_Fonts.swap(fonts);
    m_sFaceName = sFace;
    return 1;
}
