// Button, button-bar and tool-bar button properties as the controller sends
// them, in every variant and kind, followed by hostile attribute commands,
// slide commands and touches on a tree without a main window. Besides ASan,
// the levels must stay within 0 to 32 (the overlay level within 0 to 255)
// whatever arrives.
#include "fuzz_check.h"
#include "fuzz_reader.h"
#include "rvmsg.h"
#include "surf_button.h"
#include "surf_buttonbar.h"
#include "surf_toolbar.h"
#include "surfattrs.h"

#include <stdint.h>

namespace {
void CheckLevels(const CSurfButton& b)
{
    FuzzCheck(b.PressedLevel() >= 0 && b.PressedLevel() <= 32);
    FuzzCheck(b.OnLevel() >= 0 && b.OnLevel() <= 32);
    FuzzCheck(b.ThirdLevel() >= 0 && b.ThirdLevel() <= 32);
    FuzzCheck(b.OverlayLevel() >= 0 && b.OverlayLevel() <= 255);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReader in(data, size);
    static const int kKinds[] = {SURF_KIND_BUTTON, SURF_KIND_BUTTON_OVERLAY, SURF_KIND_BUTTON_BLEND,
        SURF_KIND_TOOLBAR_BUTTON, SURF_KIND_TOOLBAR_BUTTON_ALPHA, SURF_KIND_BAR_BUTTON};
    const int iKind = kKinds[in.Byte() % 6];
    const int iAttribs = in.Int(), iVariant = in.Byte();
    const CRVRect rc((int8_t)in.Byte(), (int8_t)in.Byte(), in.Byte(), in.Byte());
    const CRVRect parentRc(0, 0, in.Byte(), in.Byte());

    CSurf root(nullptr, 1, parentRc, parentRc);
    CSurfButtonBar* pBar = nullptr;
    CSurfButton* pButton;
    if (iKind == SURF_KIND_BAR_BUTTON) {
        pBar = new CSurfButtonBar(&root, 2, parentRc, parentRc);
        root.AddChildTail(pBar);
        pButton = static_cast<CSurfButton*>(pBar->CreateSubSurface(iKind, 3, rc, rc));
        pBar->AddChildTail(pButton);
    } else if (iKind == SURF_KIND_TOOLBAR_BUTTON || iKind == SURF_KIND_TOOLBAR_BUTTON_ALPHA) {
        pButton = new CSurfToolBarButton(&root, 3, rc, rc, iKind);
        root.AddChildTail(pButton);
    } else {
        pButton = new CSurfButton(&root, 3, rc, rc, iKind);
        root.AddChildTail(pButton);
    }
    pButton->Attribs(iAttribs);

    // The property payload: at most 200 bytes of the input.
    size_t n;
    const uint8_t* p = in.Take(in.Byte() < 200 ? 200 : 100, &n);
    CRVMSG props(0, 20117, 0, 1);
    props.PutDataNoAlign(p, (int)n);
    props.ResetRead();
    if (pBar) {
        pBar->Attribs(iAttribs);
        pBar->SetSurfaceProps(&props, iVariant);
        props.ResetRead();
    }
    pButton->SetSurfaceProps(&props, iVariant);
    CheckLevels(*pButton);

    // Then commands and touches until the input runs out.
    CClipStack clip(parentRc);
    while (!in.Done()) {
        const int a = in.Int(), b = in.Int(), t = in.Word() % 300;
        const POINT pt {(int16_t)in.Word(), (int16_t)in.Word()};
        switch (in.Byte() % 8) {
        case 0:
            pButton->SetAttribute(a, b, t);
            break;
        case 1:
            pButton->SetAttributeExt(a, b, in.Int(), t);
            break;
        case 2:
            pButton->OnTouchDown(ORIENT_0, pt, 0, &clip);
            break;
        case 3:
            pButton->OnTouchMove(ORIENT_0, pt, 0);
            break;
        case 4:
            pButton->OnTouchUp(ORIENT_0, pt, 0);
            break;
        case 5:
            pButton->OnTouchCancel(ORIENT_0, pt);
            break;
        case 6:
            pButton->MoveCommand(ORIENT_0, a % 6 - 1, b, CRVRect());
            break;
        default:
            pButton->ExecuteTimer();
            pButton->HitTest(ORIENT_0, pt, &clip);
            break;
        }
        CheckLevels(*pButton);
    }
    return 0;
}
