// The race object with a sound device: it builds its sound, which hears the riders the race
// moves from the viewport's camera and has its commentator introduce the stage.
#include "ClientRaceFixture.h"

#include "devices/audio/null/SoundMixerNull.h"
#include "framework/sound/SoundDevice.h"
#include "framework/sound/SoundTestFiles.h"
#include "raceclient/sound/Commentary.h"
#include "raceclient/sound/RiderChannelAllocator.h"
#include "raceclient/sound/Sound.h"
#include "scene/Camera.h"
#include "signals/FrameworkSignals.h"

#include <fstream>

namespace {

// The viewport's camera, as the game's 3D world answers for it.
class CViewportCamera
{
public:
    CViewportCamera()
    {
        m_spCamera->SetTranslate({0.0f, -10.0f, 5.0f});
        m_spCamera->Update(0.0f);
        m_spCamera->LookAtWorldPoint({20.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update(0.0f);
        m_oSlot.m_fn_vSetDelegate(this, &CViewportCamera::m_fn_poGet);
        Reg_fnConnect(GetViewportCamera(), &m_oSlot);
    }
    ~CViewportCamera() { Reg_fnDisconnect(GetViewportCamera(), &m_oSlot); }
    Scene_CCamera* m_fn_poGet(int) { return m_spCamera.get(); }

    Scene_TPointer<Scene_CCamera> m_spCamera = new Scene_CCamera();
    Reg_CSlot<Scene_CCamera*(int)> m_oSlot;
};

} // namespace

TEST_F(ClientRaceTest, WithASoundDeviceTheRaceHearsItsNearestRidersAndIsIntroduced)
{
    // The run folder's sounds: one rider whirr and the commentary's events.
    fnWriteTone("Sound/cyclists", "Cycle1.ogg", 1.0);
    {
        std::filesystem::create_directories("Sound/Comment");
        std::ofstream oEvents("Sound/Comment/SoundEvents.xml");
        oEvents << "<SoundConfig><Commentary><Events>\n";
        for (int i = 1; i <= 98; ++i)
            oEvents << "<Event Id=\"" << i << "\" Name=\"Event" << i << "\" Desc1=\"(Part)\" WaitMax=\"100000\" Proba=\"100\"/>\n";
        oEvents << "</Events></Commentary></SoundConfig>\n";
    }
    Sound_CDevice oDevice(nullptr, Plat_fnNewNullSoundOutput());
    ASSERT_EQ(oDevice.Init(0, 64, 255, SOUND_TEST_RATE, 0), 1);
    CViewportCamera oCamera;
    IRS2_CNormalRace& roServer = m_fn_roMakeServer();
    IRC2_CRace_Abstract& roWithout = m_fn_roMakeClient();
    EXPECT_EQ(roWithout.m_fn_poGetSound(), nullptr) << "no device, no sound";
    m_poSoundDevice = &oDevice;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    ASSERT_NE(roClient.m_fn_poGetSound(), nullptr);
    const IRC2_CSound& roSound = *roClient.m_fn_poGetSound();
    EXPECT_EQ(roSound.m_fn_iGetNumRiderFiles(), 1);
    EXPECT_EQ(roSound.m_fn_poGetCommentary()->m_fn_iGetNumEvents(), 98);
    roClient.m_fn_vStartHandshake("127.0.0.1", "anna");
    m_fn_vStartServer();
    // The sound hears from where the cameras left the camera in the frame before.
    float fCameraHeight = 0.0f;
    for (int iFrame = 0; iFrame < 10; ++iFrame)
    {
        roServer.m_fn_vOnFrame(HARNESS_GAME_STEP);
        fCameraHeight = oCamera.m_spCamera->GetWorldTranslate().z;
        roClient.m_fn_vUpdate(HARNESS_GAME_STEP, nullptr, nullptr, true);
    }
    EXPECT_TRUE(roSound.m_fn_bIntroPlayed()) << "the followed rider's race is introduced on the first frame";
    const std::vector<int>& roActive = roSound.m_fn_roGetAllocator().m_fn_roGetActive();
    EXPECT_EQ(roActive.size(), static_cast<std::size_t>(std::min(9, roClient.m_fn_iGetNumCyclists())));
    for (std::size_t i = 0; i < roActive.size(); ++i)
    {
        const int iChannel = oDevice.m_fn_iGetChannel(roSound.m_fn_iGetRiderChannel(static_cast<int>(i)));
        ASSERT_GE(iChannel, 0);
        EXPECT_FALSE(oDevice.m_fn_roGetOutput().m_fn_bGetPaused(iChannel)) << i;
    }
    EXPECT_FLOAT_EQ(oDevice.m_fn_roGetOutput().m_fn_ro3DListenerGet().m_afPosition[2], fCameraHeight) << "heard from the camera";
    // The sound goes with the race, before the device.
    m_poClient.reset();
    EXPECT_EQ(oDevice.m_fn_poFindSound("Cycle1.ogg"), nullptr);
}
