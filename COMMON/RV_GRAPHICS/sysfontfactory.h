// CSysFontFactory: makes the font server of the platform's text engine, the
// default server. The platform layer implements it and the application
// installs it at start-up; without one, CFontServer::CreateDefaultFontServer
// falls back to the base server, which measures nothing and draws nothing.
#pragma once

#include "rvinstalled.h"

class CFontServer;

class CSysFontFactory : public CRVInstalled<CSysFontFactory>
{
public:
    virtual ~CSysFontFactory() = default;
    // A new server, owned by the caller; null when none can be made.
    virtual CFontServer* CreateSysFontServer() = 0;
};
