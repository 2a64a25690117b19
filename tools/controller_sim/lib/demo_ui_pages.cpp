// The demo panel's five pages: rooms, lights, climate, camera and scenes.
#include "demo_ui.h"
#include "sim_video.h"

#include <string>

namespace {

// Shared by the card headings on the climate page.
const SIM_TEXT_STYLE kLabel = {DEMO_COLOR_DIM_TEXT, 18, SIM_ALIGN_MIDDLE};

// Page 0 gets DEMO_ID_PAGE rather than 0, since ID 0 is the panel's root. DemoPageNote repeats
// this formula, and the two must stay the same.
int PageID(int iPage) { return DEMO_ID_PAGE * (iPage + 1); }

std::string Percent(int iValue) { return std::to_string(iValue) + " % RH"; }

// Each room is a tile with an icon, a name, a temperature, a humidity, a status line and a busy
// ring. The name and status come from builders that the update messages call again, so a resend
// replaces these surfaces by ID.
void AddRooms(const DEMO_STATE& state, SIM_SURFACE* pPage)
{
    for (int i = 0; i < DEMO_ROOMS; i++) {
        const DEMO_ROOM& room = kDemoRooms[i];
        // Room i owns IDs id to id + 9, and each part is id plus its offset. For example, room 2
        // starts at DEMO_ID_ROOM_TILE + 20, the same base that DemoRoomName, DemoRoomStatusText
        // and the saving ring compute.
        const int id = DEMO_ID_ROOM_TILE + 10 * i;
        // A tap on the tile renames the room.
        SIM_SURFACE tile = SimRect(id, DemoRoomTileRect(i), DEMO_COLOR_TILE, 16).Attribs(SIM_ATTR_TOUCHABLE);
        // An inner rectangle in the tile colour sits over the coloured one and leaves a coloured
        // ring.
        tile.Add(SimRect(id + DEMO_ROOM_ICON, CRVRect(24, 24, 40, 40), room.uColor, 20)
                     .Add(SimRect(id + DEMO_ROOM_ICON_HOLE, CRVRect(13, 13, 14, 14), DEMO_COLOR_TILE, 7)));
        tile.Add(DemoRoomName(state, i));
        tile.Add(SimText(id + DEMO_ROOM_TEMPERATURE, CRVRect(24, 84, 200, 56),
            DemoDegrees(room.iTemperatureTenths).c_str(), {DEMO_COLOR_TEXT, 40, SIM_ALIGN_MIDDLE}));
        tile.Add(SimText(id + DEMO_ROOM_HUMIDITY, CRVRect(204, 92, 136, 40), Percent(room.iHumidity).c_str(),
            {DEMO_COLOR_DIM_TEXT, 17, SIM_ALIGN_RIGHT | SIM_ALIGN_MIDDLE}));
        tile.Add(DemoRoomStatusText(state, i));
        // The ring starts invisible; DemoSendRoomSaving fades it in and out by the same ID.
        tile.Add(SimWaitRing(id + DEMO_ROOM_BUSY, CRVRect(292, 22, 44, 44)).Alpha(0));
        pPage->Add(std::move(tile));
    }
}

// Glow, bulb and state text come from the builders that DemoSendLight resends, so the panel and
// its updates show the same look for a given bOn.
void AddLights(const DEMO_STATE& state, SIM_SURFACE* pPage)
{
    for (int i = 0; i < DEMO_LIGHTS; i++) {
        // The same tile base as LightID, where light i owns DEMO_ID_LIGHT_TILE + 10 * i onwards.
        const int id = DEMO_ID_LIGHT_TILE + 10 * i;
        const bool bOn = state.bLightOn[i];
        // A shaded button: it shows its press and reports press and release.
        SIM_SURFACE tile = SimButton(id, DemoLightTileRect(i), DEMO_IMAGE_TILE, DEMO_IMAGE_TILE_PRESSED, 0)
                               .Attribs(SIM_ATTR_BUTTON_REPORT_PRESS | SIM_ATTR_BUTTON_REPORT_RELEASE);
        tile.Add(DemoLightGlow(i, bOn));
        tile.Add(DemoLightBulb(i, bOn));
        tile.Add(DemoLightState(i, bOn));
        tile.Add(SimText(id + DEMO_LIGHT_NAME, CRVRect(20, 92, 192, 36), kDemoLights[i].pszName,
            {DEMO_COLOR_TEXT, 24, SIM_ALIGN_MIDDLE}));
        tile.Add(SimText(id + DEMO_LIGHT_ROOM, CRVRect(20, 128, 192, 30), kDemoRooms[kDemoLights[i].iRoom].pszName,
            {DEMO_COLOR_DIM_TEXT, 17, SIM_ALIGN_MIDDLE}));
        pPage->Add(std::move(tile));
    }
}

// A shaded key that shows its own press and reports press and release (20201).
SIM_SURFACE SetpointButton(int iID, const CRVRect& rc, const char* pszSign, bool bEnabled)
{
    // The sign's text is the child at iID + 1 and fills the whole key, so it stays centred
    // whatever size rc has.
    return SimButton(iID, rc, DEMO_IMAGE_KEY, DEMO_IMAGE_KEY_PRESSED, 0)
        .Attribs(SIM_ATTR_BUTTON_REPORT_PRESS | SIM_ATTR_BUTTON_REPORT_RELEASE)
        .Alpha(DemoButtonAlpha(bEnabled))
        .Add(SimText(iID + 1, CRVRect(0, 0, rc.width, rc.height), pszSign,
            {DEMO_COLOR_TEXT, 36, SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE}));
}

// Builds an indoor card, a setpoint card and a row of fixed fact chips. Only the setpoint value,
// its status and the two keys' alpha depend on state.
void AddClimate(const DEMO_STATE& state, SIM_SURFACE* pPage)
{
    // The indoor temperature stands on a glossy floor.
    SIM_SURFACE indoor = SimRect(DEMO_ID_INDOOR_CARD, kDemoIndoorCard, DEMO_COLOR_TILE, 16);
    indoor.Add(SimText(DEMO_ID_INDOOR_LABEL, CRVRect(24, 18, 316, 30), "Indoor", kLabel));
    // The value is a child of the mirror surface, so the reflection is of that text.
    indoor.Add(SimMirror(DEMO_ID_INDOOR_MIRROR, CRVRect(24, 52, 316, 200), 64, 90)
                   .Add(SimText(DEMO_ID_INDOOR_VALUE, CRVRect(0, 8, 316, 96), DemoDegrees(DEMO_INDOOR_TENTHS).c_str(),
                       {DEMO_COLOR_TEXT, 72, SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE})));
    pPage->Add(std::move(indoor));

    SIM_SURFACE setpoint = SimRect(DEMO_ID_SETPOINT_CARD, kDemoSetpointCard, DEMO_COLOR_TILE, 16);
    setpoint.Add(SimText(DEMO_ID_SETPOINT_LABEL, CRVRect(24, 18, 316, 30), "Setpoint", kLabel));
    setpoint.Add(DemoSetpointValue(state));
    // The keys start at the alpha that DemoButtonAlpha gives, 255 or 90, and DemoSendSetpoint
    // later fades to the same values.
    setpoint.Add(SetpointButton(DEMO_ID_SETPOINT_MINUS, kDemoMinusButton, "\xE2\x88\x92", state.CanLower()));
    setpoint.Add(DemoSetpointStatus(state));
    setpoint.Add(SetpointButton(DEMO_ID_SETPOINT_PLUS, kDemoPlusButton, "+", state.CanRaise()));
    pPage->Add(std::move(setpoint));

    // Facts in chips, centred in a row with gaps between them.
    static const struct
    {
        const char* pszText;
        int iWidth;
    } kChips[] = {{"Outside 8\xC2\xB0", 168}, {"Humidity 45 %", 188}, {"Air quality good", 208}};
    // The three chips and two 16-pixel gaps come to 168 + 16 + 188 + 16 + 208 = 596 pixels inside
    // the 752-pixel row.
    SIM_SURFACE row = SimRow(DEMO_ID_CHIP_ROW, CRVRect(32, 376, 752, 56), 376);
    for (int i = 0; i < 3; i++) {
        if (i > 0)
            row.Add(SimContainer(DEMO_ID_CHIP_ROW + 21 + i, CRVRect(0, 0, 16, 56)));
        // Chip i takes DEMO_ID_CHIP_ROW + 1 + 2i and its text the next ID: chips are at +1, +3 and
        // +5, and texts at +2, +4 and +6.
        const int id = DEMO_ID_CHIP_ROW + 1 + 2 * i;
        row.Add(SimRect(id, CRVRect(0, 6, kChips[i].iWidth, 44), DEMO_COLOR_TILE, 22)
                    .Add(SimText(id + 1, CRVRect(0, 0, kChips[i].iWidth, 44), kChips[i].pszText,
                        {0xC8D0DE, 17, SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE})));
    }
    pPage->Add(std::move(row));
}

void AddCamera(const DEMO_STATE& state, SIM_SURFACE* pPage)
{
    const DEMO_CAMERA& camera = state.camera;
    // A camera counts as live whenever it has a URL; no connection is tried here.
    const bool bLive = !camera.strURL.empty();
    const SIM_BORDER_COLORS frameColors = {0x2C364C, 0x1A2030, 0x3C4862, 0x232B3C, 0x1E2A44, 0x0F141E};
    SIM_SURFACE frame = SimBorderBox(DEMO_ID_CAMERA_FRAME, kDemoCameraFrame, frameColors, 6);
    SIM_SURFACE picture = SimGradient(DEMO_ID_CAMERA_PICTURE, kDemoCameraPicture, 0x22314F, 0x0C111B);
    // Darker towards the bottom, under the caption.
    const SIM_CORNER clear = {0x000000, 0}, dark = {0x000000, 170};
    picture.Add(SimRect(DEMO_ID_CAMERA_BODY, CRVRect(322, 100, 96, 64), 0x3A4763, 14)
                    .Add(SimRect(DEMO_ID_CAMERA_LENS, CRVRect(30, 14, 36, 36), 0x5B6B8C, 18)
                             .Add(SimRect(DEMO_ID_CAMERA_PUPIL, CRVRect(10, 10, 16, 16), 0x22314F, 8))));
    // Until the first picture (or for good, without a camera) the pane says
    // what is going on; the video covers it once it plays.
    picture.Add(SimText(DEMO_ID_CAMERA_MESSAGE, CRVRect(0, 188, 740, 40),
        bLive ? "Connecting to the camera\xE2\x80\xA6" : camera.strNote.c_str(),
        {0xB8C2D6, 22, SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE}));
    // Without a URL no video surface exists, and SendCameraEnable likewise does nothing.
    if (bLive) {
        SIM_VIDEO_PROFILE profile;
        profile.sURL = camera.strURL;
        profile.iKind = camera.iKind;
        profile.iPayloadType = camera.iPayloadType;
        profile.iTransport = 1;  // interleaved: one connection, nothing to lose on the way
        picture.Add(SimVideo(DEMO_ID_CAMERA_VIDEO, kDemoCameraVideo, profile));
    }
    // Added after the video so that the shade, badge and caption lie over the picture. The shade's
    // top corners are clear and its bottom ones reach alpha 170.
    picture.Add(SimColorBox(DEMO_ID_CAMERA_SHADE, CRVRect(0, 268, 740, 120), clear, clear, dark, dark));
    picture.Add(SimRect(DEMO_ID_CAMERA_BADGE, CRVRect(20, 20, 112, 30), bLive ? 0x8A1C2A : 0x5A2530, 15)
                    .Add(SimText(DEMO_ID_CAMERA_BADGE_TEXT, CRVRect(0, 0, 112, 30), bLive ? "Live" : "No signal",
                        {bLive ? 0xFFFFFFu : 0xFF9AA8u, 14, SIM_ALIGN_CENTRE | SIM_ALIGN_MIDDLE})));
    picture.Add(SimText(
        DEMO_ID_CAMERA_CAPTION, CRVRect(24, 318, 420, 44), "Front door", {DEMO_COLOR_TEXT, 28, SIM_ALIGN_MIDDLE}));
    frame.Add(std::move(picture));
    pPage->Add(std::move(frame));
}

// The scenes as a list: a pinned header per section that sticks at the top
// while its scenes scroll by, pushed up by the next section's.
void AddScenes(SIM_SURFACE* pPage)
{
    enum { PINNED_HEADER = (int)0x80000000, VERTICAL_LIST = 0x1000000, VERTICAL_BAR = 0x10000, CLIP = 0x2000 };
    const int w = kDemoSceneList.width;
    // The content height is not known until every header and row has been placed, so the list
    // starts with a height of 0.
    SIM_SURFACE list =
        SimScroll(DEMO_ID_SCENE_LIST, kDemoSceneList, w, 0, 0).Attribs(VERTICAL_LIST | VERTICAL_BAR | CLIP);
    // y runs down the content: each section adds one header height plus one row height per scene.
    int y = 0;
    int iScene = 0;
    for (int s = 0; s < DEMO_SCENE_SECTIONS; s++) {
        const DEMO_SCENE_SECTION& section = kDemoSceneSections[s];
        // Headers step by 10 IDs per section, and the header text is at +1.
        const int idHeader = DEMO_ID_SCENE_HEADER + 10 * s;
        list.Add(SimRect(idHeader, CRVRect(0, y, w, DEMO_SCENE_HEADER_H), DEMO_COLOR_HIGHLIGHT)
                     .Attribs(PINNED_HEADER)
                     .Add(SimText(idHeader + 1, CRVRect(16, 0, w - 32, DEMO_SCENE_HEADER_H), section.pszName,
                         {DEMO_COLOR_TEXT, 20, SIM_ALIGN_MIDDLE})));
        y += DEMO_SCENE_HEADER_H;
        for (int i = 0; i < section.iScenes; i++, iScene++) {
            // Row IDs step by 10 for each scene across all sections; +1 is the name, +2 the number
            // text and +3 the dot.
            const int id = DEMO_ID_SCENE_ROW + 10 * iScene;
            // iScene keeps counting across sections, so the stripes don't restart. If the first
            // section has three scenes, the next section's first row is scene 3 and takes the tile
            // colour.
            const unsigned int uRow = iScene % 2 ? DEMO_COLOR_TILE : DEMO_COLOR_NAV;
            list.Add(SimRect(id, CRVRect(0, y, w, DEMO_SCENE_ROW_H), uRow)
                         .Add(SimRect(id + 3, CRVRect(20, 24, 16, 16), DemoPageColor(DEMO_PAGE_SCENES), 8))
                         .Add(SimText(id + 1, CRVRect(56, 0, 400, DEMO_SCENE_ROW_H), section.ppszScenes[i],
                             {DEMO_COLOR_TEXT, 22, SIM_ALIGN_MIDDLE}))
                         .Add(SimText(id + 2, CRVRect(w - 236, 0, 200, DEMO_SCENE_ROW_H),
                             ("Scene " + std::to_string(iScene + 1)).c_str(),
                             {DEMO_COLOR_DIM_TEXT, 16, SIM_ALIGN_RIGHT | SIM_ALIGN_MIDDLE})));
            y += DEMO_SCENE_ROW_H;
        }
    }
    // Only props is replaced, with the scroll's content height now y, so the headers and rows
    // added above stay.
    list.props = SimScroll(DEMO_ID_SCENE_LIST, kDemoSceneList, w, y, 0).props;
    pPage->Add(std::move(list));
}

}  // namespace

// All five pages are built whenever the panel is sent; only the current one is visible.
SIM_SURFACE DemoPage(const DEMO_STATE& state, int iPage)
{
    const int id = PageID(iPage);
    // Hidden pages stay in place at alpha 0, so a page change can move and fade them without
    // building them again.
    SIM_SURFACE page = SimContainer(id, kDemoPage).Alpha(iPage == state.iPage ? 255 : 0);
    page.Add(SimRect(id + DEMO_PAGE_ACCENT, kDemoPageAccent, DemoPageColor(iPage), 4));
    page.Add(SimText(id + DEMO_PAGE_TITLE, CRVRect(52, 20, 400, 48), kDemoPageNames[iPage],
        {DEMO_COLOR_TEXT, 30, SIM_ALIGN_MIDDLE}));
    page.Add(DemoPageNote(state, iPage));
    switch (iPage) {
    case DEMO_PAGE_ROOMS:
        AddRooms(state, &page);
        break;
    case DEMO_PAGE_LIGHTS:
        AddLights(state, &page);
        break;
    case DEMO_PAGE_CLIMATE:
        AddClimate(state, &page);
        break;
    case DEMO_PAGE_CAMERA:
        AddCamera(state, &page);
        break;
    case DEMO_PAGE_SCENES:
        AddScenes(&page);
        break;
    default:
        break;
    }
    return page;
}
