// The controller's own bitmap font file as it lands in ZVIEWER.FONT:
// arbitrary bytes. The file either fails to load (no server) or loads; a
// loaded server then measures, breaks and draws a few texts, and each
// result must keep its image inside its bitmap. ASan watches the parse,
// the inflation and the glyph reads.
#include "fuzz_check.h"
#include "fuzz_tempdir.h"
#include "FontServer.h"
#include "RVFontServer.h"
#include "gl_es.h"
#include "rvlog.h"

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>

namespace {

std::string g_sPath;

void Draw(CFontServer* pServer, const wchar_t* psz, int iSize, int iWrap, int iWidth, int iLines, uint8_t bFlags)
{
    RVT_TEXT_RENDER_PARAMS params;
    params.iSize = iSize;
    params.iWrapMode = iWrap;
    params.iMaxWidth = iWidth;
    params.iMaxLines = iLines;
    params.bFlags = bFlags;
    params.bOutputFlags = RVT_TEXT_RENDER_PARAMS::OUTPUT_MEMORY;
    CGLDIB* pDIB = pServer->CreateGLDIB(CRVString(psz), &params);
    if (!pDIB)
        return;
    FuzzCheck(pDIB->Image() != nullptr);
    FuzzCheck(pDIB->ImageWidth() <= pDIB->TextureWidth() && pDIB->ImageHeight() <= pDIB->TextureHeight());
    pDIB->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RVSetLogLevel(RV_LOG_OFF);
    const std::string sDir = FuzzPrivateDir("bitmap_font");
    CFontServer::SetFontDirectory(CRVString(sDir.c_str()));
    g_sPath = sDir + "/ZVIEWER.FONT";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = fopen(g_sPath.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    std::unique_ptr<CFontServer> server(CFontServer::CreateBitmapFontServer());
    if (!server)
        return 0;
    const wchar_t* psz = L"The quick brown fox, jumps/over-the lazy\ndog \u00e9\u00df";
    for (int iSize : {1, 11, 16, 24, 300}) {
        server->GetTextExtent(iSize, CRVString(psz));
        Draw(server.get(), psz, iSize, 0, 40, 1, 0);
        Draw(server.get(), psz, iSize, 1, 60, 3, 0);
        Draw(server.get(), psz, iSize, 1, 5, 100, 1);
        Draw(server.get(), psz, iSize, 2, 0, 0, 0);
    }
    return 0;
}
