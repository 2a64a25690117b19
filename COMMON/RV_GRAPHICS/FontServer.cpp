// CFontServer: the base behaviour of the server interface and the choice of
// the server at start. Layout helpers are in FontServer_layout.cpp, font
// files and downloads in FontServer_files.cpp.
#include "FontServer.h"

#include "RVFontServer.h"
#include "ft_fontserver.h"

#include "rvfile.h"
#include "rvlog.h"
#include "rvutf8.h"
#include "sysfontfactory.h"

#include <atomic>
#include <memory>

CFontServer* g_pFontServer = nullptr;

CFontServer::CFontServer(int iType) : m_iType(iType) {}

// A download that never finished goes with its server (CFontDownload).
CFontServer::~CFontServer() = default;

int CFontServer::HasInit(const CRVString&) { return 0; }

int CFontServer::Init(const CRVString&) { return 0; }

int CFontServer::SizeIndexOf(int iSize) { return iSize; }

int CFontServer::FontSizeAtIndex(int iIndex) { return iIndex; }

int CFontServer::ClosestHeight(int iSize) { return iSize; }

int CFontServer::GetTextLines(int, int, int, const CRVString&) { return 1; }

SIZE CFontServer::GetTextExtent(int iSize, const CRVString& sText, THREAD_CTX ctx)
{
    CRVString sWide(sText);
    sWide.ConvertTowchar_t();
    return GetTextExtent(iSize, static_cast<const wchar_t*>(sWide.GetData()), sWide.GetLength(), ctx);
}

SIZE CFontServer::GetTextExtent(int, const wchar_t*, int, THREAD_CTX)
{
    SIZE size = {0, 0};
    return size;
}

int CFontServer::MaxCharsInLine(int, const wchar_t*, int, int, int, int) { return 0; }

void CFontServer::ReleaseFonts() {}

int CFontServer::LoadLocalFontFile(int) { return 0; }

CGLDIB* CFontServer::CreateGLDIB(const CRVString&, RVT_TEXT_RENDER_PARAMS*) { return nullptr; }

int CFontServer::IsFTType(const CRVString&) { return 0; }

CFontServer* CFontServer::CreateDefaultFontServer()
{
    if (CSysFontFactory* pFactory = CSysFontFactory::Installed()) {
        if (CFontServer* pServer = pFactory->CreateSysFontServer())
            return pServer;
    }
    // Expected in a program without the platform's text engine (a test, a
    // fuzz target): noted once, at debug level.
    static std::atomic<bool> s_bNoted {false};
    if (!s_bNoted.exchange(true))
        RVLog(RV_LOG_DEBUG, "font server: no system font server; texts measure and draw as empty");
    return new CFontServer(FONTSERVER_TYPE_DEFAULT);
}

CFontServer* CFontServer::CreateFTFontServer(const CRVString& sPath)
{
    std::unique_ptr<CFT_FontServer> pServer(new CFT_FontServer);
    if (!pServer->Init(sPath) || !pServer->IsUsable(1)) {
        RVLog(RV_LOG_WARN, "font server: FreeType cannot use %s; keeping the fonts in use", RVToUtf8(sPath).c_str());
        return nullptr;
    }
    return pServer.release();
}

CFontServer* CFontServer::CreateBitmapFontServer()
{
    // A file that does not load has said why in one log line.
    std::unique_ptr<CRVFontServer> pServer(new CRVFontServer);
    if (!pServer->LoadLocalFontFile(0))
        return nullptr;
    return pServer.release();
}

CFontServer* CFontServer::CreateFontServer()
{
    int iType = FONTSERVER_TYPE_DEFAULT;
    CRVString sName;
    if (LoadFontServerConfig(&iType, &sName) && iType == FONTSERVER_TYPE_FT) {
        CRVString sPath = GetFontFilePath(sName);
        CRVFile file(sPath);
        if (!sPath.IsEmpty() && file.GetLength() > 0) {
            if (CFontServer* pServer = CreateFTFontServer(sPath))
                return pServer;
        }
    }
    return CreateDefaultFontServer();
}
