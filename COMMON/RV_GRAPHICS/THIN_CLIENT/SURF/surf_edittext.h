// CSurfEditText: the one-line edit field of the text entry.
//
// A black text on the field's background with a caret (a 2-pixel rectangle
// that does not blink) and a selection highlight, both its children. Editing
// begins with the whole initial text selected, so the first character typed
// replaces it. Characters come from OnChar, the editing keys from OnKeyDown,
// and the caret and selection follow touches and drags. A character that
// would leave less than the width of "W" to the field's right edge is
// refused.
//
// Every operation runs under the tree lock.
#pragma once

#include "rvstring.h"
#include "surf_text.h"

class CSurfGradient;
class CSurfRect;

class CSurfEditText : public CSurfText
{
public:
    // Surface IDs the engine reserves for itself.
    enum : int { ID_EDIT = (int)0xFC000005, ID_CARET = (int)0xFC000006, ID_HIGHLIGHT = (int)0xFC000007 };
    // Characters (OnChar) and key codes (OnKeyDown) the field knows. Home
    // and End are the desktop's additions to the arrows.
    enum {
        CHAR_NONE = 0,
        CHAR_BACKSPACE = 8,
        CHAR_TAB = 9,
        CHAR_IGNORED = 16,
        CHAR_STOP_AFTER_SELECTION = 46,
        KEY_END = 35,
        KEY_HOME = 36,
        KEY_LEFT = 37,
        KEY_RIGHT = 39,
        KEY_DELETE = 46,
    };
    enum { HIGHLIGHT_COLOR = 0x8080FF, HIGHLIGHT_ALPHA = 64, TRAILING_SPACE_WIDTH = 8, CARET_WIDTH = 2 };
    enum { LAYOUT_EDIT = 3 };

    CSurfEditText(CSurf* pParent, CRVRect rc0, CRVRect rc1, CRVString sText, int iFontSize);
    ~CSurfEditText() override;

    using CSurf::OnTouchDown;
    using CSurf::OnTouchMove;
    int OnTouchMove(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    int OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip) override;
    int OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex) override;
    virtual void OnKeyDown(int iKey, int iFlags);
    virtual void OnChar(int iChar, int iFlags);
    virtual int IsDrawable() { return 1; }

    // The whole text selected, caret at its end; once.
    void BeginEdit();
    // Places the caret and the highlight for the orientation, without a
    // redraw request.
    void UpdateHighlight(ORIENT eOrient);
    // Pixels from the field's left edge to the caret before character i.
    int XCaretPos(int i);
    // The caret index nearest to x (the smaller on a tie).
    int CharPos(int x);
    // The text; an empty string when the field holds no character.
    CRVString GetText();
    int IsModified() const { return m_bModified; }
    int IsCancelled() const { return m_bCancelled; }

    // Desktop editing: everything selected (Ctrl+A), and the selected text
    // (Ctrl+C; empty without a selection).
    void SelectAll();
    CRVString SelectedText();

    int Caret() const { return m_iCaret; }
    int Anchor() const { return m_iAnchor; }
    int IsEditing() const { return m_bEditing; }
    int IsSelecting() const { return m_bSelecting; }
    CSurfRect* CaretSurf() const { return m_pCaret; }
    CSurfGradient* HighlightSurf() const { return m_pHighlight; }

protected:
    int Length() const { return m_sText.GetLength() > 0 ? m_sText.GetLength() : 0; }
    // Width of the first n characters of s at the orientation's used size.
    int PrefixWidth(const CRVString& s, int n, ORIENT eOrient);
    // Deletes the selection; 1 when there was one.
    int DeleteSelection();
    // Characters [iFrom, iTo) replaced by sInsert (wide).
    void Splice(int iFrom, int iTo, const wchar_t* pszInsert, int nInsert);
    // After an edit: anchor at the caret, rasterised again, redrawn.
    void Changed(int bModified);
    // Both orientations' caret and highlight, then a redraw request.
    void Refresh();
    int Inside(ORIENT eOrient, POINT pt) const;

    int m_bEditing;
    int m_iCaret;   // characters
    int m_iAnchor;  // the selection runs between anchor and caret
    int m_bSelecting;
    int m_bInside;
    CRVString m_sStart;  // the text when editing began
    int m_bModified;
    int m_bCancelled;
    CSurfRect* m_pCaret;
    CSurfGradient* m_pHighlight;
};
