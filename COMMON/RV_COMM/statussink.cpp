/*
 * Forwards status text, converted to UTF-8, to a process-wide callback installed by SetBridge; the
 * other hooks do nothing or return 1.
 */
#include "statussink.h"

#include <atomic>
#include <string>

#include "rvutf8.h"

namespace {

std::atomic<STATUS_SINK_SET_STATUS> g_pfnSetStatus {nullptr};

}  // namespace

void CStatusSink::SetBridge(STATUS_SINK_SET_STATUS pfnSetStatus) { g_pfnSetStatus.store(pfnSetStatus); }

void CStatusSink::SetStatus(CRVString sStatus)
{
    // Loaded once, so a concurrent SetBridge cannot change the callback between the check and the
    // call.
    STATUS_SINK_SET_STATUS pfn = g_pfnSetStatus.load();
    if (m_pTarget == nullptr || pfn == nullptr)
        return;
    std::string text = RVToUtf8(sStatus);
    pfn(m_pTarget, text.c_str());
}

int CStatusSink::DoWaitProc() { return 1; }

void CStatusSink::RegisterLocalGateway(CRVString, unsigned int, unsigned short) {}

int CStatusSink::IsValidGateway(CRVString) { return 1; }
