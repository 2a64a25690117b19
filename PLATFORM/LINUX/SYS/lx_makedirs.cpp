#include "lx_makedirs.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

int LxMakeDirs(const std::string& sDir, std::string* pError)
{
    // Calls mkdir on each prefix that ends before a '/' and on the whole path: for "/a/b" that is
    // "/a", then "/a/b". Levels that already exist are passed over.
    for (size_t pos = 1; pos <= sDir.size(); ++pos) {
        if (pos != sDir.size() && sDir[pos] != '/')
            continue;
        const std::string part = sDir.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *pError = part + ": " + strerror(errno);
            return 0;
        }
    }
    struct stat st;
    // The final stat also catches a path that exists as a file, which mkdir reported only as
    // EEXIST.
    if (sDir.empty() || stat(sDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *pError = sDir + ": not a directory";
        return 0;
    }
    return 1;
}
