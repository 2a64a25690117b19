// The default font server comes from the installed system font factory; a
// program without one, or whose factory fails, still gets a server, one that
// measures and draws nothing.
#include <gtest/gtest.h>

#include <memory>

#include "FontServer.h"
#include "scoped_install.h"
#include "sysfontfactory.h"

namespace {

// Measures every character as a square of the font size.
class CSquareServer : public CFontServer
{
public:
    using CFontServer::GetTextExtent;
    SIZE GetTextExtent(int iSize, const wchar_t*, int iCount, THREAD_CTX) override
    {
        SIZE size = {iSize * iCount, iSize};
        return size;
    }
};

class CCountingFactory : public CSysFontFactory
{
public:
    explicit CCountingFactory(bool bMakes) : m_bMakes(bMakes) {}
    CFontServer* CreateSysFontServer() override
    {
        m_iCalls++;
        return m_bMakes ? new CSquareServer : nullptr;
    }
    int m_iCalls = 0;

private:
    bool m_bMakes;
};

TEST(SysFontFactory, DefaultServerComesFromTheInstalledFactory)
{
    CCountingFactory makes(true), fails(false);
    const struct
    {
        const char* pszName;
        CCountingFactory* pFactory;
        long iWidth;  // of "Hall" at size 10
    } cases[] = {
        {"none installed", nullptr, 0},
        {"factory makes one", &makes, 40},
        {"factory fails", &fails, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScopedInstall<CSysFontFactory> installed(c.pFactory);
        std::unique_ptr<CFontServer> server(CFontServer::CreateDefaultFontServer());
        ASSERT_NE(nullptr, server);
        EXPECT_EQ(FONTSERVER_TYPE_DEFAULT, server->ServerType());
        EXPECT_EQ(c.iWidth, server->GetTextExtent(10, CRVString("Hall")).cx);
        RVT_TEXT_RENDER_PARAMS params;
        params.iSize = 10;
        if (c.iWidth == 0)
            EXPECT_EQ(nullptr, server->CreateGLDIB(CRVString("Hall"), &params));
        if (c.pFactory)
            EXPECT_EQ(1, c.pFactory->m_iCalls);
    }
}

}  // namespace
