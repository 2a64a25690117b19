// Recording the viewer's frames and waiting for them (or for any change of
// the sim's state). Each waiter has its own event, so that one change wakes
// every waiter and none misses it.
#include "sim_impl.h"

#include "rvtick.h"

#include <algorithm>

// Wakes every registered waiter. Each one re-checks its own predicate, so a wake with nothing new
// costs only one check.
void CControllerSim::IMPL::Notify()
{
    CRVHold lock(&csState);
    for (CRVSemaphore* pEvent : waiters)
        pEvent->SetEvent();
}

// Returns 1 once pred holds, and 0 on timeout or once bStop is set. pred always runs with csState
// held. The event is registered before the lock is released, so a Notify that falls between the
// first check and the first wait leaves the event set and is not lost. With uMs 0, pred is checked
// only once.
int CControllerSim::IMPL::WaitUntil(const std::function<bool()>& pred, unsigned int uMs)
{
    CRVAutoSemaphore event;
    uint32_t start = RVGetTickCount();
    {
        CRVHold lock(&csState);
        if (pred())
            return 1;
        if (bStop)
            return 0;
        waiters.push_back(&event);
    }
    int result = 0;
    for (;;) {
        uint32_t used = RVTickSince(start);
        if (used >= uMs)
            break;
        event.WaitSignal(uMs - used);
        CRVHold lock(&csState);
        if (pred()) {
            result = 1;
            break;
        }
        if (bStop)
            break;
    }
    CRVHold lock(&csState);
    // Unregisters the event before it goes out of scope, so Notify never signals a destroyed
    // semaphore.
    waiters.erase(std::remove(waiters.begin(), waiters.end(), &event), waiters.end());
    return result;
}

void CControllerSim::IMPL::Record(const CRVMSG& msg)
{
    {
        CRVHold lock(&csState);
        // The record is bounded: at SIM_MAX_RECORDED frames the oldest is dropped, whether it was
        // seen or not.
        if (frames.size() >= SIM_MAX_RECORDED)
            frames.pop_front();
        frames.push_back(SIM_RECORDED {uNextSeq++, uConnection, 0, std::unique_ptr<CRVMSG>(msg.CreateCopy())});
    }
    // Called after the lock is released, because Notify takes csState itself.
    Notify();
}

std::unique_ptr<CRVMSG> CControllerSim::WaitFor(short sMessageID, unsigned int uMs)
{
    std::unique_ptr<CRVMSG> found;
    m_p->WaitUntil(
        [&] {
            // Runs under csState, which WaitUntil holds. The oldest unseen match wins and is
            // marked seen, so two WaitFor calls for one ID return two different frames. On timeout
            // the result is null.
            for (SIM_RECORDED& f : m_p->frames) {
                if (!f.bSeen && f.pMsg && f.pMsg->MessageID() == sMessageID) {
                    f.bSeen = 1;
                    found.reset(f.pMsg->CreateCopy());
                    return true;
                }
            }
            return false;
        },
        uMs);
    return found;
}

std::vector<std::unique_ptr<CRVMSG>> CControllerSim::Frames() const
{
    CRVHold lock(&m_p->csState);
    std::vector<std::unique_ptr<CRVMSG>> copies;
    for (const SIM_RECORDED& f : m_p->frames)
        copies.emplace_back(f.pMsg->CreateCopy());
    return copies;
}

int CControllerSim::CountFrames(int iMessageID) const
{
    CRVHold lock(&m_p->csState);
    int n = 0;
    for (const SIM_RECORDED& f : m_p->frames)
        n += iMessageID == -1 || f.pMsg->MessageID() == iMessageID;
    return n;
}

void CControllerSim::ClearFrames()
{
    CRVHold lock(&m_p->csState);
    // Unseen frames are dropped too, so a later WaitFor sees only frames recorded after this.
    // uNextSeq is not reset.
    m_p->frames.clear();
}
