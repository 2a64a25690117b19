// CSurfEditText: typing, caret, selection and touches of the edit field.
#include "surf_edittext.h"

#include "FontServer.h"
#include "mainwnd.h"
#include "surf_gradient.h"
#include "surf_rect.h"

#include <string>

namespace {

// The characters of a string as wide text (narrow ones are ISO 8859-1).
std::wstring Wide(const CRVString& s)
{
    const int n = s.GetLength();
    if (n <= 0)
        return std::wstring();
    if (s.GetType() == TYPE_WCHAR)
        return std::wstring(static_cast<const wchar_t*>(s.GetData()), (size_t)n);
    const unsigned char* p = static_cast<const unsigned char*>(s.GetData());
    return std::wstring(p, p + n);
}

// Longest text a string buffer holds in the wide form, which every edit
// makes of it.
const int kMaxChars = RVSTRING_MAX_BYTES / (int)sizeof(wchar_t) - 1;

}  // namespace

CSurfEditText::CSurfEditText(CSurf* pParent, CRVRect rc0, CRVRect rc1, CRVString sText, int iFontSize)
    : CSurfText(pParent, ID_EDIT, rc0, rc1, SURF_KIND_TEXT),
      m_bEditing(0),
      m_iCaret(0),
      m_iAnchor(0),
      m_bSelecting(0),
      m_bInside(0),
      m_bModified(0),
      m_bCancelled(0),
      m_pCaret(nullptr),
      m_pHighlight(nullptr)
{
    // Text longer than kMaxChars is cut here, so that every later edit, which works on the wide
    // form, still fits a string buffer.
    m_sText = sText;
    if (m_sText.GetLength() > kMaxChars)
        m_sText = m_sText.Left(kMaxChars);
    m_uColor = 0;
    // Both orientations' used sizes start at the requested size; PrefixWidth measures with the
    // used size of the orientation it is given.
    m_iFontSize = m_iUsedSize[0] = m_iUsedSize[1] = iFontSize;
    m_iLayoutStyle = LAYOUT_EDIT;
    // Marks the appearance as changed, so the text is drawn at the next render.
    m_iState |= SS_APPEARANCE;

    // The caret starts at x 0 with the field's full height in each orientation; UpdateHighlight
    // moves it to its real place.
    CRVRect rcCaret0(0, 0, CARET_WIDTH, rc0.height);
    CRVRect rcCaret1(0, 0, CARET_WIDTH, rc1.height);
    m_pCaret = new CSurfRect(this, ID_CARET, rcCaret0, rcCaret1, 0);
    AddChildTail(m_pCaret);
    // The highlight starts with zero width and alpha 0, so it is invisible until UpdateHighlight
    // gives it a width.
    m_pHighlight = new CSurfGradient(this, ID_HIGHLIGHT, CRVRect(0, 0, 0, rc0.height), CRVRect(0, 0, 0, rc1.height));
    m_pHighlight->SetColors(HIGHLIGHT_COLOR, HIGHLIGHT_COLOR);
    m_pHighlight->SetAlpha(0, 1);
    AddChildTail(m_pHighlight);
    // Selects the whole initial text, so the first character typed replaces it.
    BeginEdit();
}

// The caret and highlight are children: the base deletes them.
CSurfEditText::~CSurfEditText() = default;

void CSurfEditText::BeginEdit()
{
    // Once editing, a second call returns at once, so a caret that a touch has just placed is not
    // reset to select-all.
    if (m_bEditing)
        return;
    m_sStart = m_sText;
    m_bEditing = 1;
    m_iAnchor = 0;
    m_iCaret = Length();
    // Both orientations are updated, so the caret and highlight are already in place if the
    // orientation turns.
    UpdateHighlight(ORIENT_0);
    UpdateHighlight(ORIENT_1);
}

int CSurfEditText::PrefixWidth(const CRVString& s, int n, ORIENT eOrient)
{
    // A count of zero or below, or no font server, measures as 0 pixels.
    if (n <= 0 || !g_pFontServer)
        return 0;
    const std::wstring w = Wide(s);
    // n is held to the text's length; CharPos asks for indexes up to Length() on a string with one
    // extra character.
    if (n > (int)w.size())
        n = (int)w.size();
    return g_pFontServer->GetTextExtent(m_iUsedSize[OrientIndex(eOrient)], w.data(), n).cx;
}

int CSurfEditText::XCaretPos(int i)
{
    if (i <= 0)
        return 0;
    const ORIENT o = CMainWnd::m_eOrientation;
    const std::wstring w = Wide(m_sText);
    if (i > (int)w.size())
        i = (int)w.size();
    // One pixel is added while editing, and each space just before index i adds
    // TRAILING_SPACE_WIDTH. For example, the caret after "ab  " is the width of "ab" + 1 + 16.
    int x = PrefixWidth(m_sText, i, o) + (m_bEditing ? 1 : 0);
    // Font servers measure no advance for trailing spaces.
    for (int k = i - 1; k >= 0 && w[(size_t)k] == L' '; k--)
        x += TRAILING_SPACE_WIDTH;
    return x;
}

int CSurfEditText::CharPos(int x)
{
    const ORIENT o = CMainWnd::m_eOrientation;
    CRVString s(m_sText);
    s += L" ";
    const int n = Length();
    int iBest = 0;
    int iBestDist = -1;
    // Every caret index from 0 to n is measured, and the index whose prefix width is closest to x
    // wins. The strict < keeps the smaller index on a tie: with widths 0, 7, 14 and x 10, the
    // distances are 10, 3, 4, which gives 1.
    for (int i = 0; i <= n; i++) {
        const int d = PrefixWidth(s, i, o) - x;
        const int iDist = d < 0 ? -d : d;
        if (iBestDist < 0 || iDist < iBestDist) {
            iBest = i;
            iBestDist = iDist;
        }
    }
    return iBest;
}

void CSurfEditText::UpdateHighlight(ORIENT eOrient)
{
    const int iHeight = m_rcPos[OrientIndex(eOrient)].height;
    const int iLow = m_iAnchor < m_iCaret ? m_iAnchor : m_iCaret;
    const int iHigh = m_iAnchor < m_iCaret ? m_iCaret : m_iAnchor;
    // A non-empty selection spans from the x of its low end to the x of its high end, and it shows
    // only while editing.
    if (iLow != iHigh) {
        const int x0 = XCaretPos(iLow);
        m_pHighlight->SetPosition(eOrient, CRVRect(x0, 0, XCaretPos(iHigh) - x0, iHeight), 1);
        m_pHighlight->SetAlpha(m_bEditing ? HIGHLIGHT_ALPHA : 0, 1);
    } else {
        m_pHighlight->SetAlpha(0, 1);
    }
    // The 2-pixel caret starts one pixel left of the caret's x, so it sits across that position.
    m_pCaret->SetPosition(eOrient, CRVRect(XCaretPos(m_iCaret) - 1, 0, CARET_WIDTH, iHeight), 1);
}

void CSurfEditText::Refresh()
{
    UpdateHighlight(ORIENT_0);
    UpdateHighlight(ORIENT_1);
    Invalidate();
}

void CSurfEditText::Splice(int iFrom, int iTo, const wchar_t* pszInsert, int nInsert)
{
    // Indexes count wide characters. iFrom must not exceed the text's length, or
    // std::wstring::replace throws.
    std::wstring w = Wide(m_sText);
    w.replace((size_t)iFrom, (size_t)(iTo - iFrom), pszInsert, (size_t)nInsert);
    m_sText = CRVString(w.c_str());
}

int CSurfEditText::DeleteSelection()
{
    if (m_iAnchor == m_iCaret)
        return 0;
    const int n = Length();
    int iLow = m_iAnchor < m_iCaret ? m_iAnchor : m_iCaret;
    int iHigh = m_iAnchor < m_iCaret ? m_iCaret : m_iAnchor;
    // Both ends are held to the text's length before the splice.
    iLow = iLow > n ? n : iLow;
    iHigh = iHigh > n ? n : iHigh;
    Splice(iLow, iHigh, L"", 0);
    // The caret and the anchor meet at the start of the removed range.
    m_iCaret = m_iAnchor = iLow;
    return 1;
}

void CSurfEditText::Changed(int bModified)
{
    // Collapses the selection. A zero rendered width together with SS_APPEARANCE makes the text
    // rasterised again.
    m_iAnchor = m_iCaret;
    m_iRenderedWidth = 0;
    m_iState |= SS_APPEARANCE;
    Refresh();
    // Once set, m_bModified stays set for the life of the field.
    if (bModified)
        m_bModified = 1;
}

void CSurfEditText::OnChar(int iChar, int)
{
    // Tab and CHAR_IGNORED do nothing at all; they do not even remove the selection.
    if (iChar == CHAR_TAB || iChar == CHAR_IGNORED)
        return;
    // Every other character first removes the selection, so typing replaces selected text.
    const int bDeleted = DeleteSelection();
    // CHAR_STOP_AFTER_SELECTION ends once a selection has been deleted. With no selection it goes
    // on below and is inserted like any other character.
    if (bDeleted && iChar == CHAR_STOP_AFTER_SELECTION) {
        Changed(1);
        return;
    }
    // CHAR_NONE only completes a deletion.
    if (iChar == CHAR_NONE) {
        if (bDeleted)
            Changed(1);
        return;
    }
    if (iChar == CHAR_BACKSPACE) {
        if (m_iCaret > 0) {
            Splice(m_iCaret - 1, m_iCaret, L"", 0);
            m_iCaret--;
        } else if (!bDeleted) {
            // At the start of the text with no selection removed, nothing changes and no redraw is
            // requested.
            return;  // nothing before the caret
        }
        Changed(1);
        return;
    }
    const ORIENT o = CMainWnd::m_eOrientation;
    // The whole current text plus one "W" is measured against the field's width. For example, a
    // field of 100, text of 90 and a "W" of 12 give 102 > 100, so the character is refused.
    const int iRoom = m_rcPos[OrientIndex(o)].width;
    const int iWidth = PrefixWidth(m_sText, Length(), o) + PrefixWidth(CRVString(L"W"), 1, o);
    if (iWidth > iRoom || Length() >= kMaxChars) {
        // A refused character still leaves the selection deleted and redrawn.
        if (bDeleted)
            Changed(1);
        return;
    }
    // The character code is narrowed to a single wchar_t.
    const wchar_t c = (wchar_t)iChar;
    Splice(m_iCaret, m_iCaret, &c, 1);
    m_iCaret++;
    Changed(1);
}

void CSurfEditText::OnKeyDown(int iKey, int)
{
    const int n = Length();
    const int iLow = m_iAnchor < m_iCaret ? m_iAnchor : m_iCaret;
    const int iHigh = m_iAnchor < m_iCaret ? m_iCaret : m_iAnchor;
    switch (iKey) {
    case KEY_DELETE:
        // Delete removes only the character after the caret. It does not touch the selection and
        // does not call Changed.
        if (m_iCaret < n) {
            Splice(m_iCaret, m_iCaret + 1, L"", 0);
            m_iRenderedWidth = 0;
            m_iState |= SS_APPEARANCE;
        }
        break;
    case KEY_RIGHT:
        // Right moves one past the selection's high end: a selection of 2..5 puts the caret at 6.
        // Left moves one before the low end. Both collapse the selection.
        m_iCaret = iHigh < n ? iHigh + 1 : n;
        m_iAnchor = m_iCaret;
        break;
    case KEY_LEFT:
        m_iCaret = iLow > 0 ? iLow - 1 : 0;
        m_iAnchor = m_iCaret;
        break;
    case KEY_HOME:
        m_iCaret = m_iAnchor = 0;
        break;
    case KEY_END:
        m_iCaret = m_iAnchor = n;
        break;
    default:
        break;
    }
    // Every key, even an unknown one, refreshes the caret and highlight.
    Refresh();
}

void CSurfEditText::SelectAll()
{
    // Starts editing if it has not begun yet (otherwise this is a no-op), then selects everything.
    BeginEdit();
    m_iAnchor = 0;
    m_iCaret = Length();
    Refresh();
}

CRVString CSurfEditText::SelectedText()
{
    const int n = Length();
    int iLow = m_iAnchor < m_iCaret ? m_iAnchor : m_iCaret;
    int iHigh = m_iAnchor < m_iCaret ? m_iCaret : m_iAnchor;
    // Only the high end is held to the length; a low end at or past it gives an empty string.
    iHigh = iHigh > n ? n : iHigh;
    if (iLow >= iHigh)
        return CRVString();
    return CRVString(Wide(m_sText).substr((size_t)iLow, (size_t)(iHigh - iLow)).c_str());
}

CRVString CSurfEditText::GetText()
{
    if (Length() == 0)
        return CRVString();
    return CRVString(m_sText);
}

int CSurfEditText::Inside(ORIENT eOrient, POINT pt) const
{
    const CRVRect& rc = m_rcPos[OrientIndex(eOrient)];
    // pt is local to the field; the right and bottom edges are outside.
    return pt.x >= 0 && pt.y >= 0 && pt.x < rc.width && pt.y < rc.height;
}

int CSurfEditText::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int, CClipStack*)
{
    // A touch outside the field is left for other surfaces.
    if (!Inside(eOrient, pt))
        return TOUCH_NOT_TAKEN;
    // The caret and anchor meet at the touch; later drags move only the caret, so the selection
    // grows from here.
    m_iCaret = m_iAnchor = CharPos(pt.x);
    m_bSelecting = 1;
    m_bInside = 1;
    BeginEdit();
    Refresh();
    return 1;
}

int CSurfEditText::OnTouchMove(ORIENT eOrient, POINT pt, unsigned int)
{
    // Only a drag that began in the field is followed.
    if (!m_bSelecting)
        return TOUCH_NOT_TAKEN;
    const int iPos = CharPos(pt.x);
    // If the index is unchanged, the move is taken and nothing is redrawn.
    if (iPos == m_iCaret)
        return 1;
    m_iCaret = iPos;
    Refresh();
    // After moving the caret, the move is reported as taken only when the touch has crossed the
    // field's edge since the last move; otherwise it returns TOUCH_NOT_TAKEN.
    const int bInside = Inside(eOrient, pt);
    if (bInside == m_bInside)
        return TOUCH_NOT_TAKEN;
    m_bInside = bInside;
    return 1;
}

int CSurfEditText::OnTouchUp(ORIENT eOrient, POINT pt, unsigned int)
{
    // Selecting ends wherever the release happens. A release outside the field leaves the caret
    // where the last drag put it.
    m_bSelecting = 0;
    if (!Inside(eOrient, pt))
        return TOUCH_NOT_TAKEN;
    // The anchor stays at the touch-down index, so the selection runs from the press to the
    // release.
    m_iCaret = CharPos(pt.x);
    Refresh();
    return 1;
}
