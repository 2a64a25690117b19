// Arbitrary bytes as the server-pool file: the parser keeps at most 32
// servers, every text terminated, every port usable, and a pool written
// from them reads back the same.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "fuzz_tempdir.h"
#include "server_pool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzPrivateDir("server_pool") + "/servers.txt";
    for (int bExt = 0; bExt < 2; bExt++) {
        CServerPool pool(path.c_str(), bExt);
        const int n = pool.ParseText(reinterpret_cast<const char*>(data), (int)size);
        if (n < 0 || n > CServerPool::MAX_SERVERS || n != pool.NServers())
            __builtin_trap();
        for (int i = 0; i < n; i++) {
            const RVT_SERVER* s = pool.Server(i);
            if (strnlen(s->szHost, sizeof s->szHost) == sizeof s->szHost ||
                strnlen(s->szName, sizeof s->szName) == sizeof s->szName ||
                strnlen(s->szProvider, sizeof s->szProvider) == sizeof s->szProvider || s->szHost[0] == 0 ||
                s->uPort == 0 || s->uPort > 65535)
                __builtin_trap();
        }
        if (n == 0)
            continue;
        // Fields read from a file hold no separators, so a rewrite reads back
        // as the same records.
        const uint32_t uSum = pool.CalcCheckSum();
        if (!pool.Write())
            continue;
        CServerPool again(path.c_str(), bExt);
        if (again.Read() != 1 || again.NServers() != n || again.CalcCheckSum() != uSum)
            __builtin_trap();
    }
    return 0;
}
