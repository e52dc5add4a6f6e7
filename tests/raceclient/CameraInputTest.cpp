// The race camera under the player's hands: the game's window on the headless video device
// receives the injected mouse and keys, and the client's camera turns and changes as the
// player asks.
#include "ClientRaceFixture.h"

#include "devices/video/Keys.h"
#include "devices/video/Messages.h"
#include "devices/video/Windows.h"
#include "devices/video/null/NullVideoDevice.h"
#include "framework/TestGameWindow.h"

#include <memory>

namespace {

constexpr unsigned s_uiWindowWidth = 1280; // pixels: an intended literal

class CameraInputTest : public ClientRaceTest
{
protected:
    CameraInputTest()
    {
        Plat_fnRegisterWindowClass(GFWindow::GetClassName(), Plat_eCS_HRedraw | Plat_eCS_VRedraw, &CTestGameWindow::fnProc);
        m_poWindow = std::make_unique<CTestGameWindow>("Race", s_uiWindowWidth, 720u, 0u, Plat_eWS_Caption | Plat_eWS_SysMenu, false);
        CTestGameWindow::s_poCurrent = m_poWindow.get();
        m_hWindow = m_poWindow->Create(Plat_eSW_Show, 0, nullptr);
        EXPECT_NE(m_hWindow, nullptr);
        m_fn_roMakeServer();
        m_fn_roMakeClient(1, &m_oStubServer);
    }
    ~CameraInputTest() override
    {
        m_poClient.reset();
        Plat_fnDestroyWindow(m_hWindow);
        CTestGameWindow::s_poCurrent = nullptr;
        m_poWindow.reset();
        Plat_SMessage oMessage;
        while (Plat_fnPeekMessage(&oMessage))
        {
        }
        Plat_fnUnregisterWindowClass(GFWindow::GetClassName());
        Plat_fnReleaseAllKeys();
    }

    IRC2_CCameraManager& m_fn_roCamera() { return m_poClient->m_fn_roGetCameraManager(); }
    // Hands what the device holds to the window, as the game's loop does between two frames.
    void m_fn_vDispatchAll()
    {
        Plat_SMessage oMessage;
        while (Plat_fnPeekMessage(&oMessage))
            if (oMessage.m_uiMessage != Plat_eWM_Quit)
                Plat_fnDispatchMessage(oMessage);
    }
    void m_fn_vMove(int _iX, int _iY) { m_oDevice.m_fn_vInject(m_hWindow, Plat_eWM_MouseMove, 0, Plat_fnMakeLParam(_iX, _iY)); }
    void m_fn_vAlt(bool _bDown)
    {
        const Plat_SKey* poKey = Plat_fnFindKeyByVirtualKey(Plat_eVK_Menu);
        m_oDevice.m_fn_vInject(m_hWindow, _bDown ? Plat_eWM_SysKeyDown : Plat_eWM_SysKeyUp, Plat_eVK_Menu,
                               Plat_fnKeyLParam(1, poKey != nullptr ? poKey->m_uiScanCode : 0, false, _bDown, !_bDown, !_bDown));
    }
    // A drag with the left button from a point, by a distance in ten moves.
    void m_fn_vDrag(int _iX, int _iY, int _iDx, int _iDy)
    {
        m_fn_vMove(_iX, _iY);
        m_oDevice.m_fn_vInject(m_hWindow, Plat_eWM_LButtonDown, 0, Plat_fnMakeLParam(_iX, _iY));
        for (int i = 1; i <= 10; ++i)
            m_fn_vMove(_iX + _iDx * i / 10, _iY + _iDy * i / 10);
        m_oDevice.m_fn_vInject(m_hWindow, Plat_eWM_LButtonUp, 0, Plat_fnMakeLParam(_iX + _iDx, _iY + _iDy));
        m_fn_vDispatchAll();
    }
    void m_fn_vKey(int _iVirtualKey)
    {
        m_oDevice.m_fn_vInjectKey(m_hWindow, _iVirtualKey);
        m_fn_vDispatchAll();
    }

    Plat_CNullVideoDevice m_oDevice;
    std::unique_ptr<CTestGameWindow> m_poWindow;
    Plat_HWindow m_hWindow = nullptr;
};

} // namespace

TEST_F(CameraInputTest, AnAltDragTurnsTheRaceCameraAndNothingElseDoes)
{
    IRC2_CCameraManager& roCamera = m_fn_roCamera();
    roCamera.m_fn_vSetView(12.0f, 0.4f, 2.0f);
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    m_fn_vMove(640, 360);
    m_fn_vDispatchAll();

    // Without Alt, a drag is the player's selection: the camera stays.
    m_fn_vDrag(640, 360, 100, 0);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 2.0f);
    // With Alt held, the mouse without its button turns nothing either.
    m_fn_vAlt(true);
    m_fn_vMove(740, 360);
    m_fn_vMove(640, 360);
    m_fn_vDispatchAll();
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 2.0f);

    // 100 pixels to the right with Alt and the button turn the yaw by -1; down raises the pitch.
    m_fn_vDrag(640, 360, 100, 0);
    EXPECT_NEAR(roCamera.m_fn_fGetYaw(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.4f);
    m_fn_vDrag(740, 360, 0, 30);
    EXPECT_NEAR(roCamera.m_fn_fGetPitch(), 0.7f, 1e-5f);
    // The pitch stays between level and straight down.
    m_fn_vDrag(740, 390, 0, -200);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetPitch(), 0.0f);
    m_fn_vAlt(false);
    m_fn_vDrag(740, 190, -100, 0);
    EXPECT_NEAR(roCamera.m_fn_fGetYaw(), 1.0f, 1e-5f);

    // A frame of the race camera keeps the turned view.
    m_poClient->m_fn_iOnFrame(0.1f);
    EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRace);
    EXPECT_NEAR(roCamera.m_fn_fGetYaw(), 1.0f, 1e-5f);
}

TEST_F(CameraInputTest, F6F9AndF10StepThePresetsTheMotorbikesAndTheRoadsideCameras)
{
    IRC2_CCameraManager& roCamera = m_fn_roCamera();
    roCamera.m_fn_vSetMode(IRC2_CCameraManager::s_iModeRace);
    // F6: the four presets in turn from another mode, then the first again.
    for (const int iPreset : {0, 1, 2, 3, 0})
    {
        m_fn_vKey(Plat_eVK_F1 + 5);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModePreset);
        EXPECT_EQ(roCamera.m_fn_iGetRacePreset(), iPreset);
    }
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetDistance(), 4.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_fGetYaw(), 17.5f);
    // F9: the three motorbikes, then the first again.
    for (const int iMotorbike : {0, 1, 2, 0})
    {
        m_fn_vKey(Plat_eVK_F1 + 8);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeMotorbike);
        EXPECT_EQ(roCamera.m_fn_iGetMotorbike(), iMotorbike);
    }
    // F10: the roadside cameras from the first, in road order, back to the first after the last.
    const int iNumRoadside = static_cast<int>(roCamera.m_fn_roGetRoadsideCameras().size());
    ASSERT_GE(iNumRoadside, 1);
    for (int i = 0; i <= iNumRoadside; ++i)
    {
        m_fn_vKey(Plat_eVK_F10);
        EXPECT_EQ(roCamera.m_fn_iGetMode(), IRC2_CCameraManager::s_iModeRoadside);
        EXPECT_EQ(roCamera.m_fn_iGetRoadsideCamera(), i % iNumRoadside) << i;
    }
}
