/*
 * Looks up SDL scancodes in a small fixed table to decide whether a key goes to the engine as a
 * character or as a key code. Tab and Escape, which arrive without text input, get their
 * characters from a separate switch.
 */
#include "lx_keymap.h"

#include <SDL_scancode.h>

namespace {

struct KEY_ROW
{
    SDL_Scancode eScancode;
    LX_KEY_ACTION action;
};

const KEY_ROW kKeyTable[] = {
    {SDL_SCANCODE_RETURN, {LX_KEY_CHAR, 157}},
    {SDL_SCANCODE_KP_ENTER, {LX_KEY_CHAR, 157}},
    {SDL_SCANCODE_RETURN2, {LX_KEY_CHAR, 157}},
    {SDL_SCANCODE_BACKSPACE, {LX_KEY_CHAR, 8}},
    {SDL_SCANCODE_DELETE, {LX_KEY_CODE, 46}},
    {SDL_SCANCODE_LEFT, {LX_KEY_CODE, 37}},
    {SDL_SCANCODE_UP, {LX_KEY_CODE, 38}},
    {SDL_SCANCODE_RIGHT, {LX_KEY_CODE, 39}},
    {SDL_SCANCODE_DOWN, {LX_KEY_CODE, 40}},
    // The desktop's own: to the start and the end of the field.
    {SDL_SCANCODE_HOME, {LX_KEY_CODE, 36}},
    {SDL_SCANCODE_END, {LX_KEY_CODE, 35}},
};

}  // namespace

LX_KEY_ACTION LxTranslateKey(int iScancode)
{
    // Linear scan in table order, where the first matching row wins; several Return keys share one
    // row value.
    for (const KEY_ROW& row : kKeyTable)
        if (row.eScancode == iScancode)
            return row.action;
    return {LX_KEY_NONE, 0};
}

int LxControlCharForKey(int iScancode)
{
    switch (iScancode) {
    case SDL_SCANCODE_TAB:
        return 9;
    case SDL_SCANCODE_ESCAPE:
        return 27;
    default:
        return 0;
    }
}
