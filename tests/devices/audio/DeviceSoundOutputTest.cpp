// The output on the system's sound device. A machine may have none: opening one that does not
// exist must fail with error 3 and a report, never silently or with a crash.
#include "devices/audio/SoundError.h"
#include "devices/audio/real/SoundMixerDevice.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceSoundOutputTest, ADeviceThatCannotBeOpenedFailsWithErrorThreeAndIsReported)
{
    LogCapture oLog;
    std::unique_ptr<Plat_CSoundOutput> poOutput = Plat_fnNewDeviceSoundOutput("Vazuvav test: no such device");
    EXPECT_FALSE(poOutput->m_fn_bInit(0, 44100, 64, 255));
    EXPECT_EQ(poOutput->m_fn_iGetError(), Plat_eSoundError_Init);
    EXPECT_STREQ(Plat_fnSoundErrorText(poOutput->m_fn_iGetError()), "Error initializing output device.");
    EXPECT_FALSE(poOutput->m_fn_bIsInitialised());
    EXPECT_TRUE(oLog.m_fn_bContains("the output device cannot be opened (Vazuvav test: no such device)"))
        << oLog.m_fn_strText();
    // Not started, it plays nothing and renders nothing.
    EXPECT_EQ(poOutput->m_fn_iPlaySound(-1, nullptr, false), -1);
    EXPECT_EQ(poOutput->m_fn_iGetError(), Plat_eSoundError_Uninitialized);
    std::int16_t asFrames[8] = {};
    EXPECT_FALSE(poOutput->m_fn_bRender(asFrames, 4));
}

TEST(DeviceSoundOutputTest, TheDefaultDeviceStartsOrFailsWithErrorThree)
{
    std::unique_ptr<Plat_CSoundOutput> poOutput = Plat_fnNewDeviceSoundOutput();
    for (int i = 0; i < poOutput->m_fn_iGetNumDrivers(); ++i)
        EXPECT_NE(poOutput->m_fn_szGetDriverName(i), nullptr);
    if (poOutput->m_fn_bInit(0, 44100, 16, 255))
    {
        // A real device renders on its own: the caller cannot ask it for frames.
        std::int16_t asFrames[8] = {};
        EXPECT_FALSE(poOutput->m_fn_bRender(asFrames, 4));
        poOutput->m_fn_vClose();
    }
    else
    {
        EXPECT_EQ(poOutput->m_fn_iGetError(), Plat_eSoundError_Init);
    }
}

} // namespace
