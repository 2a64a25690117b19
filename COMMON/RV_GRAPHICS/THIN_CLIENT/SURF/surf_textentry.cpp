// The text-entry dialog: layout from message 20132, slides, keys.
#include "surf_textentry.h"

#include "FontServer.h"
#include "rvcritical.h"
#include "rvmsg.h"
#include "surf_animation.h"
#include "surf_edittext.h"
#include "surf_image_store.h"
#include "surf_rect.h"
#include "surf_text.h"
#include "surf_timer.h"

#include <algorithm>

namespace {

// The 20132 description after the entry ID.
struct ENTRY_DESCRIPTION
{
    CRVString sTitle;
    CRVString sInitial;
    int iIcon = 0;
    int iKeyIcon = 0;
    int iKeyNormal = 0;
    int iKeyPressed = 0;
};

// Shrinks a rectangle by d on every side, so width and height each lose 2*d; for example
// (10,20,100,36) with d = 2 gives (12,22,96,32).
CRVRect Inset(const CRVRect& rc, int d) { return CRVRect(rc.x + d, rc.y + d, rc.width - 2 * d, rc.height - 2 * d); }

// Uses the same image ID for both image slots and appends the icon as the parent's last child, so
// it draws over the children added before it and is asked first for touches.
CSurfImageStore* MakeIcon(CSurf* pParent, CRVRect rc0, CRVRect rc1, int iImageID)
{
    CSurfImageStore* p = new CSurfImageStore(pParent, CKeyboardHeader::ID_DECOR, rc0, rc1);
    p->SetImageIDs(iImageID, iImageID);
    p->Attribs(CKeyboardHeader::ICON_ATTRIBUTES);
    pParent->AddChildTail(p);
    return p;
}

// Appends a rounded rectangle as the parent's last child; the returned pointer allows further
// setup such as recolouring.
CSurfRect* MakeRect(CSurf* pParent, CRVRect rc0, CRVRect rc1, unsigned int uColor, int iRadius)
{
    CSurfRect* p = new CSurfRect(pParent, CKeyboardHeader::ID_DECOR, rc0, rc1, uColor);
    p->SetRadius(iRadius);
    pParent->AddChildTail(p);
    return p;
}

// A text's properties as the controller would send them, so that the title
// goes through the text surface's one way of taking them.
void SetTextProps(CSurfText* pText, const CRVString& sText, unsigned int uColor, int iSize)
{
    // Writes the fields in the order SetSurfaceProps reads them: string, colour, size byte, then
    // three zero bytes; ResetRead rewinds the message so the reader starts at the string.
    CRVMSG props(0, 0, 64 + (unsigned int)sText.GetByteLength(), 1);
    props.PutString(sText);
    props.PutColorBYTE(uColor);
    props.PutBYTE((unsigned char)iSize);
    props.PutBYTE(0);  // alignment
    props.PutBYTE(0);  // layout style
    props.PutBYTE(0);  // line spacing
    props.ResetRead();
    pText->SetSurfaceProps(&props, 0);
}

}  // namespace

// ---- the key ----

CKeyboardKey::CKeyboardKey(CSurf* pParent, CKeyHandler* pHandler, CRVRect rc0, CRVRect rc1, CSurfTextEntry*,
    int iNormalID, int iPressedID, int iIconID)
    : CSurfButton(pParent, ID_KEY, rc0, rc1, SURF_KIND_BUTTON), m_pHandler(pHandler)
{
    // Only orientation 0's images are given; orientation 1 shows none.
    m_iImageID[BUTTON_IMAGE_NORMAL][0] = iNormalID;
    m_iImageID[BUTTON_IMAGE_PRESSED][0] = iPressedID;
    m_iImageID[BUTTON_IMAGE_ON][0] = iPressedID;
    m_iImageID[BUTTON_IMAGE_FOURTH][0] = iPressedID;
    // These offsets centre the icon in each orientation's key; with the 48-pixel close key and the
    // 32-pixel icon, (48 - 32) / 2 = 8 on each axis.
    const int d0 = (rc0.width - ICON_SIDE) / 2, d1 = (rc1.width - ICON_SIDE) / 2;
    MakeIcon(this, CRVRect(d0, (rc0.height - ICON_SIDE) / 2, ICON_SIDE, ICON_SIDE),
        CRVRect(d1, (rc1.height - ICON_SIDE) / 2, ICON_SIDE, ICON_SIDE), iIconID);
}

int CKeyboardKey::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int, CClipStack*)
{
    // The point is relative to the key, so it is checked against the key's own width and height
    // for the current orientation; a point outside is left for other surfaces.
    const CRVRect& rc = m_rcPos[OrientIndex(eOrient)];
    if (pt.x < 0 || pt.y < 0 || pt.x >= rc.width || pt.y >= rc.height)
        return TOUCH_NOT_TAKEN;
    // The handler runs on touch-down, not on release, after the pressed face and the click sound.
    SetPressedLevel(LEVEL_FULL);
    m_bPressed = 1;
    m_pContext->PlaySound();
    if (m_pHandler)
        m_pHandler->OnKeyboardKey(this);
    return 1;
}

// ---- the panel ----

int CKeyboardHeader::PanelWidth(int iScreenWidth, ORIENT eOrient, int iTextWidth)
{
    // For example, a screen 1280 wide in ORIENT_0 gives 1280 * 2 / 3 = 853; a 900-pixel initial
    // text widens this to min(950, 1280) = 950.
    int w = std::max(400, eOrient == ORIENT_1 ? iScreenWidth * 4 / 5 : iScreenWidth * 2 / 3);
    if (iTextWidth + 50 > w)
        w = std::min(iTextWidth + 50, iScreenWidth);
    return w;
}

CKeyboardHeader::CKeyboardHeader(CSurfTextEntry* pParent, CRVRect rc0, CRVRect rc1, CRVMSG* pMsg)
    : CSurf(pParent, ID_HEADER, rc0, rc1), m_iEntryID(0), m_pEditText(nullptr), m_pCloseKey(nullptr)
{
    ENTRY_DESCRIPTION d;
    // The fields are read in the fixed 20132 order; the entry ID is kept so both results can name
    // the entry.
    m_iEntryID = pMsg->GetInt();
    pMsg->GetString(&d.sTitle);
    pMsg->GetString(&d.sInitial);
    d.iIcon = pMsg->GetInt();
    d.iKeyIcon = pMsg->GetInt();
    d.iKeyNormal = pMsg->GetInt();
    d.iKeyPressed = pMsg->GetInt();

    // Without a font server the text counts as 0 wide, so the panel keeps its base width.
    const int iTextWidth = g_pFontServer ? g_pFontServer->GetTextExtent(FONT_SIZE, d.sInitial).cx : 0;
    // Per orientation: icon, key, title, frame, field background, field.
    CRVRect rc[2][6];
    const CRVRect screen[2] = {rc0, rc1};
    for (int o = 0; o < 2; o++) {
        const int W = screen[o].width, H = screen[o].height;
        const int pw = PanelWidth(W, (ORIENT)o, iTextWidth);
        // The icon's left edge lies about 152 pixels left of the panel, and H / 2 - 64 centres the
        // 128-pixel icon vertically.
        rc[o][0] = CRVRect(W / 2 - pw / 2 - 152, H / 2 - 64, ICON_SIDE, ICON_SIDE);
        rc[o][1] = CRVRect(W - 58, 10, KEY_SIDE, KEY_SIDE);
        const CRVRect panel((W - pw) / 2, (H - PANEL_HEIGHT) / 2, pw, PANEL_HEIGHT);
        // The title row starts 10 pixels into the panel and runs to the screen's right edge, 24
        // high, at the panel's top.
        rc[o][2] = CRVRect(panel.x + 10, panel.y, W - (panel.x + 10), 24);
        // The frame is the bottom 36 pixels of the 72-high panel.
        rc[o][3] = CRVRect(panel.x, panel.y + PANEL_HEIGHT - 36, pw, 36);
        rc[o][4] = Inset(rc[o][3], 2);
        const CRVRect field = Inset(rc[o][4], 2);
        // The field is the frame inset by 2 twice, then 6 more on the left; a 600-wide frame gives
        // 596, then 592, then a 586-wide, 28-high edit field.
        rc[o][5] = CRVRect(field.x + 6, field.y, field.width - 6, field.height);
    }
    // The order of the appends sets the drawing and touch order, so the edit field, added last,
    // lies on top.
    MakeIcon(this, rc[0][0], rc[1][0], d.iIcon);
    m_pCloseKey = new CKeyboardKey(this, this, rc[0][1], rc[1][1], pParent, d.iKeyNormal, d.iKeyPressed, d.iKeyIcon);
    AddChildTail(m_pCloseKey);
    CSurfText* pTitle = new CSurfText(this, ID_DECOR, rc[0][2], rc[1][2], SURF_KIND_TEXT);
    SetTextProps(pTitle, d.sTitle, TITLE_COLOR, FONT_SIZE);
    pTitle->Attribs(TITLE_ATTRIBUTES);
    AddChildTail(pTitle);
    MakeRect(this, rc[0][3], rc[1][3], FRAME_COLOR, 8);
    CSurfRect* pBack = MakeRect(this, rc[0][4], rc[1][4], FIELD_COLOR, 6);
    // The FIELD_COLOR passed at creation is replaced by white in both orientations.
    pBack->SetColor(ORIENT_0, FIELD_WHITE);
    pBack->SetColor(ORIENT_1, FIELD_WHITE);
    m_pEditText = new CSurfEditText(this, rc[0][5], rc[1][5], d.sInitial, FONT_SIZE);
    AddChildTail(m_pEditText);
}

void CKeyboardHeader::OnKeyboardKey(CKeyboardKey*)
{
    // Cancel reports flag 0 with an empty string.
    m_pContext->DismissKeyboardWithResult(m_iEntryID, 0, CRVString());
}

void CKeyboardHeader::HandleCharMessage(int iChar, int iFlags)
{
    // Enter reports flag 1 with the field's current text and is not passed on to the field.
    if (iChar == CSurfTextEntry::CHAR_ENTER) {
        m_pContext->DismissKeyboardWithResult(m_iEntryID, 1, m_pEditText->GetText());
        return;
    }
    m_pEditText->OnChar(iChar, iFlags);
}

void CKeyboardHeader::HandleKeyMessage(int iKey, int iFlags) { m_pEditText->OnKeyDown(iKey, iFlags); }

// ---- the dialog ----

CSurfTextEntry::CSurfTextEntry(CSurf* pParent, CRVRect rc0, CRVRect rc1, CRVMSG* pMsg)
    : CSurf(pParent, ID_ENTRY, rc0, rc1), m_pBackdrop(nullptr), m_pHeader(nullptr)
{
    // Both children cover the whole dialog in its own coordinates; the backdrop is added first, so
    // the panel lies over it.
    const CRVRect full0(0, 0, rc0.width, rc0.height), full1(0, 0, rc1.width, rc1.height);
    m_pBackdrop = new CSurfRect(this, ID_BACKDROP, full0, full1, 0);
    AddChildTail(m_pBackdrop);
    m_pHeader = new CKeyboardHeader(this, full0, full1, pMsg);
    AddChildTail(m_pHeader);
}

// The children go with the base.
CSurfTextEntry::~CSurfTextEntry() = default;

int CSurfTextEntry::OnTouchDown(ORIENT eOrient, POINT pt, unsigned int uIndex, CClipStack* pClip)
{
    // The children are offered the touch as usual, but their answer is discarded and the touch
    // always counts as taken.
    CSurf::OnTouchDown(eOrient, pt, uIndex, pClip);
    return 1;
}

int CSurfTextEntry::OnTouchUp(ORIENT eOrient, POINT pt, unsigned int uIndex)
{
    CSurf::OnTouchUp(eOrient, pt, uIndex);
    return 1;
}

void CSurfTextEntry::StartSlide(ORIENT eOrient, ANIMATION_TYPE eType)
{
    const int i = OrientIndex(eOrient);
    const CRVRect R(0, 0, m_rcPos[i].width, m_rcPos[i].height);
    // This is the screen shifted down by its own height, so the panel starts or ends just off the
    // bottom edge.
    const CRVRect below(R.x, R.y + R.height, R.width, R.height);
    const int bIn = eType == SLIDE_IN;
    {
        // Reset under the list lock: a round that ends now cannot report
        // this slide done.
        CRVHold animating(m_pContext->AnimationLock());
        m_pContext->ResetWaitAnimations();
        if (bIn)
            m_pHeader->SetPosition(eOrient, below, 1);
        m_pHeader->Animate(eOrient, AK_POSITION, bIn ? below : R, bIn ? R : below, 0, SLIDE_MS, 0, ACCEL_TRAPEZOID,
            ANIMATION_TERM_WAIT);
        m_pBackdrop->SetPosition(eOrient, R, 1);
        // Coming in, the backdrop fades from 0 to BACKDROP_ALPHA while its tilt goes from 80 to 0;
        // going out, it fades to 0 while tilting from 0 to -80.
        m_pBackdrop->SetRotation(0, bIn ? BACKDROP_TILT : 0);
        m_pBackdrop->SetAlpha(bIn ? 0 : BACKDROP_ALPHA, 1);
        m_pBackdrop->Animate(
            AK_ALPHA, bIn ? 0 : BACKDROP_ALPHA, bIn ? BACKDROP_ALPHA : 0, SLIDE_MS, 0, ACCEL_LINEAR, 0);
        m_pBackdrop->Animate(
            AK_ROTATE_X, bIn ? BACKDROP_TILT : 0, bIn ? 0 : -BACKDROP_TILT, SLIDE_MS, 0, ACCEL_LINEAR, 0);
    }
    // The new animations are synced to the current clock only after the animation lock is
    // released.
    m_pContext->SyncAnimations(SurfNow());
}

void CSurfTextEntry::AnimateInOut(ORIENT eOrient, ANIMATION_TYPE eType)
{
    CSurfContext* pContext = m_pContext;
    {
        // The tree lock is held only while the slide is set up; the wait happens after this scope
        // ends.
        CRVHold tree(pContext->TreeLock());
        StartSlide(eOrient, eType);
    }
    pContext->WaitAnimations();
}

void CSurfTextEntry::HandleCharMessage(int iChar, int iFlags) { m_pHeader->HandleCharMessage(iChar, iFlags); }

void CSurfTextEntry::HandleKeyMessage(int iKey, int iFlags) { m_pHeader->HandleKeyMessage(iKey, iFlags); }
