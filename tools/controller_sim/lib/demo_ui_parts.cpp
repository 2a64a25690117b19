// Parts of the demo panel whose look follows the session's state.
#include "demo_ui.h"

namespace {

const int kMiddle = SIM_ALIGN_MIDDLE;

int LightID(int iLight, int iPart) { return DEMO_ID_LIGHT_TILE + 10 * iLight + iPart; }

}  // namespace

SIM_SURFACE DemoTabLabel(int iTab, bool bSelected)
{
    return SimText(DEMO_ID_TAB_LABEL + iTab, CRVRect(48, 0, 128, 56), kDemoPageNames[iTab],
        {bSelected ? DEMO_COLOR_TEXT : DEMO_COLOR_DIM_TEXT, 20, kMiddle});
}

// The lights page has no fixed note: its entry is nullptr and DemoLightsNote supplies the text
// from the state. The ID repeats the PageID formula, so a resend replaces the page's note.
SIM_SURFACE DemoPageNote(const DEMO_STATE& state, int iPage)
{
    static const char* const kNotes[DEMO_PAGES] = {
        "4 rooms", nullptr, "Whole house", "1 camera", "Drag, flick or wheel"};
    const std::string note = iPage == DEMO_PAGE_LIGHTS ? DemoLightsNote(state) : kNotes[iPage];
    return SimText(DEMO_ID_PAGE * (iPage + 1) + DEMO_PAGE_NOTE, CRVRect(456, 20, 328, 48), note.c_str(),
        {DEMO_COLOR_DIM_TEXT, 17, SIM_ALIGN_RIGHT | kMiddle});
}

// The status is drawn in the light-on colour when at least one light in the room is on, and dim
// otherwise.
SIM_SURFACE DemoRoomStatusText(const DEMO_STATE& state, int iRoom)
{
    const bool bLit = state.LightsOnInRoom(iRoom) > 0;
    return SimText(DEMO_ID_ROOM_TILE + 10 * iRoom + DEMO_ROOM_STATUS, CRVRect(24, 142, 316, 30),
        DemoRoomStatus(state, iRoom).c_str(), {bLit ? DEMO_COLOR_LIGHT_ON : DEMO_COLOR_DIM_TEXT, 17, 0});
}

// Reads the name from the state each time, so after a rename a resend by the same ID shows the new
// text.
SIM_SURFACE DemoRoomName(const DEMO_STATE& state, int iRoom)
{
    return SimText(DEMO_ID_ROOM_TILE + 10 * iRoom + DEMO_ROOM_NAME, CRVRect(80, 22, 260, 44),
        state.strRoomName[iRoom].c_str(), {DEMO_COLOR_TEXT, 24, SIM_ALIGN_MIDDLE});
}

// Alpha is 255 or 0. DemoSendLight takes the ID and alpha from this builder to animate the fade,
// so both stay in step.
SIM_SURFACE DemoLightGlow(int iLight, bool bOn)
{
    // The warm tint over the whole tile; switching fades it rather than
    // flipping the tile's own colour.
    return SimRect(LightID(iLight, DEMO_LIGHT_GLOW), CRVRect(0, 0, 232, 188), DEMO_COLOR_LIGHT_GLOW, 16)
        .Alpha(bOn ? 255 : 0);
}

// The bulb is a round-cornered square whose colour, not alpha, shows the state, so it changes at
// once when resent.
SIM_SURFACE DemoLightBulb(int iLight, bool bOn)
{
    return SimRect(LightID(iLight, DEMO_LIGHT_BULB), CRVRect(20, 20, 44, 44),
        bOn ? DEMO_COLOR_LIGHT_ON : DEMO_COLOR_LIGHT_OFF, 22);
}

SIM_SURFACE DemoLightState(int iLight, bool bOn)
{
    return SimText(LightID(iLight, DEMO_LIGHT_STATE), CRVRect(120, 20, 92, 44), bOn ? "On" : "Off",
        {bOn ? DEMO_COLOR_LIGHT_ON : DEMO_COLOR_OFF_TEXT, 20, SIM_ALIGN_RIGHT | kMiddle});
}

// The value is shown in tenths of a degree through DemoDegrees.
SIM_SURFACE DemoSetpointValue(const DEMO_STATE& state)
{
    return SimText(DEMO_ID_SETPOINT_VALUE, CRVRect(24, 56, 316, 90), DemoDegrees(state.iSetpointTenths).c_str(),
        {DEMO_COLOR_WARM, 64, SIM_ALIGN_CENTRE | kMiddle});
}

SIM_SURFACE DemoSetpointStatus(const DEMO_STATE& state)
{
    // Heating() is asked twice, once for the word and once for the colour.
    return SimText(DEMO_ID_SETPOINT_STATUS, CRVRect(112, 180, 140, 60), state.Heating() ? "Heating" : "Idle",
        {state.Heating() ? DEMO_COLOR_WARM : DEMO_COLOR_DIM_TEXT, 18, SIM_ALIGN_CENTRE | kMiddle});
}

// Disabled keys stay visible but dimmed, at 90 of 255.
int DemoButtonAlpha(bool bEnabled) { return bEnabled ? 255 : 90; }
