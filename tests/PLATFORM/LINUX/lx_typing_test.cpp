// Desktop editing shortcuts and the text typing or a paste hands the engine.
#include "lx_typing.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Only Ctrl with A, C or V, Ctrl+Insert and Shift+Insert give an action, with the left or right
// Ctrl key alike. Num Lock is ignored, but an added Shift or Alt, including right Alt, gives no
// action.
TEST(LxTyping, ShortcutsFollowTheDesktopsConventions)
{
    struct
    {
        const char* pszName;
        int iKeycode, iMods;
        LX_EDIT_ACTION eWant;
    } const table[] = {
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, LX_EDIT_SELECT_ALL},
        {"right Ctrl+A", SDLK_a, KMOD_RCTRL, LX_EDIT_SELECT_ALL},
        {"Ctrl+C", SDLK_c, KMOD_LCTRL, LX_EDIT_COPY},
        {"Ctrl+Insert", SDLK_INSERT, KMOD_LCTRL, LX_EDIT_COPY},
        {"Ctrl+V", SDLK_v, KMOD_LCTRL, LX_EDIT_PASTE},
        {"Shift+Insert", SDLK_INSERT, KMOD_LSHIFT, LX_EDIT_PASTE},
        {"Ctrl+V with Num Lock", SDLK_v, KMOD_LCTRL | KMOD_NUM, LX_EDIT_PASTE},
        {"plain a", SDLK_a, KMOD_NONE, LX_EDIT_NONE},
        {"Shift+A (a capital)", SDLK_a, KMOD_LSHIFT, LX_EDIT_NONE},
        {"Ctrl+Shift+V", SDLK_v, KMOD_LCTRL | KMOD_LSHIFT, LX_EDIT_NONE},
        {"AltGr+V", SDLK_v, KMOD_RALT, LX_EDIT_NONE},
        {"Ctrl+Alt+C", SDLK_c, KMOD_LCTRL | KMOD_LALT, LX_EDIT_NONE},
        {"plain Insert", SDLK_INSERT, KMOD_NONE, LX_EDIT_NONE},
        {"Ctrl+B", SDLK_b, KMOD_LCTRL, LX_EDIT_NONE},
    };
    for (auto& t : table)
        EXPECT_EQ(t.eWant, LxEditShortcut(t.iKeycode, t.iMods)) << t.pszName;
}

// Characters are kept as the expected strings show. Control characters, the C1 range and
// characters beyond U+FFFF are dropped, and bytes that are not valid turn into U+FFFD. Empty input
// gives an empty result.
TEST(LxTyping, TextForTheEngineKeepsWhatItsStringsCarry)
{
    struct
    {
        const char* pszName;
        std::string in;
        std::wstring want;
    } const table[] = {
        {"accented and sharp s arrive whole",
            "K\xC3\xBC"
            "che \xC3\x9F",
            L"Küche ß"},
        {"CJK from an input method", "\xE4\xB8\xAD\xE6\x96\x87", L"\x4E2D\x6587"},
        {"line breaks and tabs of a paste", "a\r\nb\tc", L"abc"},
        {"the C1 range, with the engine's Enter", "x\xC2\x9Dy", L"xy"},
        {"beyond U+FFFF",
            "a\xF0\x9F\x98\x80"
            "b",
            L"ab"},
        {"malformed bytes become U+FFFD",
            "a\xFF"
            "b",
            L"a\xFFFD"
            L"b"},
        {"empty", "", L""},
    };
    for (auto& t : table)
        EXPECT_EQ(t.want, LxTextForEngine(t.in)) << t.pszName;
}

TEST(LxTyping, AHugePasteIsCutAtACharacter)
{
    // 1 MB of two-byte characters: cut after the engine's limit, whole
    // characters only.
    std::string s;
    // Appending two bytes at a time keeps the string a whole number of sequences, so only the
    // length limit can cut it.
    while (s.size() < (1u << 20))
        s += "\xC3\xA9";
    const std::wstring w = LxTextForEngine(s);
    // A megabyte of two-byte sequences holds far more characters than the limit, so the length
    // must be exactly LX_MAX_ENGINE_CHARS.
    EXPECT_EQ((size_t)LX_MAX_ENGINE_CHARS, w.size());
    // Every character left must be the one expected, with no half sequence turned into U+FFFD at
    // the cut.
    EXPECT_EQ(std::wstring::npos, w.find_first_not_of(L'\xE9'));
}

}  // namespace
