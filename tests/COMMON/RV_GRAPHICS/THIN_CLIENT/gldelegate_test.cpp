// The GLDelegate calls reach the installed window host with their arguments
// as given, and do nothing harmful while none is installed.
#include <gtest/gtest.h>

#include <string>

#include "gldelegate.h"
#include "gldelegate_hooks.h"
#include "scoped_install.h"
#include "windowhost.h"

namespace {

// Keeps the arguments of the last call of each kind.
class CRecordingHost : public CWindowHost
{
public:
    // Each override only stores its arguments, so the test can compare pointers and values exactly
    // as they were passed.
    void ValidateScreen(void* pView) override { pRedrawView = pView; }
    int FileSavePrompt(void* pView, wchar_t* pBuffer, int iSize, const wchar_t* pszExtension) override
    {
        pPromptView = pView;
        pPromptBuffer = pBuffer;
        iPromptSize = iSize;
        sPromptExt = pszExtension;
        // The return value 7 is distinct from 0 and 1, so the test can see the host's result pass
        // through unchanged.
        return 7;
    }
    void StartCamera(void* pView, int iSize, int iOffset, int iPositions) override
    {
        pStartView = pView;
        iCamera[0] = iSize;
        iCamera[1] = iOffset;
        iCamera[2] = iPositions;
    }
    void StopCamera(void* pView) override { pStopView = pView; }

    void* pRedrawView = nullptr;
    void* pPromptView = nullptr;
    wchar_t* pPromptBuffer = nullptr;
    int iPromptSize = 0;
    std::wstring sPromptExt;
    void* pStartView = nullptr;
    int iCamera[3] = {0, 0, 0};
    void* pStopView = nullptr;
};

TEST(GLDelegate, CallsReachTheInstalledHostWithTheirArguments)
{
    CRecordingHost host;
    // The recording host is installed only for this scope, replacing the program's hooks host.
    CScopedInstall<CWindowHost> installed(&host);
    int view = 0;

    GLDelegateValidateScreen(&view);
    EXPECT_EQ(&view, host.pRedrawView);

    wchar_t buffer[16] = {0};
    EXPECT_EQ(7, GLDelegateFileSavePrompt(&view, buffer, 16, L"jpg"));
    EXPECT_EQ(&view, host.pPromptView);
    EXPECT_EQ(buffer, host.pPromptBuffer);
    EXPECT_EQ(16, host.iPromptSize);
    EXPECT_EQ(L"jpg", host.sPromptExt);

    GLDelegateStartCamera(&view, 128, 10, 3);
    EXPECT_EQ(&view, host.pStartView);
    EXPECT_EQ(128, host.iCamera[0]);
    EXPECT_EQ(10, host.iCamera[1]);
    EXPECT_EQ(3, host.iCamera[2]);

    GLDelegateStopCamera(&view);
    EXPECT_EQ(&view, host.pStopView);
}

TEST(GLDelegate, WithoutAHostNothingHappensAndThePromptIsCancelled)
{
    // The counters are reset so a validate call reaching the hooks host would show up as nonzero.
    g_GLDelegateHooks.Reset();
    {
        CScopedInstall<CWindowHost> none(nullptr);
        int view = 0;
        GLDelegateValidateScreen(&view);
        // The buffer is filled beforehand, so the unchanged "abc" proves that the cancelled prompt
        // wrote nothing.
        wchar_t buffer[4] = {L'a', L'b', L'c', 0};
        EXPECT_EQ(0, GLDelegateFileSavePrompt(&view, buffer, 4, L"txt"));
        EXPECT_EQ(std::wstring(L"abc"), buffer);
        GLDelegateStartCamera(&view, 128, 0, 0);
        GLDelegateStopCamera(&view);
    }
    // The program's own host was out of the way, and is back.
    EXPECT_EQ(0, g_GLDelegateHooks.iValidateCalls.load());
    // Leaving the scope restores the hooks host that was installed for the whole program.
    EXPECT_EQ(GLDelegateHooksHost(), CWindowHost::Installed());
}

}  // namespace
