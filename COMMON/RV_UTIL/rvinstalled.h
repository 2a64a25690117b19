// CRVInstalled<T>: the one implementation of a platform service that the
// application installs at start-up, for the engine to call without linking
// the platform. Each service is a small interface of its own deriving from
// CRVInstalled<itself> (the window host, the system font factory; the audio
// device and camera follow the same pattern):
//
//     class CWindowHost : public CRVInstalled<CWindowHost> { ... };
//     CWindowHost::Install(&host);          // application or test
//     if (CWindowHost* p = CWindowHost::Installed()) p->...;   // engine
//
// Nothing is installed at first; callers must cope with null. The installed
// object is not owned and must outlive every engine thread that may use it.
// The pointer is atomic, so installing while engine threads run is safe.
#pragma once

#include <atomic>

template <class T>
class CRVInstalled
{
public:
    // Installs p (null removes the current one) and returns the one it replaces.
    static T* Install(T* p) { return s_pInstalled.exchange(p); }
    static T* Installed() { return s_pInstalled.load(); }

private:
    static inline std::atomic<T*> s_pInstalled {nullptr};
};
