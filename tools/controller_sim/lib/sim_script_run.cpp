// Running a parsed script against the current connection.
#include "sim_impl.h"

namespace {

// Sets the "line N: what" message only when pError is given and always returns 0, so each failing
// step can return it directly.
int Failed(std::string* pError, int iLine, const std::string& what)
{
    if (pError)
        *pError = "line " + std::to_string(iLine) + ": " + what;
    return 0;
}

}  // namespace

int CControllerSim::RunScript(const CSimScript& script, std::string* pError)
{
    IMPL& s = *m_p;
    unsigned int uCursor, uConn;
    {
        // The cursor and connection are snapshotted under csState, so WAIT steps match only frames
        // of this connection whose sequence is at or past the first one recorded for it.
        CRVHold lock(&s.csState);
        uCursor = s.uConnFirstSeq;
        uConn = s.uConnection;
    }
    if (pError)
        pError->clear();
    for (const SIM_SCRIPT_STEP& step : script.Steps()) {
        // A stop is checked before every step, so at most the current step runs after Stop().
        if (s.bStop)
            return Failed(pError, step.iLine, "the sim was stopped");
        switch (step.eKind) {
        case SIM_STEP_SEND:
        case SIM_STEP_RAW:
            // SEND is logged as a frame and RAW is not.
            if (!s.Write(step.frame.data(), step.frame.size(), step.eKind == SIM_STEP_SEND))
                return Failed(pError, step.iLine, IsConnected() ? "send failed" : "not connected");
            break;
        case SIM_STEP_SLEEP:
            // WaitSignal returning nonzero means the stop event fired during the pause.
            if (s.evStop.WaitSignal(step.uValue))
                return Failed(pError, step.iLine, "the sim was stopped");
            break;
        case SIM_STEP_WAIT: {
            short sID = (short)step.uValue;
            int bLost = 0;
            int ok = s.WaitUntil(
                [&] {
                    for (const SIM_RECORDED& f : s.frames) {
                        // The cursor moves past each matched frame, so two WAITs for the same ID
                        // need two frames. For example, with ID 100 at sequences 5 and 6, the
                        // first WAIT takes 5 (cursor 6) and the second takes 6.
                        if (f.uSeq >= uCursor && f.uConnection == uConn && f.pMsg->MessageID() == sID) {
                            uCursor = f.uSeq + 1;
                            return true;
                        }
                    }
                    // With no match, a dropped or replaced connection ends the wait early instead
                    // of running out the timeout.
                    bLost = !s.bConnected || s.uConnection != uConn;
                    return bLost != 0;
                },
                step.uTimeoutMs);
            if (s.bStop)
                return Failed(pError, step.iLine, "the sim was stopped");
            // Stop is reported first, then a lost connection, and otherwise a timeout.
            if (!ok || bLost)
                return Failed(pError, step.iLine,
                    (bLost ? "connection lost while waiting for message " : "timed out waiting for message ") +
                        std::to_string(step.uValue));
            break;
        }
        case SIM_STEP_CLOSE:
            Disconnect();
            break;
        case SIM_STEP_CHUNK:
            // The chunk size comes from uValue and the pause between chunks from uTimeoutMs.
            SetChunking(step.uValue, step.uTimeoutMs);
            break;
        }
    }
    return 1;
}
