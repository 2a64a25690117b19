// What one viewer's demo session has changed: the page on screen, which
// lights are on and the heating setpoint; and the texts derived from them.
// Each connection starts from the same state.
#pragma once

#include "demo_layout.h"

#include <string>

// The picture of the Camera page: a stream the viewer pulls itself (kind 1
// RTP/JPEG, 2 H.264; payload type), or, without one, why there is none.
struct DEMO_CAMERA
{
    std::string strURL;
    int iKind = 2;
    int iPayloadType = 96;
    std::string strNote = "No video in the demo";
};

struct DEMO_STATE
{
    DEMO_STATE();

    DEMO_CAMERA camera;
    int iPage = DEMO_PAGE_ROOMS;
    bool bLightOn[DEMO_LIGHTS];
    int iSetpointTenths = DEMO_SETPOINT_START;
    // Room names as the user renamed them (UTF-8); a new name waits in
    // strPendingName for room iSaving while the "controller" works on it.
    std::string strRoomName[DEMO_ROOMS];
    int iSaving = -1;
    std::string strPendingName;

    int LightsOn() const;
    int LightsOnInRoom(int iRoom) const;
    // The heating runs while the setpoint is above the indoor temperature.
    bool Heating() const { return iSetpointTenths > DEMO_INDOOR_TENTHS; }
    bool CanLower() const { return iSetpointTenths > DEMO_SETPOINT_MIN; }
    bool CanRaise() const { return iSetpointTenths < DEMO_SETPOINT_MAX; }
};

// "21.5°" for 215; "-0.5°" for -5.
std::string DemoDegrees(int iTenths);
// A room tile's status line: "2 lights on", "1 light on", "Lights off".
std::string DemoRoomStatus(const DEMO_STATE& state, int iRoom);
// The lights page's note: "2 of 6 on".
std::string DemoLightsNote(const DEMO_STATE& state);
