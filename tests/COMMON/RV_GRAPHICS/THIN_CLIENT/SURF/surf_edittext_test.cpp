// The edit field of the text entry: typing, editing keys, caret and
// selection, and touches, measured with a font whose characters are all 12
// pixels wide at size 24.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_fontserver.h"
#include "surf_edittext.h"
#include "surf_gradient.h"
#include "surf_rect.h"

namespace {

// Converts the field's text to wide characters; the length check returns an empty string without
// reading the data of an empty text.
std::wstring TextOf(CSurfEditText& e)
{
    CRVString s = e.GetText();
    s.ConvertTowchar_t();
    return s.GetLength() > 0 ? std::wstring(static_cast<const wchar_t*>(s.GetData())) : std::wstring();
}

// One input: a character, a key code, or a touch (down, move, up) at x.
struct INPUT
{
    // eKind picks the handler Apply calls; iValue is the character code, the key code or the x of
    // the touch.
    enum { CHAR, KEY, DOWN, MOVE, UP } eKind;
    int iValue;
};

INPUT Ch(int c) { return {INPUT::CHAR, c}; }
INPUT Key(int k) { return {INPUT::KEY, k}; }
INPUT Down(int x) { return {INPUT::DOWN, x}; }
INPUT Move(int x) { return {INPUT::MOVE, x}; }
INPUT Up(int x) { return {INPUT::UP, x}; }

// One table row: the inputs are applied to a new field holding pszInitial, then text, caret,
// anchor and IsModified are compared with the last four members.
struct EDIT_CASE
{
    const char* pszName;
    const wchar_t* pszInitial;
    std::vector<INPUT> inputs;
    const wchar_t* pszText;
    // Caret and anchor are gap indices from 0 to the text length; they are equal when nothing is
    // selected.
    int iCaret;
    int iAnchor;
    int bModified;
};

class EditText : public ::testing::Test
{
protected:
    // Each call replaces root, so no state carries over from the previous field. The field is 28
    // high with font size 24; at 12 pixels a character the default width of 240 holds 20
    // characters.
    void Make(const wchar_t* pszInitial, int iWidth = 240)
    {
        root.reset(new CSurf(nullptr, 1, CRVRect(0, 0, 800, 600), CRVRect(0, 0, 600, 800)));
        edit = new CSurfEditText(
            root.get(), CRVRect(0, 0, iWidth, 28), CRVRect(0, 0, iWidth, 28), CRVString(pszInitial), 24);
        root->AddChildTail(edit);
    }
    // Touches go in at y 10, inside the 28-pixel height, in orientation 0.
    void Apply(const INPUT& in)
    {
        switch (in.eKind) {
        case INPUT::CHAR:
            edit->OnChar(in.iValue, 0);
            break;
        case INPUT::KEY:
            edit->OnKeyDown(in.iValue, 0);
            break;
        case INPUT::DOWN:
            edit->OnTouchDown(ORIENT_0, POINT {in.iValue, 10}, 0, nullptr);
            break;
        case INPUT::MOVE:
            edit->OnTouchMove(ORIENT_0, POINT {in.iValue, 10}, 0);
            break;
        case INPUT::UP:
            edit->OnTouchUp(ORIENT_0, POINT {in.iValue, 10}, 0);
            break;
        }
    }
    CFakeFontServer font;  // 12 pixels a character at size 24
    std::unique_ptr<CSurf> root;
    CSurfEditText* edit = nullptr;
};

TEST_F(EditText, InputsGiveTextCaretAndSelection)
{
    // A new field starts with all its text selected: caret 3, anchor 0. Touch rows read the gaps
    // at multiples of 12: 17 lies 5 from gap 1 and 7 from gap 2; 18 lies 6 from each, and the tie
    // goes to 1. Down(48), Move(13) starts at gap 4 and ends at gap 1, so caret 1 and anchor 4.
    // Ch(46) is a character and Key(46) the delete key, and they behave differently.
    const EDIT_CASE cases[] = {
        {"nothing typed keeps the initial text selected", L"abc", {}, L"abc", 3, 0, 0},
        {"a character replaces the selected initial text", L"abc", {Ch('x')}, L"x", 1, 1, 1},
        {"typing goes on after the caret", L"abc", {Ch('x'), Ch(L'ü'), Ch('z')}, L"xüz", 3, 3, 1},
        {"backspace with everything selected empties the field", L"abc", {Ch(8)}, L"", 0, 0, 1},
        {"backspace with the middle selected takes one more", L"abc", {Down(12), Move(24), Ch(8)}, L"c", 0, 0, 1},
        {"backspace at the start changes nothing", L"abc", {Key(37), Ch(8)}, L"abc", 0, 0, 0},
        {"left collapses to the start and stays at 0", L"abc", {Key(37), Key(37)}, L"abc", 0, 0, 0},
        {"right collapses to the end and stays there", L"abc", {Key(39), Key(39)}, L"abc", 3, 3, 0},
        {"left from a collapsed caret moves one back", L"abc", {Key(39), Key(37)}, L"abc", 2, 2, 0},
        {"backspace in the middle", L"abc", {Key(39), Key(37), Ch(8)}, L"ac", 1, 1, 1},
        {"delete at the end does nothing", L"abc", {Key(39), Key(46)}, L"abc", 3, 3, 0},
        {"delete at the start takes the next character, unmodified", L"abc", {Key(37), Key(46)}, L"bc", 0, 0, 0},
        {"delete ignores a selection", L"abc", {Down(36), Move(12), Key(46)}, L"ac", 1, 3, 0},
        {"46 over a selection deletes it and inserts nothing", L"abc", {Ch(46)}, L"", 0, 0, 1},
        {"46 without a selection is a full stop", L"abc", {Key(39), Ch(46)}, L"abc.", 4, 4, 1},
        {"0 over a selection only deletes it", L"abc", {Ch(0)}, L"", 0, 0, 1},
        {"tab and 16 are ignored", L"abc", {Ch(9), Ch(16)}, L"abc", 3, 0, 0},
        {"home and end", L"abc", {Key(36), Ch('x'), Key(35), Ch('y')}, L"xabcy", 5, 5, 1},
        {"a touch places the caret at the nearest gap", L"abcd", {Down(17), Up(17)}, L"abcd", 1, 1, 0},
        {"a tie goes to the smaller index", L"abcd", {Down(18), Up(18)}, L"abcd", 1, 1, 0},
        {"a drag selects backwards", L"abcd", {Down(48), Move(13), Up(13)}, L"abcd", 1, 4, 0},
        {"typing over a dragged selection", L"abcd", {Down(12), Move(36), Up(36), Ch('X')}, L"aXd", 2, 2, 1},
        {"upper and lower letters of the Latin-1 and beyond", L"", {Ch(L'ß'), Ch(0x4E2D)}, L"ß\x4E2D", 2, 2, 1},
    };
    // Make runs for every row, so each row starts from its own initial text; SCOPED_TRACE names
    // the row that fails.
    for (const EDIT_CASE& c : cases) {
        SCOPED_TRACE(c.pszName);
        Make(c.pszInitial);
        for (const INPUT& in : c.inputs)
            Apply(in);
        EXPECT_EQ(std::wstring(c.pszText), TextOf(*edit));
        EXPECT_EQ(c.iCaret, edit->Caret());
        EXPECT_EQ(c.iAnchor, edit->Anchor());
        EXPECT_EQ(c.bModified, edit->IsModified());
    }
}

TEST_F(EditText, ACharacterWithinOneWOfTheEdgeIsRefused)
{
    // 120 pixels: ten characters of 12. The tenth still fits (108 + 12 is
    // not more than 120), an eleventh would not.
    Make(L"", 120);
    // Twelve characters are offered; 'k' and 'l' are refused because the ten before them already
    // fill 120 pixels.
    for (int i = 0; i < 12; i++)
        edit->OnChar('a' + i, 0);
    EXPECT_EQ(L"abcdefghij", TextOf(*edit));
    EXPECT_EQ(10, edit->Caret());
    // Over a selection the width is measured once the selection is gone.
    edit->SelectAll();
    edit->OnKeyDown(39, 0);
    edit->OnTouchDown(ORIENT_0, POINT {96, 5}, 0, nullptr);
    edit->OnTouchMove(ORIENT_0, POINT {108, 5}, 0);  // selects "i"
    // With "i" removed, nine characters take 108 pixels and 'z' fits; measured with the selection
    // still in place the text would reach 132 and be refused.
    edit->OnChar('z', 0);
    EXPECT_EQ(L"abcdefghzj", TextOf(*edit));
}

TEST_F(EditText, CaretPositionsCountTrailingSpacesAndTheEditingPixel)
{
    // The table reads as 12 per character plus the editing pixel, with 8 more for each space at
    // the end of the measured prefix: index 3 follows "ab " and gives 36 + 1 + 8. Index 5 ends in
    // 'c', so the spaces add nothing: 60 + 1. Index 0 gives 0, and indices below 0 or above 5 give
    // the values of 0 and 5.
    Make(L"ab  c");
    struct
    {
        int i, x;
    } const table[] = {
        {0, 0},
        {-3, 0},
        {1, 13},
        {2, 25},
        {3, 36 + 1 + 8},
        {4, 48 + 1 + 16},
        {5, 61},
        {9, 61},
    };
    for (auto& t : table)
        EXPECT_EQ(t.x, edit->XCaretPos(t.i)) << t.i;
}

TEST_F(EditText, HighlightAndCaretFollowTheSelection)
{
    Make(L"abc");
    // Begun with everything selected: the highlight spans it at alpha 64,
    // the caret stands one pixel left of the gap after the text.
    CSurfGradient* h = edit->HighlightSurf();
    CSurfRect* caret = edit->CaretSurf();
    // Width 37 is XCaretPos(3): three characters of 12 plus the editing pixel.
    EXPECT_EQ(CRVRect(0, 0, 37, 28), h->Position(ORIENT_0));
    EXPECT_EQ(64, h->Alpha());
    EXPECT_EQ(CRVRect(36, 0, 2, 28), caret->Position(ORIENT_0));
    EXPECT_EQ(CSurfEditText::ID_CARET, caret->ID());
    EXPECT_EQ(CSurfEditText::ID_HIGHLIGHT, h->ID());
    // Key 37 collapses to gap 0: XCaretPos(0) is 0, so the 2-pixel caret starts at -1 and the
    // highlight drops to alpha 0.
    edit->OnKeyDown(37, 0);
    EXPECT_EQ(0, h->Alpha());
    EXPECT_EQ(CRVRect(-1, 0, 2, 28), caret->Position(ORIENT_0));
}

TEST_F(EditText, DragReportsWhetherThePointLeftTheField)
{
    Make(L"abcd");
    // x 250 lies right of the 240-pixel field, and 2 is expected; the touch at 0 inside the field
    // gives 1 and starts a selection.
    EXPECT_EQ(2, edit->OnTouchDown(ORIENT_0, POINT {250, 5}, 0, nullptr));  // right of the field
    EXPECT_EQ(1, edit->OnTouchDown(ORIENT_0, POINT {0, 5}, 0, nullptr));
    EXPECT_EQ(1, edit->OnTouchMove(ORIENT_0, POINT {3, 5}, 0));     // same gap
    EXPECT_EQ(2, edit->OnTouchMove(ORIENT_0, POINT {24, 5}, 0));    // moved, still inside
    EXPECT_EQ(1, edit->OnTouchMove(ORIENT_0, POINT {300, 40}, 0));  // moved and left
    // The point beyond the right edge puts the caret at the last gap, 4.
    EXPECT_EQ(4, edit->Caret());
    EXPECT_EQ(2, edit->OnTouchUp(ORIENT_0, POINT {300, 40}, 0));
    EXPECT_EQ(0, edit->IsSelecting());
    // Once the touch is up, a move inside the field gives 2, as for a point outside it.
    EXPECT_EQ(2, edit->OnTouchMove(ORIENT_0, POINT {12, 5}, 0));  // not selecting any more
}

TEST_F(EditText, SelectedTextIsTheSpanBetweenAnchorAndCaret)
{
    Make(L"Küche 2");
    CRVString s = edit->SelectedText();
    EXPECT_TRUE(s == L"Küche 2");
    // Gap 1 to gap 4 covers characters 1 to 3, "üch".
    edit->OnTouchDown(ORIENT_0, POINT {12, 5}, 0, nullptr);
    edit->OnTouchMove(ORIENT_0, POINT {48, 5}, 0);
    s = edit->SelectedText();
    EXPECT_TRUE(s == L"üch");
    edit->OnKeyDown(39, 0);
    EXPECT_TRUE(edit->SelectedText().IsEmpty());
}

}  // namespace
