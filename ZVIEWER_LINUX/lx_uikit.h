// What the front end's own windows (the connect window, the lost-connection
// screen) share: they draw through ImGui.
#pragma once

#include <imgui.h>

#include <string>

// The file of a readable sans face; empty when fontconfig finds none (ImGui's
// own small font is used then).
std::string LxFindUIFont();

// A ring of eight dots around centre with one bright dot going round (ten
// steps a second): the busy indicator. uRGB: 0x00RRGGBB.
void LxDrawBusyRing(ImDrawList* pList, ImVec2 centre, float fRadius, double dNow, unsigned int uRGB);
