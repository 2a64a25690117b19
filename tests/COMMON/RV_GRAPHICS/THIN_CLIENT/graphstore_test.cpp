// CGraphicStore: images added in both formats and from the resource cache,
// replaced by ID, refused when the store is full, removed through the main
// window's garbage, and messages that do not hold what they announce.
#include "graphstore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "DIBDC32.h"
#include "dibprimitive.h"
#include "dibdc.h"
#include "gl_trash.h"
#include "mainwnd.h"
#include "msgids.h"
#include "png_encode.h"
#include "resource_mgr.h"
#include "rvlog.h"
#include "rvmsg.h"
#include "rvwire.h"
#include "scoped_temp_dir.h"
#include "sim_shade.h"
#include "surf_image_store.h"
#include "tcf.h"

namespace {

// Every keyed add and cached load below uses this one key, so they all share one cache entry.
const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// w x h pixels of one colour (bytes R, G, B, A).
std::vector<unsigned char> Solid(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    // Each pixel adds four bytes in R, G, B, A order, so Solid(3, 2, ...) holds 24 bytes.
    std::vector<unsigned char> px;
    for (int i = 0; i < w * h; i++)
        px.insert(px.end(), {r, g, b, a});
    return px;
}

// EXPECT rather than ASSERT lets the function return the bytes it has while still reporting a
// failed compression.
std::vector<unsigned char> OwnFormat(const std::vector<unsigned char>& rgba, int w, int h)
{
    std::vector<unsigned char> out;
    EXPECT_TRUE(CompressRGBA(rgba.data(), w, h, 0, &out));
    return out;
}

// The defaults make a plain add with no margins. Format 5 is the one under which these tests' PNG
// bytes are decoded.
struct ADD
{
    int iID = 1;
    int iFlags = 0;
    int iMargin1 = 0, iMargin2 = 0;
    int iFormat = 5;
    std::vector<unsigned char> bytes;
};

// 20110 and 20167 (with the key after the format), or 20166 (the key and no
// bytes).
std::unique_ptr<CRVMSG> AddMessage(short sID, const ADD& a)
{
    // The layout is ID, flags, both margins only when flag bit 1 is set, format, the key for 20167
    // and 20166, and then the length and bytes, which 20166 leaves out.
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, sID, 0, 1));
    msg->PutInt(a.iID);
    msg->PutInt(a.iFlags);
    if (a.iFlags & 1) {
        msg->PutInt(a.iMargin1);
        msg->PutInt(a.iMargin2);
    }
    msg->PutInt(a.iFormat);
    if (sID != MSG_GRAPHIC_ADD)
        msg->PutData(kKey, 16);
    if (sID != MSG_GRAPHIC_ADD_CACHED) {
        msg->PutInt((int)a.bytes.size());
        msg->PutData(a.bytes.data(), (int)a.bytes.size());
    }
    return msg;
}

std::unique_ptr<CRVMSG> IntMessage(short sID, std::vector<int> values)
{
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, sID, 0, 1));
    for (int v : values)
        msg->PutInt(v);
    return msg;
}

// The canvas pixel (x, y) of a stored image, bytes R, G, B, A packed low first.
uint32_t PixelOf(CDIBDC32* pDib, int x, int y)
{
    // The function returns a sentinel when the image or its canvas is missing, so such a case
    // fails the comparison instead of crashing.
    return pDib && pDib->DibDC() ? *pDib->DibDC()->Pixel(x, y) : 0xDEADBEEF;
}

// For example, Px(1, 2, 3, 4) is 0x04030201.
uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

class GraphicStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log level is set to warnings so that captured stderr holds the store's warnings and
        // errors.
        m_eLevel = RVGetLogLevel();
        RVSetLogLevel(RV_LOG_WARN);
        ASSERT_TRUE(m_dir.ok());
        m_pCacheBefore = CMainWnd::g_pResourceManager;
        // The store's cache lookups go to a cache in this test's temporary directory. TearDown
        // puts back the previous manager.
        CMainWnd::g_pResourceManager = &m_cache;
    }
    void TearDown() override
    {
        CMainWnd::g_pResourceManager = m_pCacheBefore;
        RVSetLogLevel(m_eLevel);
    }
    void Send(short sID, const ADD& a) { store.ProcessMessage(AddMessage(sID, a).get()); }
    // What the store logs while handling the message.
    std::string Logged(CRVMSG* pMsg)
    {
        testing::internal::CaptureStderr();
        store.ProcessMessage(pMsg);
        return testing::internal::GetCapturedStderr();
    }

    ScopedTempDir m_dir;
    // m_dir is declared before m_cache, so the directory exists when the cache is constructed with
    // its path.
    CResourceManager m_cache {m_dir.path().c_str()};
    CGraphicStore store;
    CResourceManager* m_pCacheBefore = nullptr;
    RV_LOG_LEVEL m_eLevel = RV_LOG_WARN;
};

TEST_F(GraphicStore, ImagesOfBothFormatsWithFlagsAndMargins)
{
    ADD own;
    own.iID = 0x10;
    own.iFlags = 1;
    own.iMargin1 = 7;
    own.iMargin2 = -3;
    own.iFormat = CGraphicStore::FORMAT_OWN;
    own.bytes = OwnFormat(Solid(3, 2, 200, 100, 50, 128), 3, 2);
    Send(MSG_GRAPHIC_ADD, own);

    ADD png;
    png.iID = 0x20;
    png.bytes = EncodePNG(Solid(4, 4, 10, 20, 30, 255), 4, 4, PNG_FORMAT_RGB);
    Send(MSG_GRAPHIC_ADD, png);

    ASSERT_EQ(store.Count(), 2);
    CDIBDC32* a = store.SourceByID(0x10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->StoreFlags(), 1u);
    EXPECT_EQ(CGraphicStore::Margin1(a), 7);
    EXPECT_EQ(CGraphicStore::Margin2(a), -3);
    EXPECT_EQ(a->DibDC()->Width(), 3);
    // Alpha 128 halves each channel: 200 becomes 100, 100 becomes 50 and 50 becomes 25.
    EXPECT_EQ(PixelOf(a, 2, 1), Px(100, 50, 25, 128));  // premultiplied

    CDIBDC32* b = store.SourceByID(0x20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->StoreFlags(), 0u);
    EXPECT_EQ(CGraphicStore::Margin1(b), 0);
    EXPECT_EQ(PixelOf(b, 3, 3), Px(10, 20, 30, 255));
    EXPECT_EQ(store.SourceByID(0x30), nullptr);
}

TEST_F(GraphicStore, SameIDReplacesTheImage)
{
    ADD first;
    first.iID = 5;
    first.bytes = EncodePNG(Solid(2, 2, 255, 0, 0, 255), 2, 2, PNG_FORMAT_RGB);
    ADD second = first;
    second.bytes = EncodePNG(Solid(2, 2, 0, 0, 255, 255), 2, 2, PNG_FORMAT_RGB);
    Send(MSG_GRAPHIC_ADD, first);
    // The store's generation must change when an ID is replaced, so anything holding the old one
    // can tell it went stale.
    const uint32_t gen = store.Generation();
    Send(MSG_GRAPHIC_ADD, second);
    EXPECT_NE(store.Generation(), gen);
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(PixelOf(store.SourceByID(5), 0, 0), Px(0, 0, 255, 255));

    // An image that cannot be decoded still removes the one it replaces.
    ADD bad = first;
    // These bytes decode neither as PNG nor in the own format. The old image under ID 5 is removed
    // anyway, leaving a count of 0.
    bad.bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::string log = Logged(AddMessage(MSG_GRAPHIC_ADD, bad).get());
    EXPECT_NE(log.find("Load PNG failed: AddGraphcStore"), std::string::npos) << log;
    EXPECT_EQ(store.Count(), 0);
    bad.iFormat = CGraphicStore::FORMAT_OWN;
    EXPECT_NE(Logged(AddMessage(MSG_GRAPHIC_ADD, bad).get()).find("Error in LoadTCF1"), std::string::npos);
}

TEST_F(GraphicStore, The513thImageIsRefused)
{
    ADD a;
    a.iFormat = CGraphicStore::FORMAT_OWN;
    a.bytes = OwnFormat(Solid(1, 1, 1, 2, 3, 255), 1, 1);
    for (int i = 0; i < CGraphicStore::MAX_CANVASES; i++) {
        a.iID = 1000 + i;
        Send(MSG_GRAPHIC_ADD, a);
    }
    ASSERT_EQ(store.Count(), CGraphicStore::MAX_CANVASES);
    a.iID = 5000;
    const std::string log = Logged(AddMessage(MSG_GRAPHIC_ADD, a).get());
    // The refusal is a three-line block with a banner and the FULL message, and the refused ID
    // stays unknown.
    EXPECT_NE(log.find("*********************\n"), std::string::npos) << log;
    EXPECT_NE(log.find("GraphicStore is FULL!"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
    EXPECT_EQ(store.SourceByID(5000), nullptr);
    EXPECT_EQ(store.Count(), CGraphicStore::MAX_CANVASES);

    // The order of adding is kept: deleting one makes room for one.
    store.ProcessMessage(IntMessage(MSG_GRAPHIC_DELETE, {1000}).get());
    Send(MSG_GRAPHIC_ADD, a);
    EXPECT_NE(store.SourceByID(5000), nullptr);
}

TEST_F(GraphicStore, RecordsThatDoNotHoldTheirLengthChangeNothing)
{
    ADD keep;
    keep.iID = 9;
    keep.bytes = EncodePNG(Solid(2, 2, 9, 9, 9, 255), 2, 2, PNG_FORMAT_RGB);
    Send(MSG_GRAPHIC_ADD, keep);
    // Every case below must leave this very pointer under ID 9 and a count of 1.
    CDIBDC32* before = store.SourceByID(9);

    const std::vector<unsigned char> png = keep.bytes;
    struct CASE
    {
        const char* what;
        short sID;
        std::vector<int> ints;  // the record up to the length
        int iLength;
        size_t nBytes;  // bytes that follow
    } cases[] = {
        {"length beyond the data", MSG_GRAPHIC_ADD, {9, 0, 5}, (int)png.size() + 1, png.size()},
        {"negative length", MSG_GRAPHIC_ADD, {9, 0, 5}, -4, png.size()},
        {"huge length", MSG_GRAPHIC_ADD, {9, 0, 5}, 0x7FFFFFFF, png.size()},
        {"no length", MSG_GRAPHIC_ADD, {9, 0, 5}, 0, 0},
        {"margins announced, not sent", MSG_GRAPHIC_ADD, {9, 1}, 0, 0},
        {"no format", MSG_GRAPHIC_ADD, {9, 0}, 0, 0},
        {"empty", MSG_GRAPHIC_ADD, {}, 0, 0},
        {"cache add without its key", MSG_GRAPHIC_ADD_STORE, {9, 0, 5, 1, 2}, 0, 0},
        {"cache load without its key", MSG_GRAPHIC_ADD_CACHED, {9, 0, 5, 1}, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        CRVMSG msg(0, c.sID, 0, 1);
        for (int v : c.ints)
            msg.PutInt(v);
        // The length and the data are written only when bytes follow. Otherwise the message ends
        // right after the ints.
        if (c.nBytes) {
            msg.PutInt(c.iLength);
            msg.PutData(png.data(), (int)c.nBytes);
        }
        const std::string log = Logged(&msg);
        EXPECT_NE(log.find("cut short"), std::string::npos) << log;
        EXPECT_EQ(store.Count(), 1);
        EXPECT_EQ(store.SourceByID(9), before);
    }
}

TEST_F(GraphicStore, ImagesKeptInAndTakenFromTheCache)
{
    ADD a;
    a.iID = 1;
    a.iFormat = CGraphicStore::FORMAT_OWN;
    a.bytes = OwnFormat(Solid(2, 2, 0, 255, 0, 255), 2, 2);
    // An add with a key decodes the image and also caches the sent bytes under kKey as a graphic
    // resource.
    Send(MSG_GRAPHIC_ADD_STORE, a);
    ASSERT_NE(store.SourceByID(1), nullptr);
    CResourceData res;
    ASSERT_TRUE(m_cache.LoadResource(kKey, &res));
    EXPECT_EQ(res.m_iType, RESOURCE_TYPE_GRAPHIC);
    EXPECT_EQ(std::vector<unsigned char>(res.m_pData, res.m_pData + res.m_iLength), a.bytes);

    // The cached bytes under another ID, decoded by the format the message
    // names.
    ADD c;
    c.iID = 2;
    c.iFlags = 1;
    c.iMargin1 = 4;
    c.iMargin2 = 6;
    c.iFormat = CGraphicStore::FORMAT_OWN;
    // A cached load sends no bytes. The cached own-format bytes are decoded with this message's
    // own flags and margins, under ID 2.
    Send(MSG_GRAPHIC_ADD_CACHED, c);
    CDIBDC32* p = store.SourceByID(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CGraphicStore::Margin2(p), 6);
    // Premultiplying 255 by 255/256 gives 254.
    EXPECT_EQ(PixelOf(p, 1, 1), Px(0, 254, 0, 255));

    // A PNG from the cache.
    ADD png;
    png.iID = 3;
    png.bytes = EncodePNG(Solid(1, 1, 7, 8, 9, 255), 1, 1, PNG_FORMAT_RGB);
    Send(MSG_GRAPHIC_ADD_STORE, png);
    ADD cachedPng;
    cachedPng.iID = 4;
    // The default format is enough to decode the PNG now cached under kKey.
    Send(MSG_GRAPHIC_ADD_CACHED, cachedPng);
    EXPECT_EQ(PixelOf(store.SourceByID(4), 0, 0), Px(7, 8, 9, 255));

    // An image that fails to decode is not cached.
    ADD bad;
    bad.iID = 5;
    bad.bytes = {0x89, 'P', 'N', 'G'};
    // The PNG stored above still sits in the cache under the shared key, so it is unlinked first.
    // The check below then sees only what the bad add left.
    unlink((m_dir / "0102030405060708090A0B0C0D0E0F10.res").c_str());
    Send(MSG_GRAPHIC_ADD_STORE, bad);
    EXPECT_FALSE(m_cache.LoadResource(kKey, &res));

    // A key the cache does not hold empties the ID it names.
    const std::string log = Logged(AddMessage(MSG_GRAPHIC_ADD_CACHED, cachedPng).get());
    EXPECT_NE(log.find("Could not load resource"), std::string::npos);
    EXPECT_EQ(store.SourceByID(4), nullptr);
}

// 20173 with a template of the simulated controller's, and its shading
// parameters; the shading parameters run to the end of the message.
std::unique_ptr<CRVMSG> PrimitiveMessage(int iID, const std::vector<unsigned char>& tmpl, int iFormat = 10)
{
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, MSG_PRIMITIVE_ADD, 0, 1));
    SimPutPrimitive(*msg, iID, tmpl, SimNoShine());
    if (iFormat != 10) {
        // The function skips the first two ints, then writes the format over the next 32 bits in
        // place, leaving the rest of the record as SimPutPrimitive built it.
        msg->ResetRead();
        msg->GetInt();
        msg->GetInt();
        RVStore32(msg->GetReadPointer(), (unsigned)iFormat);
    }
    return msg;
}

std::unique_ptr<CRVMSG> PrimitiveImageMessage(int iImageID, int iPrimitiveID, uint32_t uColor, int iHeight)
{
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, MSG_GRAPHIC_ADD, 0, 1));
    SimPutPrimitiveImage(*msg, iImageID, iPrimitiveID, uColor, uColor, 255, iHeight);
    return msg;
}

TEST_F(GraphicStore, PrimitivesMakeFormatElevenImages)
{
    const std::vector<unsigned char> tmpl =
        SimShadeTemplateOf(std::vector<uint32_t>(6, SimShadePixel(16, 0, 0)), {}, 3, 2, 3, 2);
    // The debug level is needed for the add's trace line. The level goes back to warnings right
    // after.
    RVSetLogLevel(RV_LOG_DEBUG);
    EXPECT_NE(Logged(PrimitiveMessage(0x77, tmpl).get()).find("AddPrimitiveStore(0x00000077)"), std::string::npos);
    RVSetLogLevel(RV_LOG_WARN);
    ASSERT_EQ(store.PrimitiveCount(), 1);
    ASSERT_NE(store.PrimitiveByID(0x77), nullptr);
    EXPECT_EQ(store.PrimitiveByID(0x77)->Width(), 3);

    // An image in green, twice the template's height, premultiplied.
    store.ProcessMessage(PrimitiveImageMessage(5, 0x77, 0x00FF00, 4).get());
    CDIBDC32* pDib = store.SourceByID(5);
    ASSERT_NE(pDib, nullptr);
    ASSERT_NE(pDib->DibDC(), nullptr);
    EXPECT_EQ(pDib->DibDC()->DY(), 4);
    // The template is 3 by 2 and the image asks for a height of 4, so pixel (2, 3) lies in the
    // stretched part.
    EXPECT_EQ(PixelOf(pDib, 2, 3), Px(0, 253, 0, 255));  // 254 premultiplied by 255 / 256

    // The same ID again replaces the template.
    store.ProcessMessage(PrimitiveMessage(0x77, tmpl).get());
    EXPECT_EQ(store.PrimitiveCount(), 1);
}

TEST_F(GraphicStore, PrimitiveFailuresAreLogged)
{
    const std::vector<unsigned char> tmpl =
        SimShadeTemplateOf(std::vector<uint32_t>(4, SimShadePixel(16, 0, 0)), {}, 2, 2, 2, 2);
    struct Case
    {
        const char* name;
        std::unique_ptr<CRVMSG> msg;
        const char* log;
    } cases[] = {
        {"not format 10", PrimitiveMessage(1, tmpl, 5), "primitive in format 5"},
        {"template that does not load", PrimitiveMessage(1, std::vector<unsigned char>(16, 0)), "Load TCF1 failed"},
        {"cut short", IntMessage(MSG_PRIMITIVE_ADD, {1, 0, 10, 400}), "primitive record cut short"},
        {"image of a missing primitive", PrimitiveImageMessage(3, 99, 0xFFFFFF, 0), "Error in LoadTCF2:1"},
        {"image too tall to make", PrimitiveImageMessage(3, 98, 0xFFFFFF, 100000), "Error in LoadTCF2:2"},
        {"image record of a few bytes", IntMessage(MSG_GRAPHIC_ADD, {3, 0, 11, 8, 98, 0}), "Error in LoadTCF2:1"},
    };
    // Primitive 98 exists, so its image fails only at the second step, on size. The missing 99
    // fails at the first.
    store.ProcessMessage(PrimitiveMessage(98, tmpl).get());
    ASSERT_EQ(store.PrimitiveCount(), 1);
    for (Case& c : cases) {
        const std::string log = Logged(c.msg.get());
        EXPECT_NE(log.find(c.log), std::string::npos) << c.name << ": " << log;
    }
    // A template without its shading parameters is not kept.
    std::unique_ptr<CRVMSG> cut = PrimitiveMessage(2, tmpl);
    // Dropping the last 4 bytes leaves the shading parameters incomplete, so template 2 is not
    // kept and the count stays 1.
    cut->SetDataSize(cut->DataSize() - 4);
    EXPECT_NE(Logged(cut.get()).find("shading parameters cut short"), std::string::npos);
    EXPECT_EQ(store.PrimitiveCount(), 1);
    // No failed image message above left an image behind.
    EXPECT_EQ(store.Count(), 0);
}

TEST_F(GraphicStore, PrimitivesDeletedByIDAndAll)
{
    const std::vector<unsigned char> tmpl = SimShadeTemplateOf({}, {}, 0, 0, 2, 2);
    for (int id : {1, 2, 3})
        store.ProcessMessage(PrimitiveMessage(id, tmpl).get());
    ASSERT_EQ(store.PrimitiveCount(), 3);
    // Deleting by ID removes only that template. The clear afterwards removes all of them.
    store.ProcessMessage(IntMessage(MSG_PRIMITIVE_DELETE, {2}).get());
    EXPECT_EQ(store.PrimitiveCount(), 2);
    EXPECT_EQ(store.PrimitiveByID(2), nullptr);
    EXPECT_NE(store.PrimitiveByID(3), nullptr);
    store.ProcessMessage(IntMessage(MSG_PRIMITIVE_CLEAR, {}).get());
    EXPECT_EQ(store.PrimitiveCount(), 0);
    // The store holds at most 512.
    for (int id = 1; id <= CGraphicStore::MAX_PRIMITIVES; id++)
        store.ProcessMessage(PrimitiveMessage(id, tmpl).get());
    EXPECT_NE(Logged(PrimitiveMessage(CGraphicStore::MAX_PRIMITIVES + 1, tmpl).get()).find("primitive store is full"),
        std::string::npos);
    EXPECT_EQ(store.PrimitiveCount(), CGraphicStore::MAX_PRIMITIVES);
    EXPECT_EQ(store.PrimitiveByID(CGraphicStore::MAX_PRIMITIVES + 1), nullptr);
}

TEST_F(GraphicStore, LookupsAndReferences)
{
    ADD a;
    a.iID = 0x42;
    a.bytes = EncodePNG(Solid(1, 1, 1, 1, 1, 255), 1, 1, PNG_FORMAT_RGB);
    Send(MSG_GRAPHIC_ADD, a);
    CDIBDC32* p = store.RetainSourceByID(0x42);
    ASSERT_NE(p, nullptr);
    // The count of 2 is the store's reference plus the one RetainSourceByID took.
    EXPECT_EQ(p->RefCount(), 2);
    // Without a main window a removed image is released at once; the
    // reference taken keeps it alive.
    store.ProcessMessage(IntMessage(MSG_GRAPHIC_DELETE, {0x42}).get());
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(p->RefCount(), 1);
    p->Release();

    // Info level is needed for the missing-ID line. ID 0 logs nothing, so exactly one line
    // appears.
    RVSetLogLevel(RV_LOG_INFO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(store.SourceByID(7), nullptr);
    EXPECT_EQ(store.SourceByID(0), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error no item ID (0x00000007)"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);  // ID 0 asks for nothing
}

TEST(GraphicStoreTrash, NamesJoinTheGLTrash)
{
    // The trash is emptied before and after, so the counts start at 0 and nothing is left for
    // other tests. Negative names are not trashed, while 3 and 4 are.
    GLForgetTrash();
    CGraphicStore store;
    store.DeleteBuffer(-1);
    store.DeleteTexture(-5);
    EXPECT_EQ(GLTrashCount(), 0);
    store.DeleteBuffer(3);
    store.DeleteTexture(4);
    EXPECT_EQ(GLTrashCount(), 2);
    GLForgetTrash();
}

// With a main window: removals go through its garbage, and a clear makes the
// image surfaces let go of what they held.
class GraphicStoreWithWindow : public GraphicStore
{
protected:
    void SetUp() override
    {
        GraphicStore::SetUp();
        m_bRenderGLBefore = CSurf::g_bRenderGL;
        // Rendering is switched off before the window is built. TearDown destroys the window
        // before restoring the flag.
        CSurf::g_bRenderGL = 0;
        wnd.reset(new CMainWnd(nullptr, 1, 100, 100, 100, 100, 1));
    }
    void TearDown() override
    {
        wnd.reset();
        CSurf::g_bRenderGL = m_bRenderGLBefore;
        GraphicStore::TearDown();
    }
    std::unique_ptr<CMainWnd> wnd;
    int m_bRenderGLBefore = 0;
};

TEST_F(GraphicStoreWithWindow, RemovedImagesWaitInTheGarbage)
{
    ADD a;
    a.bytes = EncodePNG(Solid(1, 1, 1, 1, 1, 255), 1, 1, PNG_FORMAT_RGB);
    for (int id : {1, 2, 3}) {
        a.iID = id;
        Send(MSG_GRAPHIC_ADD, a);
    }
    CDIBDC32* one = store.RetainSourceByID(1);
    store.ProcessMessage(IntMessage(MSG_GRAPHIC_DELETE, {1}).get());
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(wnd->GarbageDIBs(), 1);
    // The count of 2 is the garbage holding the store's reference plus the one retained here.
    // Cleanup drops the first.
    EXPECT_EQ(one->RefCount(), 2);  // the garbage still holds the store's reference
    wnd->CleanupGarbage();
    EXPECT_EQ(wnd->GarbageDIBs(), 0);
    EXPECT_EQ(one->RefCount(), 1);
    one->Release();

    // Replacing an image throws the old one away the same way.
    Send(MSG_GRAPHIC_ADD, a);
    EXPECT_EQ(wnd->GarbageDIBs(), 1);

    store.ProcessMessage(IntMessage(MSG_GRAPHIC_CLEAR, {}).get());
    EXPECT_EQ(store.Count(), 0);
    // The count is 3: the replaced image plus the two that remain, 2 and the new 3.
    EXPECT_EQ(wnd->GarbageDIBs(), 3);
    wnd->CleanupGarbage();
}

TEST_F(GraphicStoreWithWindow, ClearMakesImageSurfacesLookAgain)
{
    CSurfImageStore* surf = new CSurfImageStore(wnd.get(), 5, CRVRect(0, 0, 10, 10), CRVRect(0, 0, 10, 10));
    wnd->AddChildTail(surf);
    // The reload flag is cleared first, so only the clear can set it again.
    surf->ClearStateFlags(CSurfImageStore::SS_IMAGE_RELOAD);
    store.ProcessMessage(IntMessage(MSG_GRAPHIC_CLEAR, {}).get());
    EXPECT_TRUE(surf->State() & CSurfImageStore::SS_IMAGE_RELOAD);
}

}  // namespace
