// Vector drawings as the controller writes them (update encoding 7), for the
// reader's and the renderer's tests.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "rvmsg.h"

struct VECTOR_ENTRY
{
    short sType;
    std::vector<unsigned int> colors;  // 0x00RRGGBB, in wire order
    int iAlpha = 255;                  // type 1
    std::vector<short> values;         // rectangles (x, y, w, h) or points (x, y)
    int iCount = INT_MIN;              // the count written; INT_MIN: the values' own
};

// The drawing's bytes: two ignored shorts, the count, the entries.
inline void PutVectorDrawing(CRVMSG& msg, const std::vector<VECTOR_ENTRY>& entries, int iCount = INT_MIN)
{
    msg.PutShort(0);
    msg.PutShort(0);
    msg.PutInt(iCount == INT_MIN ? (int)entries.size() : iCount);
    for (const VECTOR_ENTRY& e : entries) {
        msg.PutShort(e.sType);
        if (e.sType < 1 || e.sType > 6)
            continue;  // a type the reader does not know carries nothing
        for (unsigned int c : e.colors)
            msg.PutColorBYTE(c);
        if (e.sType == 1)
            msg.PutInt(e.iAlpha);
        if (e.sType == 3)
            msg.PutBYTE(0);
        if (e.sType == 5 || e.sType == 6)
            msg.PutWORD(0);
        const int iPer = e.sType == 3 ? 2 : 4;
        msg.PutInt(e.iCount != INT_MIN ? e.iCount : (int)e.values.size() / iPer);
        for (short v : e.values)
            msg.PutShort(v);
    }
}

// A 20125 record's part the surface reads: the length, then the drawing.
inline std::unique_ptr<CRVMSG> VectorUpdate(const std::vector<VECTOR_ENTRY>& entries)
{
    CRVMSG body(0, 1, 0, 1);
    PutVectorDrawing(body, entries);
    std::unique_ptr<CRVMSG> msg(new CRVMSG(0, 20125, 0, 1));
    msg->PutInt(body.DataSize());
    msg->PutDataNoAlign(body.Data(), body.DataSize());
    msg->ResetRead();
    return msg;
}
