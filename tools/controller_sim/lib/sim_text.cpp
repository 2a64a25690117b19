/*
 * Converts text between UTF-8, decoded code points and CRVString's narrow or wide form.
 * SimMakeStringUtf8 decodes with SimDecodeUtf8, picks the narrow type only when every code point
 * is at most U+FF, and hands the points to SimMakeString. SimToUtf8 goes the other way and reads
 * wide data as UTF-16 units.
 */
#include "sim_text.h"

#include "rvstring.h"
#include "rvutf8.h"

int SimDecodeUtf8(const char* p, size_t n, std::u32string* pOut) { return RVUtf8Decode(p, n, pOut); }

// Fills pOut only on success; every failure returns 0 and leaves it unchanged, since s is assigned
// only at the end. Each code point must fit the chosen type: U+00E9 fits narrow, U+20AC fits only
// wide, and U+1F600 fits neither, because no surrogate pairs are written.
int SimMakeString(const std::u32string& text, int bWide, CRVString* pOut)
{
    int n = (int)text.size();
    if (text.size() > (size_t)RVSTRING_MAX_BYTES)
        return 0;
    if (n == 0) {
        *pOut = CRVString(bWide ? TYPE_WCHAR : TYPE_CHAR);
        return 1;
    }
    CRVString s(bWide ? TYPE_WCHAR : TYPE_CHAR);
    if (bWide) {
        wchar_t* p = s.GetBufferWCHAR(n);
        if (!p)
            return 0;
        for (int i = 0; i < n; i++) {
            if (text[i] > 0xFFFF)
                return 0;
            p[i] = (wchar_t)text[i];
        }
    } else {
        char* p = static_cast<char*>(s.GetBuffer(n));
        if (!p)
            return 0;
        for (int i = 0; i < n; i++) {
            if (text[i] > 0xFF)
                return 0;
            p[i] = (char)(unsigned char)text[i];
        }
    }
    // Sets the length to n only after every unit has been written and checked.
    s.ReleaseBuffer(n);
    *pOut = s;
    return 1;
}

int SimMakeStringUtf8(const std::string& strUtf8, CRVString* pOut)
{
    std::u32string text;
    if (!SimDecodeUtf8(strUtf8.data(), strUtf8.size(), &text))
        return 0;
    int bWide = 0;
    // For "café" every point is at most U+FF, so bWide stays 0; "5€" sets it, because U+20AC is
    // above 0xFF.
    for (char32_t c : text)
        bWide |= c > 0xFF;
    return SimMakeString(text, bWide, pOut);
}

std::string SimToUtf8(const CRVString& s)
{
    int n = s.GetLength();
    if (n <= 0 || !s.GetData())
        return std::string();
    // Narrow data is copied byte for byte, without conversion.
    if (s.GetType() == TYPE_CHAR)
        return std::string(static_cast<const char*>(s.GetData()), (size_t)n);
    const wchar_t* p = static_cast<const wchar_t*>(s.GetData());
    std::string out;
    // The wire's wide strings are UTF-16 units: join surrogate pairs. A lone
    // half is written as U+FFFD, so that the result stays valid UTF-8.
    for (int i = 0; i < n; i++) {
        char32_t c = (char32_t)p[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && (char32_t)p[i + 1] >= 0xDC00 && (char32_t)p[i + 1] <= 0xDFFF) {
            // For the units 0xD83D, 0xDE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // and i then skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + ((char32_t)p[i + 1] - 0xDC00);
            i++;
        }
        RVAppendUtf8(&out, c);
    }
    return out;
}
