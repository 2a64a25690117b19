// Desktop editing conventions around the engine's text entry: the shortcuts
// a Linux user expects (Ctrl+A, Ctrl+C, Ctrl+V, and Ctrl+Insert and
// Shift+Insert), and the text that typing or a paste may hand the engine.
#pragma once

#include <string>

enum LX_EDIT_ACTION {
    LX_EDIT_NONE = 0,
    LX_EDIT_SELECT_ALL = 1,
    LX_EDIT_COPY = 2,
    LX_EDIT_PASTE = 3,
};

// The action of a key (SDL keycode, so that the shortcuts follow the
// keyboard layout as elsewhere on the desktop) with its modifier state.
LX_EDIT_ACTION LxEditShortcut(int iKeycode, int iMods);

// Most characters the engine's strings hold in their wide form.
enum { LX_MAX_ENGINE_CHARS = 4999 };

// UTF-8 from text input or the clipboard as the characters to send: control
// characters are left out (a pasted line break has no place in a one-line
// field, and U+009D would be the engine's Enter), and so are characters
// beyond U+FFFF, which the controller's
// 16-bit strings cannot carry; the rest is cut after LX_MAX_ENGINE_CHARS
// characters.
std::wstring LxTextForEngine(const std::string& sUtf8);
