// A surface context that records what surfaces send to the controller, from
// any thread, for tests of surfaces whose threads report (video surfaces).
#pragma once

#include <stdint.h>

#include <vector>

#include "RVThread.h"
#include "rvcritical.h"
#include "rvmsg.h"
#include "rvtick.h"
#include "surf_context.h"

// Records what the surfaces send, from any thread.
class CRecordingContext : public CSurfContext
{
public:
    int SendMSG(CRVMSG* pMsg) override
    {
        std::vector<int> v = {pMsg->MessageID()};
        pMsg->ResetRead();
        int i;
        while (pMsg->GetInt(&i))
            v.push_back(i);
        CRVHold hold(&m_Lock);
        m_Sent.push_back(v);
        return 1;
    }
    // The first message from index *pFrom on with that ID (its ID and ints),
    // waiting up to ms; *pFrom moves past it. Empty on time-out.
    std::vector<int> WaitFor(int iID, unsigned int ms, size_t* pFrom)
    {
        const uint32_t start = RVGetTickCount();
        do {
            {
                CRVHold hold(&m_Lock);
                for (size_t i = *pFrom; i < m_Sent.size(); i++)
                    if (m_Sent[i][0] == iID) {
                        *pFrom = i + 1;
                        return m_Sent[i];
                    }
            }
            Sleep(20);
        } while (RVTickSince(start) < ms);
        return {};
    }
    size_t Count()
    {
        CRVHold hold(&m_Lock);
        return m_Sent.size();
    }

private:
    CRVCritical m_Lock;
    std::vector<std::vector<int>> m_Sent;
};
