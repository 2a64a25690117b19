// Installs a platform service (a CRVInstalled interface: window host, system
// font factory) for the scope's life and puts back the one it replaced;
// null removes the service for a while.
#pragma once

template <class T>
class CScopedInstall
{
public:
    explicit CScopedInstall(T* pService) : m_pPrevious(T::Install(pService)) {}
    ~CScopedInstall() { T::Install(m_pPrevious); }
    CScopedInstall(const CScopedInstall&) = delete;
    CScopedInstall& operator=(const CScopedInstall&) = delete;

private:
    T* m_pPrevious;
};
