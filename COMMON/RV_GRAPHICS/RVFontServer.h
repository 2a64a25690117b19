// CRVFontServer: the font server for the controller's own bitmap fonts, the
// file ZVIEWER.FONT in the font directory.
//
// The file: a face name (CRVFile string), two ints of no use here, the
// number of records, the inflated and the compressed size, then one zlib
// stream that inflates to the records, each an int32 length and a CRVFont
// record (RVFont.h), in increasing height. Sizes are bounded before
// anything is allocated, so a file that claims more than it holds fails
// early: the main window then goes back to the system fonts.
//
// The fonts are read-only once loaded: measuring threads and the drawing
// thread share them without a lock.
#pragma once

#include "FontServer.h"
#include "RVFont.h"

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

class CRVFontServer : public CFontServer
{
public:
    enum {
        MAX_UNCOMPRESSED = 40000000,
        MAX_COMPRESSED = 20000000,
        // Sizes are clamped to this range before a font is chosen.
        MIN_TEXT_SIZE = 11,
        MAX_TEXT_SIZE = 199,
    };

    CRVFontServer();
    ~CRVFontServer() override;

    int SizeIndexOf(int iSize) override;
    int FontSizeAtIndex(int iIndex) override;
    int ClosestHeight(int iSize) override;
    using CFontServer::GetTextExtent;
    SIZE GetTextExtent(int iSize, const wchar_t* pText, int iCount, THREAD_CTX ctx = nullptr) override;
    int MaxCharsInLine(
        int iSize, const wchar_t* pText, int iCount, int iWidth, int iLookBack, int bStopAtNewline) override;
    void ReleaseFonts() override;
    // Parses ZVIEWER.FONT; with bCheck the file's length and face name must
    // be the expected ones. 1 when at least one font loaded.
    int LoadLocalFontFile(int bCheck) override;
    CGLDIB* CreateGLDIB(const CRVString& sText, RVT_TEXT_RENDER_PARAMS* pParams) override;

    // The same parse over a file image in memory (what LoadLocalFontFile reads).
    int LoadFontImage(const uint8_t* pData, size_t iBytes, int bCheck);
    // What a checked load must find; by default any length, face "Arial".
    void SetExpected(int64_t iLength, const CRVString& sFace);

    int FontCount() const { return (int)m_Fonts.size(); }
    const CRVFont* FontAt(int i) const { return i >= 0 && i < FontCount() ? m_Fonts[i].get() : nullptr; }
    const CRVString& FaceName() const { return m_sFaceName; }

private:
    const CRVFont* FontFor(int iSize);

    std::vector<std::unique_ptr<CRVFont>> m_Fonts;
    CRVString m_sFaceName;
    CRVString m_sDefaultFaceName;
    int64_t m_iExpectedLength;  // -1: any
};
