/*
 * Maps a key and its modifiers to a text-editing action, and filters UTF-8 input down to the wide
 * characters the engine can take, up to a fixed count.
 */
#include "lx_typing.h"

#include <SDL_keyboard.h>

#include "lx_utf8.h"

LX_EDIT_ACTION LxEditShortcut(int iKeycode, int iMods)
{
    const bool bCtrl = (iMods & KMOD_CTRL) != 0;
    const bool bShift = (iMods & KMOD_SHIFT) != 0;
    // Alt or the Super key in any combination cancels every shortcut, so Ctrl+Alt+V is not a
    // paste.
    const bool bAlt = (iMods & (KMOD_ALT | KMOD_GUI)) != 0;
    if (bAlt)
        return LX_EDIT_NONE;
    if (bCtrl && !bShift) {
        switch (iKeycode) {
        case SDLK_a:
            return LX_EDIT_SELECT_ALL;
        case SDLK_c:
        case SDLK_INSERT:
            return LX_EDIT_COPY;
        case SDLK_v:
            return LX_EDIT_PASTE;
        default:
            return LX_EDIT_NONE;
        }
    }
    // Shift+Insert pastes only without Ctrl; Ctrl+Shift+Insert does nothing.
    if (bShift && !bCtrl && iKeycode == SDLK_INSERT)
        return LX_EDIT_PASTE;
    return LX_EDIT_NONE;
}

std::wstring LxTextForEngine(const std::string& sUtf8)
{
    std::wstring out;
    for (wchar_t c : LxUtf8ToWide(sUtf8)) {
        if (out.size() >= (size_t)LX_MAX_ENGINE_CHARS)
            break;
        // Drops C0 controls, DEL, the C1 range 0x80 to 0x9F, and anything above U+FFFF: a tab or
        // U+1F600 is skipped, while U+00E9 passes.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0xFFFF)
            continue;
        out.push_back(c);
    }
    return out;
}
