// zviewer: thin-client viewer for a home-automation controller.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "appdelegate.h"
#include "lx_args.h"
#include "lx_demo.h"
#include "lx_directconnect.h"
#include "lx_exitcodes.h"
#include "lx_heaptrim.h"
#include "lx_services.h"
#include "lx_shadercache.h"

int main(int argc, char** argv)
{
    LxLimitMallocArenas();
    LX_OPTIONS options;
    std::string why;
    if (!LxParseArgs(argc, argv, &options, &why)) {
        std::fprintf(stderr, "zviewer: %s (see 'zviewer --help')\n", why.c_str());
        return LX_EXIT_USAGE;
    }
    // Other users see our arguments for as long as they stand there.
    LxHidePasswordArgs(options, argc, argv);
    if (!LxReadPassword(&options, 0, &why)) {
        std::fprintf(stderr, "zviewer: %s\n", why.c_str());
        return LX_EXIT_USAGE;
    }
    // Before any GL context: a full disk must not crash the driver's cache.
    if (options.eAction != LX_ACTION_VERSION && options.eAction != LX_ACTION_HELP)
        LxGuardShaderCache();
    int code;
    switch (options.eAction) {
    case LX_ACTION_VERSION:
        std::printf("zviewer %s\n", ZVIEWER_VERSION);
        return LX_EXIT_OK;
    case LX_ACTION_HELP:
        std::fputs(LxUsageText(), stdout);
        return LX_EXIT_OK;
    case LX_ACTION_CONNECT:
        // Someone at a terminal sees how far connecting got; scripts get the
        // one line of the outcome.
        options.bProgress = isatty(STDERR_FILENO) != 0;
        code = LxRunDirectConnect(options);
        break;
    case LX_ACTION_DEMO:
        code = LxRunDemo(options);
        break;
    case LX_ACTION_APP:
    default:
        code = CAppDelegate::Run(options);
        break;
    }
    LxShutdownPlatformServices();
    return code;
}
