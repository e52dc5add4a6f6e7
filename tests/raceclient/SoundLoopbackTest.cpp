// The race sound heard for real: the output that sounds, through its loopback device that mixes
// into memory, renders a rider's whirr louder on the side of the listener he rides on.
#include "SoundTestScene.h"

#include "devices/audio/real/SoundMixerDevice.h"
#include "framework/sound/SoundDevice.h"
#include "framework/sound/SoundTestFiles.h"
#include "raceclient/sound/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(RaceSoundLoopback, ARiderToTheRightIsLouderOnTheRight)
{
    const std::string strRoot = (std::filesystem::current_path() / "game").string();
    fnWriteTone(strRoot + "/Sound/cyclists", "Cycle1.ogg", 2.0);
    Sound_CDevice oDevice(nullptr, Plat_fnNewLoopbackSoundOutput());
    ASSERT_EQ(oDevice.Init(0, 64, 255, SOUND_TEST_RATE, 0), 1);
    SoundTestScene oScene;
    oScene.m_oOptions[23] = 100.0f;
    // The camera at the origin looks along x with z up: its right is -y.
    oScene.m_fn_vPlaceCamera({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
    ASSERT_LT(oScene.m_spCamera->GetWorldRightVector().y, -0.99f);
    oScene.m_aoRiders = {{0.0f, -4.0f, -0.4f}};
    IRC2_CSound oSound(oScene, &oDevice, strRoot);
    ASSERT_EQ(oSound.m_fn_iGetNumRiderFiles(), 1);
    struct SSide
    {
        float m_fY;
        int m_iLouder; // 0 left, 1 right
    };
    for (const SSide& roSide : {SSide{-4.0f, 1}, SSide{4.0f, 0}})
    {
        oScene.m_aoRiders[0].y = roSide.m_fY;
        oSound.m_fn_vUpdateRace(0.05f);
        std::vector<std::int16_t> asFrames(static_cast<std::size_t>(SOUND_TEST_RATE / 4) * 2);
        ASSERT_TRUE(oDevice.m_fn_roGetOutput().m_fn_bRender(asFrames.data(), SOUND_TEST_RATE / 4));
        // Past what was queued before the move.
        ASSERT_TRUE(oDevice.m_fn_roGetOutput().m_fn_bRender(asFrames.data(), SOUND_TEST_RATE / 4));
        const double dLeft = SoundTestkit_fnLevelDb(asFrames.data(), asFrames.size() / 2, 2, 0);
        const double dRight = SoundTestkit_fnLevelDb(asFrames.data(), asFrames.size() / 2, 2, 1);
        EXPECT_GT(std::max(dLeft, dRight), -40.0) << "the whirr is heard";
        if (roSide.m_iLouder == 1)
            EXPECT_GT(dRight, dLeft + 3.0) << "rider at y " << roSide.m_fY;
        else
            EXPECT_GT(dLeft, dRight + 3.0) << "rider at y " << roSide.m_fY;
    }
}
