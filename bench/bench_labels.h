// The labels the text benchmarks draw: 1,000 distinct texts of 8 to 20
// characters, as a room/device list would have.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::wstring>& BenchLabels()
{
    // Built once, on the first call, as a function-local static, and returned by reference, so
    // every benchmark draws the same list.
    static std::vector<std::wstring> labels = [] {
        const wchar_t* const rooms[] = {
            L"Kitchen", L"Hall", L"Garage", L"Bedroom", L"Patio", L"Office", L"Lounge", L"Cellar", L"Attic", L"Bath"};
        const wchar_t* const things[] = {
            L"Light", L"Blind", L"Fan", L"Heater", L"Door", L"Lamp", L"Camera", L"Scene", L"Speaker", L"Shade"};
        std::vector<std::wstring> v;
        // Index i picks the room from its last digit, the thing from its tens digit and the number
        // from i / 100 + 1, so the 1000 texts are all different; for example, i = 123 gives
        // "Bedroom Fan 2".
        for (int i = 0; (int)v.size() < 1000; i++) {
            std::wstring s =
                std::wstring(rooms[i % 10]) + L" " + things[(i / 10) % 10] + L" " + std::to_wstring(i / 100 + 1);
            if (s.size() < 8)
                s += L" on";
            if (s.size() > 20)
                s.resize(20);
            v.push_back(s);
        }
        return v;
    }();
    return labels;
}
