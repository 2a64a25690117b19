/*
 * Sends stress traffic through an already running CControllerSim, on the calling thread. Each
 * round may toggle background mode, then adds an image surface with a rectangle child, sends a PNG
 * update for it and one for a surface already removed, animates and fades it, removes the surface
 * iLive rounds older, and ends with a tagged echo. SIM_FLOOD_SENT records the update targets and
 * echo rounds in send order, plus the surfaces that should remain, for checking against what came
 * back. No further round starts once a send has failed.
 */
#include "sim_flood.h"

#include "controller_sim.h"
#include "sim_surfaces.h"

namespace {

enum : short { MSG_UPDATE_IMAGE = 20125, MSG_BACKGROUND_MODE = 20151 };
enum { UPDATE_PNG = 5 };

int SendInts(CControllerSim& sim, short sID, std::initializer_list<int> values)
{
    CRVMSG msg(0, sID, 0, 1);
    for (int v : values)
        msg.PutInt(v);
    return sim.Send(msg);
}

// One record: the surface, the flags (a PNG, no rectangles), the file.
int SendImageUpdate(CControllerSim& sim, int iSurface, const std::vector<unsigned char>& picture)
{
    CRVMSG msg(0, MSG_UPDATE_IMAGE, 0, 1);
    msg.PutInt(iSurface);
    msg.PutInt(UPDATE_PNG);
    msg.PutInt((int)picture.size());
    msg.PutData(picture.data(), (int)picture.size());
    return sim.Send(msg);
}

}  // namespace

int SimFlood(CControllerSim& sim, const SIM_FLOOD& flood, SIM_FLOOD_SENT* pSent)
{
    int bOK = 1;
    for (int r = 0; r < flood.iRounds && bOK; r++) {
        const int iID = flood.iFirstID + r;
        // With iBackgroundEvery 40, round 0 sends 1 (on), round 40 sends 0, round 80 sends 1.
        if (flood.iBackgroundEvery > 0 && r % flood.iBackgroundEvery == 0)
            bOK &= SendInts(sim, MSG_BACKGROUND_MODE, {(r / flood.iBackgroundEvery) % 2 == 0 ? 1 : 0});

        // A picture with a rectangle inside, spread over the screen.
        const CRVRect rc((r * 37) % 900, (r * 53) % 480, 96, 64);
        CSimBatch add(SIM_MSG_ADD_SURFACES);
        add.AddSurface(0, SimImage(iID, rc).Add(SimRect(iID + flood.iChildOffset, CRVRect(8, 8, 40, 30), 0x00FF00)));
        bOK &= sim.Send(add.Message());

        // Its picture, and one for a surface that is gone (answered all the same).
        bOK &= SendImageUpdate(sim, iID, flood.picture);
        pSent->imageUpdates.push_back(iID);
        // This ID was removed in the previous round: with first ID 5000, iLive 8 and round 10, it
        // is 5001, which round 9 removed.
        const int iGone = iID - flood.iLive - 1;
        bOK &= SendImageUpdate(sim, iGone, flood.picture);
        pSent->imageUpdates.push_back(iGone);

        CSimBatch animate(SIM_MSG_ANIMATE_TRANSFORM);
        animate.AnimateTransform(iID, 10, 10, 900, 900, 200);
        bOK &= sim.Send(animate.Message());
        CSimAnimation fade(0, 0);
        fade.Fade(iID + flood.iChildOffset, 128);
        CRVMSG fadeMsg(0, fade.MessageID(), 0, 1);
        fade.Write(&fadeMsg);
        bOK &= sim.Send(fadeMsg);

        if (r >= flood.iLive) {
            CSimBatch remove(SIM_MSG_REMOVE_SURFACES);
            // Removes the surface added iLive rounds before, so at most iLive + 1 flood surfaces
            // exist between the add and this removal.
            remove.Begin(0).PutInt(iID - flood.iLive);
            bOK &= sim.Send(remove.Message());
        }

        bOK &= SendInts(sim, SIM_MSG_ECHO, {r, SIM_FLOOD_ECHO_TAG});
        pSent->echoes.push_back(r);
    }
    // The survivors are the last iLive rounds' IDs: with 200 rounds and iLive 8, they are 5192 to
    // 5199.
    const int iFirstLive = flood.iRounds > flood.iLive ? flood.iRounds - flood.iLive : 0;
    for (int r = iFirstLive; r < flood.iRounds; r++)
        pSent->live.push_back(flood.iFirstID + r);
    return bOK;
}
