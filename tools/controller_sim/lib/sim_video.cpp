/*
 * Builds the controller's video surface and the frames of the script's video command.
 * SimVideoProps copies a SIM_VIDEO_PROFILE into a CRTSPProfile and serializes it into a message
 * after the fallback ID and a marker byte, keeping only that message's data. SimVideo wraps those
 * bytes in a surface record. SimVideoFrames parses the command words into a profile, adds the
 * surface to a SIM_MSG_ADD_SURFACES batch, and appends that message and then an animation message
 * for the parent, each as its full bytes.
 */
#include "sim_video.h"

#include "rtsp_data.h"
#include "rvmsg.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// Takes the whole message, MSG() for MSGSize() bytes, whereas SimVideoProps keeps only Data().
SIM_BYTES FrameBytes(CRVMSG& msg)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(msg.MSG());
    return SIM_BYTES(p, p + msg.MSGSize());
}

// Uses base 0, so "12" is 12, "0x1F" is 31 and "010" is 8. Empty text, or any trailing character
// as in "12px", returns 0 and leaves pOut alone.
int Number(const std::string& s, long* pOut)
{
    char* pEnd = nullptr;
    const long v = strtol(s.c_str(), &pEnd, 0);
    if (s.empty() || *pEnd)
        return 0;
    *pOut = v;
    return 1;
}

}  // namespace

SIM_BYTES SimVideoProps(const SIM_VIDEO_PROFILE& profile, int iFallback)
{
    CRTSPProfile p;
    p.m_sStreamURL = profile.sURL.c_str();
    p.m_sSetupURL = (profile.sSetupURL.empty() ? profile.sURL + "/stream=0" : profile.sSetupURL).c_str();
    p.m_sUserName = profile.sUser.c_str();
    p.m_sPassword = profile.sPassword.c_str();
    p.m_iKind = profile.iKind;
    p.m_iTransport = profile.iTransport;
    p.m_iPayloadType = profile.iPayloadType;
    CRVMSG msg(0, 0, 0, 1);
    msg.PutInt(iFallback);
    msg.PutBYTE(1);  // a profile follows
    p.WriteTo(&msg);
    const unsigned char* pData = msg.Data();
    // A null Data() yields an empty byte vector.
    return pData ? SIM_BYTES(pData, pData + msg.DataSize()) : SIM_BYTES();
}

SIM_SURFACE SimVideo(int iID, const CRVRect& rc, const SIM_VIDEO_PROFILE& profile, int iFallback)
{
    SIM_SURFACE s;
    s.iID = iID;
    s.iKind = SIM_KIND_VIDEO;
    s.rc[0] = s.rc[1] = rc;
    s.props = SimVideoProps(profile, iFallback);
    return s;
}

int SimVideoFrames(const std::vector<std::string>& words, std::vector<SIM_BYTES>* pFrames, std::string* pWhy)
{
    long parent, id, x, y, w, h;
    if (words.size() < 4 || !Number(words[0], &parent) || !Number(words[1], &id) ||
        sscanf(words[2].c_str(), "%ld,%ld,%ld,%ld", &x, &y, &w, &h) != 4) {
        *pWhy = "video needs PARENT ID X,Y,W,H URL";
        return 0;
    }
    SIM_VIDEO_PROFILE profile;
    profile.sURL = words[3];
    long attr = 0;
    // Each later word is KEY=VALUE. Numeric keys need a value that Number accepts, so "pt=x" is
    // refused. Text keys need only the '=', so "user=" sets an empty user while a bare "user"
    // counts as unknown. The first bad word ends parsing, with its text in pWhy.
    for (size_t i = 4; i < words.size(); i++) {
        const size_t eq = words[i].find('=');
        const std::string key = words[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : words[i].substr(eq + 1);
        long v = 0;
        const int bNumber = Number(value, &v);
        if (key == "transport" && bNumber)
            profile.iTransport = (int)v;
        else if (key == "kind" && bNumber)
            profile.iKind = (int)v;
        else if (key == "pt" && bNumber)
            profile.iPayloadType = (int)v;
        else if (key == "attr" && bNumber)
            attr = v;
        else if (key == "user" && eq != std::string::npos)
            profile.sUser = value;
        else if (key == "password" && eq != std::string::npos)
            profile.sPassword = value;
        else if (key == "setup" && eq != std::string::npos)
            profile.sSetupURL = value;
        else {
            *pWhy = "unknown video option '" + words[i] + "'";
            return 0;
        }
    }
    CSimBatch add(SIM_MSG_ADD_SURFACES);
    // SimVideo gets no fallback here, so the fallback ID written is 0; the surface frame is pushed
    // before the animation frame.
    if (!add.AddSurface(
            (int)parent, SimVideo((int)id, CRVRect((int)x, (int)y, (int)w, (int)h), profile).Attribs((int)attr))) {
        *pWhy = "the video surface does not fit a message";
        return 0;
    }
    pFrames->push_back(FrameBytes(add.Message()));
    CSimAnimation settle((int)parent, 0);
    CRVMSG anim(0, settle.MessageID(1), 0, 1);
    settle.Write(&anim);
    pFrames->push_back(FrameBytes(anim));
    return 1;
}
