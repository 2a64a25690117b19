// Camera panes as a controller writes them: a video surface (kind 19) whose
// properties carry a stream profile the viewer pulls itself, and the script
// command that adds one to a page:
//
//   video PARENT ID X,Y,W,H URL [transport=N] [kind=N] [pt=N] [user=TEXT]
//         [password=TEXT] [setup=URL] [attr=N]
//
// The command sends the surface record (20114) and then an empty 20121, after
// which the viewer looks at what is visible and starts the stream, as it
// does after a page's animation. The viewer's reports (20217 video acquired
// or lost, 20221 picture size, 20218 rates) are recorded like every frame.
#pragma once

#include <string>
#include <vector>

#include "sim_surfaces.h"

struct SIM_VIDEO_PROFILE
{
    std::string sURL;
    std::string sSetupURL;  // empty: the URL + "/stream=0"
    std::string sUser;
    std::string sPassword;
    int iKind = 2;       // 1 RTP/JPEG, 2 H.264, 3 VP8
    int iTransport = 0;  // 0 UDP, 1 TCP interleaved, 2 relayed
    int iPayloadType = 96;
};

// The properties: the fallback surface's ID, then the profile.
SIM_BYTES SimVideoProps(const SIM_VIDEO_PROFILE& profile, int iFallback = 0);
SIM_SURFACE SimVideo(int iID, const CRVRect& rc, const SIM_VIDEO_PROFILE& profile, int iFallback = 0);

// The two frames of the script command from its words after "video"; 0 and
// a reason when a word is wrong.
int SimVideoFrames(const std::vector<std::string>& words, std::vector<SIM_BYTES>* pFrames, std::string* pWhy);
