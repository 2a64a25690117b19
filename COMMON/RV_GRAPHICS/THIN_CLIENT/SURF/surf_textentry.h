// The text-entry dialog the engine builds itself when the controller asks
// for a line of text (message 20132): a dimmed backdrop, and a panel with an
// icon, a title, a one-line edit field and a close key. Enter accepts, the
// close key cancels; the main window sends the result (20208).
//
// Every surface of the dialog carries an ID from the engine's reserved range
// 0xFC000000 .. 0xFC000007, so none collides with the controller's.
#pragma once

#include "surf_button.h"

class CRVMSG;
class CSurfEditText;
class CSurfRect;
class CSurfTextEntry;

// Who hears that a key of the dialog was pressed.
class CKeyHandler
{
public:
    virtual ~CKeyHandler() = default;
    virtual void OnKeyboardKey(class CKeyboardKey* pKey) = 0;
};

// A key of the dialog (the close key): a button that calls its handler when
// touched, showing an icon centred on it.
class CKeyboardKey : public CSurfButton
{
public:
    enum : int { ID_KEY = (int)0xFC000003 };
    enum { ICON_SIDE = 32 };

    // pEntry is not used; normal and pressed image (the pressed one also as
    // the on and fourth image), icon image.
    CKeyboardKey(CSurf* pParent, CKeyHandler* pHandler, CRVRect rc0, CRVRect rc1, CSurfTextEntry* pEntry, int iNormalID,
        int iPressedID, int iIconID);

    using CSurfButton::OnTouchDown;
    // Outside: 2. Inside: the pressed face at once, the click, the handler; 1.
    int OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip) override;

protected:
    CKeyHandler* m_pHandler;
};

// The panel: icon, close key, title, field frame and background, edit field.
class CKeyboardHeader : public CSurf, public CKeyHandler
{
public:
    enum : int { ID_HEADER = (int)0xFC000001, ID_DECOR = (int)0xFC000002 };
    enum { FONT_SIZE = 24, PANEL_HEIGHT = 72, ICON_SIDE = 128, KEY_SIDE = 48 };
    enum { TITLE_COLOR = 0x10C7D2, FRAME_COLOR = 0x787878, FIELD_COLOR = 0x1E1E1E, FIELD_WHITE = 0xFFFFFF };
    enum { ICON_ATTRIBUTES = 0x30000, TITLE_ATTRIBUTES = 0x10000 };

    // Reads the 20132 description from pMsg.
    CKeyboardHeader(CSurfTextEntry* pParent, CRVRect rc0, CRVRect rc1, CRVMSG* pMsg);

    // The close key: cancel.
    void OnKeyboardKey(CKeyboardKey* pKey) override;
    // 157 accepts; everything else goes to the edit field.
    void HandleCharMessage(int iChar, int iFlags);
    void HandleKeyMessage(int iKey, int iFlags);

    int EntryID() const { return m_iEntryID; }
    CSurfEditText* EditText() const { return m_pEditText; }
    CKeyboardKey* CloseKey() const { return m_pCloseKey; }
    // Panel width for a screen width, orientation and initial text width.
    static int PanelWidth(int iScreenWidth, ORIENT eOrient, int iTextWidth);

protected:
    int m_iEntryID;
    CSurfEditText* m_pEditText;
    CKeyboardKey* m_pCloseKey;
};

// The dialog's root over the whole screen: the backdrop and the panel.
class CSurfTextEntry : public CSurf
{
public:
    enum : int { ID_ENTRY = (int)0xFC000000, ID_BACKDROP = (int)0xFC000004 };
    enum { CHAR_ENTER = 157 };
    enum { SLIDE_MS = 500, BACKDROP_ALPHA = 101, BACKDROP_TILT = 80 };
    enum ANIMATION_TYPE { SLIDE_IN = 0, SLIDE_OUT = 1 };

    CSurfTextEntry(CSurf* pParent, CRVRect rc0, CRVRect rc1, CRVMSG* pMsg);
    ~CSurfTextEntry() override;

    // No touch reaches the screen below the dialog.
    using CSurf::OnTouchDown;
    int OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip) override;
    int OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex) override;

    // Slides in or out and waits for the slide (at most 2 s). Called without
    // the tree lock, which it takes for the start.
    void AnimateInOut(ORIENT eOrient, ANIMATION_TYPE eType);
    // The start of that slide, under the tree lock the caller holds; the
    // caller waits (Context()->WaitAnimations()) once it has let go.
    void StartSlide(ORIENT eOrient, ANIMATION_TYPE eType);
    void HandleCharMessage(int iChar, int iFlags);
    void HandleKeyMessage(int iKey, int iFlags);

    CKeyboardHeader* Header() const { return m_pHeader; }
    CSurfRect* Backdrop() const { return m_pBackdrop; }

protected:
    CSurfRect* m_pBackdrop;
    CKeyboardHeader* m_pHeader;
};
