// The messages that build the demo panel and change it as the user taps.
#include "demo_ui.h"

#include "rvutf8.h"
#include "sim_shade.h"

namespace {

int PageID(int iPage) { return DEMO_ID_PAGE * (iPage + 1); }

CRVRect Shifted(const CRVRect& rc, int dx) { return CRVRect(rc.x + dx, rc.y, rc.width, rc.height); }

void Send(CSimBatch& batch, const DEMO_SEND& send)
{
    if (batch.Records() > 0)
        send(batch.Message());
}

void Send(const CSimAnimation& animation, const DEMO_SEND& send, bool bSync = false)
{
    CRVMSG msg(0, animation.MessageID(bSync), 0, 1);
    animation.Write(&msg);
    send(msg);
}

// A video pane looks at whether it is visible when told to: enabling the
// camera once the panel is there starts it if its page is on.
void SendCameraEnable(const DEMO_STATE& state, const DEMO_SEND& send)
{
    enum { VIDEO_ENABLE = 0x20000 };
    if (state.camera.strURL.empty())
        return;
    CSimBatch enable(SIM_MSG_SET_ATTRIBUTE);
    enable.Attribute(DEMO_ID_CAMERA_VIDEO, VIDEO_ENABLE, 1, 0);
    Send(enable, send);
}

// Pressed parts shrink to this (per mille) and spring back when let go.
enum { PRESSED_SCALE = 960, PRESS_MS = 80, RELEASE_MS = 160 };

}  // namespace

namespace {
// A template of the given size and corner radius, and its normal and pressed
// images, each a gradient from the first colour to the second.
void SendFaces(int iPrimitive, const CRVRect& rc, int iRadius, unsigned short uShine, int iNormal,
    const unsigned int normal[2], int iPressed, const unsigned int pressed[2], const DEMO_SEND& send)
{
    SIM_SHADE_SHAPE shape;
    shape.iWidth = rc.width;
    shape.iHeight = rc.height;
    shape.iRadius = iRadius;
    SIM_SHADING shading;
    shading.iFlags = 0x4;  // outline pixels blend onto the edge layer
    shading.uShine0 = uShine;
    CRVMSG msg(0, 0, 0, 1);
    SimPutPrimitive(msg, iPrimitive, SimShadeTemplate(shape), shading);
    send(msg);
    SimPutPrimitiveImage(msg, iNormal, iPrimitive, normal[0], normal[1], 255, 0);
    send(msg);
    SimPutPrimitiveImage(msg, iPressed, iPrimitive, pressed[0], pressed[1], 255, 0);
    send(msg);
}
}  // namespace

void DemoSendButtonFaces(const DEMO_SEND& send)
{
    // Pressed keys light up in the accent colour; pressed tiles a little.
    const unsigned int key[2] = {0x33415F, DEMO_COLOR_BUTTON}, keyPressed[2] = {0x6FA4FF, DEMO_COLOR_ACCENT};
    SendFaces(
        DEMO_PRIMITIVE_KEY, kDemoMinusButton, 14, 90, DEMO_IMAGE_KEY, key, DEMO_IMAGE_KEY_PRESSED, keyPressed, send);
    const unsigned int tile[2] = {0x1F2839, DEMO_COLOR_TILE}, tilePressed[2] = {0x2C3852, 0x222B3F};
    SendFaces(DEMO_PRIMITIVE_TILE, DemoLightTileRect(0), 16, 24, DEMO_IMAGE_TILE, tile, DEMO_IMAGE_TILE_PRESSED,
        tilePressed, send);
}

void DemoSendPanel(const DEMO_STATE& state, const char* pszSystemName, const DEMO_SEND& send)
{
    DemoSendButtonFaces(send);

    // A session start on a viewer that still shows an earlier one begins
    // from an empty screen.
    CSimBatch clear(SIM_MSG_CLEAR_SURFACE);
    clear.Begin(0);
    Send(clear, send);

    CSimBatch root(SIM_MSG_SURFACE_PROPS);
    root.Props(0, SimRectProps(DEMO_COLOR_ROOT, 0));
    Send(root, send);

    // Pages first: the navigation column and the header lie on top, so a
    // page sliding out to the left goes under them.
    CSimBatch add(SIM_MSG_ADD_SURFACES);
    for (int i = 0; i < DEMO_PAGES; i++)
        add.AddSurface(0, DemoPage(state, i));
    add.AddSurface(0, DemoNav(state.iPage));
    add.AddSurface(0, DemoHeader(pszSystemName));
    Send(add, send);
    SendCameraEnable(state, send);
}

void DemoSendPageChange(const DEMO_STATE& state, int iFrom, const DEMO_SEND& send)
{
    const int iTo = state.iPage;
    if (iTo == iFrom || iTo < 0 || iTo >= DEMO_PAGES || iFrom < 0 || iFrom >= DEMO_PAGES)
        return;
    CSimBatch labels(SIM_MSG_SURFACE_PROPS);
    labels.Props(DemoTabLabel(iFrom, false));
    labels.Props(DemoTabLabel(iTo, true));
    Send(labels, send);

    // The new page starts a little to the right (this also stops a slide it
    // may still be in from an earlier change).
    CSimBatch start(SIM_MSG_SET_POSITION);
    start.Position(PageID(iTo), Shifted(kDemoPage, DEMO_SLIDE));
    Send(start, send);

    CSimAnimation slide(0, CSimAnimation::EASE_OUT);
    slide.Fade(PageID(iTo), 0, 1);
    slide.Move(PageID(iTo), kDemoPage);
    slide.Fade(PageID(iTo), 255);
    slide.Move(PageID(iFrom), Shifted(kDemoPage, -DEMO_SLIDE));
    slide.Fade(PageID(iFrom), 0);
    slide.Move(DEMO_ID_TAB_HIGHLIGHT, DemoTabRect(iTo));
    // To or from a live camera the viewer waits the slide out and then looks
    // at what is visible: the camera starts once its page is in, and stops
    // once it is gone.
    const bool bCamera = !state.camera.strURL.empty() && (iTo == DEMO_PAGE_CAMERA || iFrom == DEMO_PAGE_CAMERA);
    Send(slide, send, bCamera);
}

void DemoSendLight(const DEMO_STATE& state, int iLight, const DEMO_SEND& send)
{
    if (iLight < 0 || iLight >= DEMO_LIGHTS)
        return;
    const bool bOn = state.bLightOn[iLight];
    CSimBatch props(SIM_MSG_SURFACE_PROPS);
    props.Props(DemoLightBulb(iLight, bOn));
    props.Props(DemoLightState(iLight, bOn));
    props.Props(DemoPageNote(state, DEMO_PAGE_LIGHTS));
    props.Props(DemoRoomStatusText(state, kDemoLights[iLight].iRoom));
    Send(props, send);

    CSimAnimation glow(0, 0);
    glow.Fade(DemoLightGlow(iLight, bOn).iID, DemoLightGlow(iLight, bOn).iAlpha);
    Send(glow, send);
}

void DemoSendSetpoint(const DEMO_STATE& state, const DEMO_SEND& send)
{
    CSimBatch props(SIM_MSG_SURFACE_PROPS);
    props.Props(DemoSetpointValue(state));
    props.Props(DemoSetpointStatus(state));
    Send(props, send);

    // Attribute kind 1 fades the alpha; an unchanged alpha does nothing.
    CSimBatch dim(SIM_MSG_SET_ATTRIBUTE);
    dim.Attribute(DEMO_ID_SETPOINT_MINUS, 1, DemoButtonAlpha(state.CanLower()), 150);
    dim.Attribute(DEMO_ID_SETPOINT_PLUS, 1, DemoButtonAlpha(state.CanRaise()), 150);
    Send(dim, send);
}

void DemoSendRenamePrompt(const DEMO_STATE& state, int iRoom, const DEMO_SEND& send)
{
    if (iRoom < 0 || iRoom >= DEMO_ROOMS)
        return;
    CRVMSG msg(0, SIM_MSG_TEXT_ENTRY, 0, 1);
    msg.PutInt(iRoom + 1);
    msg.PutString(RVWideFromUtf8("Rename the room"));
    msg.PutString(RVWideFromUtf8(state.strRoomName[iRoom]));
    for (int i = 0; i < 4; i++)
        msg.PutInt(0);  // no icon and no key images: the dialog's own look
    send(msg);
}

void DemoSendRoomSaving(const DEMO_STATE& state, int iRoom, bool bShow, const DEMO_SEND& send)
{
    if (iRoom < 0 || iRoom >= DEMO_ROOMS)
        return;
    if (!bShow) {
        CSimBatch props(SIM_MSG_SURFACE_PROPS);
        props.Props(DemoRoomName(state, iRoom));
        Send(props, send);
    }
    CSimBatch ring(SIM_MSG_SET_ATTRIBUTE);
    ring.Attribute(DEMO_ID_ROOM_TILE + 10 * iRoom + DEMO_ROOM_BUSY, 1, bShow ? 255 : 0, 150);
    Send(ring, send);
}

void DemoSendPress(int iSurface, bool bDown, const DEMO_SEND& send)
{
    CSimBatch scale(SIM_MSG_ANIMATE_TRANSFORM);
    const int s = bDown ? PRESSED_SCALE : 1000;
    scale.AnimateTransform(iSurface, 0, 0, s, s, bDown ? PRESS_MS : RELEASE_MS);
    Send(scale, send);
}
