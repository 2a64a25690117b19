// The text entry driven by the controller (20132, 20133) and by the user
// (characters, keys, the close key), with the result 20208 compared byte for
// byte as it arrives at the controller.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "dispatch_fixture.h"
#include "fake_fontserver.h"
#include "surf_edittext.h"
#include "surf_test_clock.h"
#include "surf_textentry.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void Le32(Bytes* p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p->push_back((unsigned char)(v >> (8 * i)));
}

// 20208 as the controller must see it: ID, accepted, then the string
// (count word, bit 31 for 16-bit characters, characters, zero padding).
Bytes Result(int iID, int bAccepted, const std::u16string& text, bool bWide)
{
    Bytes b;
    Le32(&b, (uint32_t)iID);
    Le32(&b, (uint32_t)bAccepted);
    const uint32_t n = (uint32_t)text.size() * (bWide ? 2 : 1);
    Le32(&b, n | (bWide ? 0x80000000u : 0u));
    for (char16_t c : text) {
        b.push_back((unsigned char)c);
        if (bWide)
            b.push_back((unsigned char)(c >> 8));
    }
    while (b.size() % 4)
        b.push_back(0);
    return b;
}

class TextEntry : public DispatchFixture
{
protected:
    void SetUp() override { ConnectPeer(); }
    // 20132 with narrow title and initial text.
    void Open(int iID, const char* pszInitial, int bCutShort = 0)
    {
        CRVMSG msg(0, MSG_TEXT_ENTRY_OPEN, 64 + (unsigned int)strlen(pszInitial), 1);
        msg.PutInt(iID);
        if (!bCutShort) {
            msg.PutString(CRVString("Rename"));
            msg.PutString(CRVString(pszInitial));
            for (int i = 0; i < 4; i++)
                msg.PutInt(900 + i);  // images the store does not hold
        }
        Process(msg);
    }
    void Close()
    {
        CRVMSG msg(0, MSG_TEXT_ENTRY_CLOSE, 0, 1);
        Process(msg);
    }
    CSurf* Find(int iID)
    {
        CRVHold tree(m_pWnd->TreeLock());
        return m_pWnd->FindSurface(iID);
    }
    int Entries()
    {
        int n = 0;
        for (CSurf* p = m_pWnd->FirstChild(); p; p = p->NextSibling())
            n += p->ID() == CSurfTextEntry::ID_ENTRY;
        return n;
    }
    // The next frame must be 20208 with exactly these bytes.
    void ExpectResult(const Bytes& want)
    {
        RAW_FRAME f;
        ASSERT_TRUE(m_peer.ReadFrame(&f, 2000)) << "no 20208";
        EXPECT_EQ(MSG_TEXT_ENTRY_RESULT, f.sMessage);
        EXPECT_EQ(want, Bytes(f.data.begin(), f.data.end()));
    }
    CFakeFontServer m_Font;  // 12 pixels a character at size 24
};

TEST_F(TextEntry, TheDialogIsMadeOfReservedSurfacesLaidOutOnTheScreen)
{
    Open(5, "Kitchen");
    for (unsigned int id = 0xFC000000u; id <= 0xFC000007u; id++) {
        if (id == 0xFC000002u)
            continue;  // the decorations: several share it
        EXPECT_NE(nullptr, Find((int)id)) << std::hex << id;
    }
    EXPECT_EQ(m_pWnd->LastChild(), Find(CSurfTextEntry::ID_ENTRY));
    // 800 x 480 in orientation 0: a panel of 2/3 of 800 = 533 centred;
    // 480 x 800 in orientation 1: at least 400.
    struct
    {
        int iID;
        ORIENT o;
        CRVRect rc;
    } const table[] = {
        {CKeyboardKey::ID_KEY, ORIENT_0, CRVRect(742, 10, 48, 48)},
        {CKeyboardKey::ID_KEY, ORIENT_1, CRVRect(422, 10, 48, 48)},
        {CSurfEditText::ID_EDIT, ORIENT_0, CRVRect(133 + 10, 204 + 40, 533 - 14, 28)},
        {CSurfEditText::ID_EDIT, ORIENT_1, CRVRect(40 + 10, 364 + 40, 400 - 14, 28)},
        {CSurfTextEntry::ID_BACKDROP, ORIENT_0, CRVRect(0, 0, 800, 480)},
    };
    for (auto& t : table)
        EXPECT_EQ(t.rc, Find(t.iID)->Position(t.o)) << std::hex << t.iID << " " << t.o;
    // The icon sits left of the panel, the title above the field.
    CSurf* pHeader = Find(CKeyboardHeader::ID_HEADER);
    CSurf* pIcon = pHeader->FirstChild();
    EXPECT_EQ(CRVRect(400 - 266 - 152, 240 - 64, 128, 128), pIcon->Position(ORIENT_0));
    CSurf* pTitle = pIcon->NextSibling()->NextSibling();
    EXPECT_EQ(CRVRect(143, 204, 800 - 143, 24), pTitle->Position(ORIENT_0));
}

TEST_F(TextEntry, PanelWidthFollowsALongInitialText)
{
    struct
    {
        int W;
        ORIENT o;
        int iText, iWant;
    } const table[] = {
        {800, ORIENT_0, 100, 533},
        {480, ORIENT_1, 100, 400},
        {300, ORIENT_0, 0, 400},
        {800, ORIENT_0, 600, 650},
        {800, ORIENT_0, 5000, 800},
    };
    for (auto& t : table)
        EXPECT_EQ(t.iWant, CKeyboardHeader::PanelWidth(t.W, t.o, t.iText)) << t.W << " " << t.iText;
}

TEST_F(TextEntry, EnterAtOnceReturnsTheInitialText)
{
    Open(77, "Kitchen");
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(77, 1, u"Kitchen", false));
    EXPECT_EQ(nullptr, Find(CSurfTextEntry::ID_ENTRY));
    EXPECT_EQ(nullptr, m_pWnd->m_pTextEntry);
}

TEST_F(TextEntry, TypedTextComesBackAsSixteenBitCharacters)
{
    Open(3, "Kitchen");
    for (wchar_t c : std::wstring(L"Küche 2"))
        m_pWnd->OnChar((int)c);
    m_pWnd->OnKey(37);  // editing keys reach the field too
    m_pWnd->OnChar(8);
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(3, 1, u"Küche2", true));
}

TEST_F(TextEntry, EmptiedFieldReturnsAnEmptyText)
{
    Open(4, "abc");
    m_pWnd->OnChar(8);
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(4, 1, u"", true));
}

TEST_F(TextEntry, TheCloseKeyCancelsWithAnEmptyText)
{
    CSurfTestClock clock;
    Open(9, "Kitchen");
    // The panel slides in from below the screen before its key can be hit.
    m_pWnd->AnimationRound();
    clock.Set(600);
    m_pWnd->AnimationRound();
    m_pWnd->OnChar('x');
    // The key's middle, (766, 34) in pixels, in window points from the bottom.
    m_pWnd->OnMouseDown(766, 480 - 34);
    ExpectResult(Result(9, 0, u"", true));
    m_pWnd->OnMouseUp(766, 480 - 34);
    EXPECT_EQ(nullptr, Find(CSurfTextEntry::ID_ENTRY));
    // Keys after it are ignored.
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectNothingSent();
}

TEST_F(TextEntry, TouchesOutsideTheDialogReachNothingBelow)
{
    CSurf* pBelow = AddPlain(12, m_pWnd);
    pBelow->Attribs(CSurf::SA_TOUCHABLE);
    Open(1, "x");
    m_pWnd->OnMouseDown(5, 480 - 5);
    m_pWnd->OnMouseUp(5, 480 - 5);
    ExpectNothingSent();  // no 20204 of surface 12, no swipe
}

TEST_F(TextEntry, TheControllerWithdrawsTheDialogWithoutAResult)
{
    Open(1, "x");
    Close();
    EXPECT_EQ(nullptr, Find(CSurfTextEntry::ID_ENTRY));
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectNothingSent();
    Close();  // nothing open: nothing happens
    EXPECT_EQ(0, Entries());
}

TEST_F(TextEntry, ASecondDescriptionReplacesTheFirstSilently)
{
    Open(1, "first");
    Open(2, "second");
    EXPECT_EQ(1, Entries());
    ExpectNothingSent();
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(2, 1, u"second", false));
}

TEST_F(TextEntry, ABadDescriptionOpensNothing)
{
    Open(1, "", 1);
    EXPECT_EQ(0, Entries());
    EXPECT_EQ(nullptr, m_pWnd->m_pTextEntry);
}

TEST_F(TextEntry, AnInitialTextAtTheWideStringLimitComesBackWhole)
{
    // The longest wide text a string holds: 4999 characters.
    const std::u16string s(RVSTRING_MAX_BYTES / 4 - 1, u'\x4E2D');
    CRVMSG msg(0, MSG_TEXT_ENTRY_OPEN, 64 + 2 * (unsigned int)s.size(), 1);
    msg.PutInt(6);
    msg.PutString(CRVString("Rename"));
    msg.PutString(CRVString(std::wstring(s.begin(), s.end()).c_str()));
    for (int i = 0; i < 4; i++)
        msg.PutInt(0);
    Process(msg);
    // The panel takes the whole screen's width; nothing more fits the field.
    CSurf* pFrame = Find(CKeyboardHeader::ID_HEADER)->FirstChild()->NextSibling()->NextSibling()->NextSibling();
    EXPECT_EQ(800, pFrame->Position(ORIENT_0).width);
    m_pWnd->OnKey(39);
    m_pWnd->OnChar('a');
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(6, 1, s, true));
}

TEST_F(TextEntry, ANarrowInitialTextBeyondTheWideLimitIsCutAtACharacter)
{
    // A message carries twice as many narrow characters as wide ones; the
    // field keeps what it could edit.
    std::string s(RV_MAX_MSG_STRING, 'a');
    Open(6, s.c_str());
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(6, 1, std::u16string(RVSTRING_MAX_BYTES / 4 - 1, u'a'), false));
}

TEST_F(TextEntry, AnEntryOpensWhileTheScreenTurns)
{
    m_pWnd->StartOrientationTurn(ORIENT_1);
    Open(8, "turn");
    m_pWnd->OnChar('!');
    m_pWnd->OnChar(CSurfTextEntry::CHAR_ENTER);
    ExpectResult(Result(8, 1, u"!", true));
}

TEST_F(TextEntry, ThePanelSlidesUpAndTheBackdropFadesInOverHalfASecond)
{
    CSurfTestClock clock;
    Open(1, "x");
    CSurf* pHeader = Find(CKeyboardHeader::ID_HEADER);
    CSurf* pBackdrop = Find(CSurfTextEntry::ID_BACKDROP);
    EXPECT_EQ(CRVRect(0, 480, 800, 480), pHeader->Position(ORIENT_0));
    EXPECT_EQ(0, pBackdrop->Alpha());
    EXPECT_EQ(80, pBackdrop->GetRotation(0));
    m_pWnd->AnimationRound();
    clock.Set(250);
    m_pWnd->AnimationRound();
    const int y = pHeader->Position(ORIENT_0).y;
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 480);
    EXPECT_GT(pBackdrop->Alpha(), 0);
    EXPECT_LT(pBackdrop->Alpha(), 101);
    clock.Set(600);
    m_pWnd->AnimationRound();
    EXPECT_EQ(CRVRect(0, 0, 800, 480), pHeader->Position(ORIENT_0));
    EXPECT_EQ(101, pBackdrop->Alpha());
    EXPECT_EQ(0, pBackdrop->GetRotation(0));
}

TEST_F(TextEntry, SelectAllAndSelectedTextServeCopy)
{
    EXPECT_TRUE(m_pWnd->SelectedText().IsEmpty());  // no entry
    Open(1, "abc");
    m_pWnd->OnKey(39);
    EXPECT_TRUE(m_pWnd->SelectedText().IsEmpty());
    m_pWnd->SelectAllText();
    EXPECT_TRUE(m_pWnd->SelectedText() == "abc");
}

}  // namespace
