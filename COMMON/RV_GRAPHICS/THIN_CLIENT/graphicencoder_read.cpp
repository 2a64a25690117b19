// CGraphicEncoder: reading a vector drawing from a controller message.
#include "graphicencoder.h"

#include "rvlog.h"
#include "rvmsg.h"

#include <new>

namespace {
// n items of iShorts 16-bit values each, when the message holds them all.
int ReadShorts(CRVMSG* pMsg, int n, int iShorts, std::vector<int>* pOut)
{
    if (n < 0 || n > CGraphicEncoder::MAX_ITEMS || (long long)n * iShorts * 2 > pMsg->BytesLeft())
        return 0;
    pOut->resize((size_t)n * iShorts);
    for (int& v : *pOut)
        v = pMsg->GetShort();
    return !pMsg->Error();
}

// One entry of the given type; null when it does not fit the message.
CGraphicPrimitive* ReadPrimitive(CRVMSG* pMsg, int iType)
{
    std::vector<int> values;
    switch (iType) {
    case 1: {
        const uint32_t c = pMsg->GetColorBYTE();
        const int iAlpha = pMsg->GetInt();
        if (!ReadShorts(pMsg, pMsg->GetInt(), 4, &values))
            return nullptr;
        return new (std::nothrow) CFillRectPrimitive(c, iAlpha < 0 ? 0 : (iAlpha > 255 ? 255 : iAlpha), values);
    }
    case 2:
    case 4: {
        const uint32_t c1 = pMsg->GetColorBYTE(), c2 = pMsg->GetColorBYTE();
        const uint32_t uBorder = iType == 4 ? pMsg->GetColorBYTE() : 0;
        if (!ReadShorts(pMsg, pMsg->GetInt(), 4, &values))
            return nullptr;
        return new (std::nothrow) CGradientPrimitive(iType, c1, c2, uBorder, values);
    }
    case 3: {
        const uint32_t c = pMsg->GetColorBYTE();
        pMsg->GetBYTE();  // carried by the controller, without meaning here
        if (!ReadShorts(pMsg, pMsg->GetInt(), 2, &values))
            return nullptr;
        return new (std::nothrow) CPLinePrimitive(c, values);
    }
    case 5:
    case 6: {
        const uint32_t c1 = pMsg->GetColorBYTE(), c2 = pMsg->GetColorBYTE();
        const uint32_t uOutline = iType == 6 ? pMsg->GetColorBYTE() : 0;
        pMsg->GetWORD();  // carried by the controller, without meaning here
        if (!ReadShorts(pMsg, pMsg->GetInt(), 4, &values))
            return nullptr;
        return new (std::nothrow) CGradientPrimitiveFixDY(iType, c1, c2, uOutline, values);
    }
    default:
        return nullptr;
    }
}
}  // namespace

int CGraphicEncoder::Read(CRVMSG* pMsg)
{
    RemoveAll();
    if (!pMsg)
        return 0;
    pMsg->GetShort();
    pMsg->GetShort();
    const int iCount = pMsg->GetInt();
    if (pMsg->Error() || iCount < 0 || iCount > MAX_PRIMITIVES) {
        RVLog(RV_LOG_WARN, "vector drawing: %d primitives announced, dropped", iCount);
        return 0;
    }
    for (int i = 0; i < iCount; ++i) {
        short sType;
        if (!pMsg->GetShort(&sType)) {
            RVLog(RV_LOG_WARN, "vector drawing: %d of %d primitives present", i, iCount);
            return 0;
        }
        // An unknown type carries nothing more.
        if (sType < 1 || sType > 6)
            continue;
        CGraphicPrimitive* pPrim = ReadPrimitive(pMsg, sType);
        if (!pPrim) {
            RVLog(RV_LOG_WARN, "vector drawing: primitive %d (type %d) does not fit the message, reading stops", i,
                (int)sType);
            return 0;
        }
        Append(pPrim);
    }
    return 1;
}
