/*
 * Converts UTF-8 by passing the string's bytes and length to RVUtf8ToWide.
 */
#include "lx_utf8.h"

#include "rvutf8.h"

std::wstring LxUtf8ToWide(const std::string& s) { return RVUtf8ToWide(s.data(), s.size()); }
