// The framework's camera and the debug camera: the camera query, the camera-updated signal, the
// keys and the mouse that move the debug camera, and a missing camera.
#include "framework/GFCamera.h"
#include "framework/GFDebugCamera.h"

#include "devices/video/Keys.h"
#include "framework/TimeManager.h"
#include "signals/FrameworkSignals.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// Answers GFIsKeyDown from a set of held keys and counts the questions.
class CKeyboard
{
public:
    // The slot is a member and its delegate holds this object's address, so the keyboard must stay
    // in place for as long as it is connected.
    CKeyboard()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CKeyboard::OnIsKeyDown);
        Reg_fnConnect(GFIsKeyDown(), &m_oSlot);
    }
    int OnIsKeyDown(int _iKey)
    {
        // Counted before the lookup, so a question about a key that is not held counts too; the
        // debug camera test relies on this for its total of 11.
        ++m_iNumQuestions;
        return m_setHeld.count(_iKey) != 0 ? 1 : 0;
    }
    std::set<int> m_setHeld;
    int m_iNumQuestions = 0;

private:
    Reg_CSlot<int(int)> m_oSlot;
};

// Counts the camera-updated signal.
class CUpdateCounter
{
public:
    explicit CUpdateCounter(GFCamera& _roCamera)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CUpdateCounter::OnUpdated);
        Reg_fnConnect(&_roCamera.GetOnUpdated(), &m_oSlot);
    }
    int OnUpdated(Scene_CCamera* _poCamera)
    {
        // Keeps the pointer itself, so a test can check which camera was announced as well as how
        // often.
        m_vecCameras.push_back(_poCamera);
        return 0;
    }
    std::vector<Scene_CCamera*> m_vecCameras;

private:
    Reg_CSlot<int(Scene_CCamera*)> m_oSlot;
};

// A camera at the origin looking along +x with z up: its right is -y.
Scene_CCamera* fnCamera()
{
    // Returned as a raw pointer; each test here puts it straight into a Scene_TPointer, which then
    // holds it.
    auto* poCamera = new Scene_CCamera();
    poCamera->Update(0.0f);
    // The right vector is direction cross up: (1,0,0) x (0,0,1) = (0,-1,0). The update after this
    // call carries the new rotation into the world values the tests read.
    poCamera->LookAtWorldPoint({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    poCamera->Update(0.0f);
    return poCamera;
}

// The default time step and the debug camera are shared by the whole program, so each test starts
// from a known step and leaves both as later tests expect them.
class GFCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_fSavedStep = GFTimeManager::GetDefaultStep();
        // The debug camera's expected moves below are worked out for this step: 2.5 units in 0.1
        // is a speed of 25, and 0.5 units is a speed of 5.
        GFTimeManager::SetDefaultStep(0.1f);
    }
    void TearDown() override
    {
        GFTimeManager::SetDefaultStep(m_fSavedStep);
        // The debug camera is a single instance that outlives the test; left connected, it would
        // go on answering the camera query and the mouse in the next one.
        GFDebugCamera::GetInstance().DisconnectSignals();
        GFDebugCamera::GetInstance().SetCamera(nullptr);
    }
    float m_fSavedStep = 0.02f;
};

} // namespace

TEST_F(GFCameraTest, TheCameraAnswersTheQueryUntilDisconnectedAndTellsEachUpdate)
{
    GFCamera oCamera;
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    oCamera.SetCamera(spCamera.get());
    // Listens to the camera's own signal, which does not depend on ConnectSignals.
    CUpdateCounter oCounter(oCamera);
    oCamera.ConnectSignals();
    EXPECT_EQ(RegFire0(GFGetCamera()), spCamera.get());
    // The end of a frame must not count as an update: the counter below holds one entry, the one
    // from the explicit Update.
    EXPECT_EQ(RegFire0(GFOnFrameEnd()), 0);
    // Sets the local position only; the world position checked below follows with the update.
    spCamera->SetTranslate({1.0f, 2.0f, 3.0f});
    oCamera.Update(0.5f);
    EXPECT_EQ(spCamera->GetWorldTranslate(), Scene_CPoint3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(oCounter.m_vecCameras, std::vector<Scene_CCamera*>{spCamera.get()});
    oCamera.DisconnectSignals();
    EXPECT_EQ(RegFire0(GFGetCamera()), nullptr);

    // Bound to a frame signal by its owner, it updates each frame.
    oCamera.GetUpdateSlot().m_fn_vRebind(GFOnFrame2(), true);
    RegFire1(GFOnFrame2(), 0.02f);
    EXPECT_EQ(oCounter.m_vecCameras.size(), 2u);
    // Unbound by hand because the frame signal outlives this local camera.
    oCamera.GetUpdateSlot().m_fn_vDisconnectAll();

    LogCapture oLog;
    GFCamera oEmpty;
    EXPECT_EQ(oEmpty.Update(0.0f), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! pas de camera"));
}

TEST_F(GFCameraTest, TheDebugCameraMovesByItsKeysEachUpdateAndAsksForEveryKey)
{
    CKeyboard oKeyboard;
    GFDebugCamera& roDebug = GFDebugCamera::GetInstance();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    roDebug.SetCamera(spCamera.get());
    CUpdateCounter oCounter(roDebug);

    struct SCase
    {
        std::set<int> setKeys;
        Scene_CPoint3 oMove;
    };
    // The camera looks along +x with its right at -y, so Up gives +x and Right gives -y. Right
    // Control slows the step from 2.5 to 0.5. Pairs of keys add up: Next gives -z while numpad 8
    // adds +y, the same way as Left.
    const SCase aoCases[] = {
        {{Plat_eVK_Up}, {2.5f, 0.0f, 0.0f}},
        {{Plat_eVK_Up, Plat_eVK_RControl}, {0.5f, 0.0f, 0.0f}},
        {{Plat_eVK_Down}, {-2.5f, 0.0f, 0.0f}},
        {{Plat_eVK_Right}, {0.0f, -2.5f, 0.0f}},
        {{Plat_eVK_Left}, {0.0f, 2.5f, 0.0f}},
        {{Plat_eVK_Prior}, {0.0f, 0.0f, 2.5f}},
        {{Plat_eVK_Next, Plat_eVK_Numpad0 + 8}, {0.0f, 2.5f, -2.5f}},
        {{Plat_eVK_Numpad0 + 4, Plat_eVK_Numpad0 + 2}, {-2.5f, -2.5f, 0.0f}},
        {{}, {0.0f, 0.0f, 0.0f}},
    };
    int iNumUpdates = 0;
    for (const SCase& roCase : aoCases)
    {
        oKeyboard.m_setHeld = roCase.setKeys;
        oKeyboard.m_iNumQuestions = 0;
        // The camera is not put back between cases, so each move is measured from where the last
        // case left it.
        const Scene_CPoint3 oBefore = spCamera->GetWorldTranslate();
        // The time passed in is deliberately far from the default step: the moves and the last
        // update time must come from the 0.1 set in SetUp, not from 123.
        roDebug.Update(123.0f);
        ++iNumUpdates;
        const Scene_CPoint3 oMoved = spCamera->GetWorldTranslate() - oBefore;
        EXPECT_NEAR(oMoved.x, roCase.oMove.x, 1e-5f);
        EXPECT_NEAR(oMoved.y, roCase.oMove.y, 1e-5f);
        EXPECT_NEAR(oMoved.z, roCase.oMove.z, 1e-5f);
        // Right Control and the ten moving keys.
        EXPECT_EQ(oKeyboard.m_iNumQuestions, 11);
        EXPECT_FLOAT_EQ(spCamera->GetLastUpdateTime(), 0.1f);
    }
    // One signal for each update, including the last case, where no key is held and nothing moves.
    EXPECT_EQ(oCounter.m_vecCameras.size(), static_cast<std::size_t>(iNumUpdates));

    // Without a camera: reported.
    LogCapture oLog;
    roDebug.SetCamera(nullptr);
    roDebug.Update(0.0f);
    EXPECT_TRUE(oLog.m_fn_bContains("ASSERT ! pas de camera"));
}

TEST_F(GFCameraTest, AHundredPixelsOfMouseToTheRightYawTheDebugCameraOneRadian)
{
    GFDebugCamera& roDebug = GFDebugCamera::GetInstance();
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera();
    roDebug.SetCamera(spCamera.get());
    roDebug.ConnectSignals();
    // The scale is 0.01 radian per pixel, so 100 pixels turn the direction from (1,0,0) to about
    // (0.54, 0.84, 0), an angle of 1 from +x towards +y.
    RegFire2(GFOnMouseDelta(), 100.0f, 0.0f);
    spCamera->Update(0.0f);
    const Scene_CPoint3 oDirection = spCamera->GetWorldDirection();
    EXPECT_NEAR(std::atan2(oDirection.y, oDirection.x), 1.0f, 1e-5f);
    EXPECT_NEAR(oDirection.z, 0.0f, 1e-6f);

    // Down the mouse pitches about the right vector; disconnected, the mouse does nothing.
    RegFire2(GFOnMouseDelta(), 0.0f, 50.0f);
    spCamera->Update(0.0f);
    // The z of a unit direction is the sine of its elevation, so 50 pixels give 0.5 radian. The
    // absolute value leaves the sign of the pitch unchecked.
    EXPECT_NEAR(std::asin(std::fabs(spCamera->GetWorldDirection().z)), 0.5f, 1e-5f);
    roDebug.DisconnectSignals();
    // A copy taken after disconnecting. The local rotation is compared, so a change by the mouse
    // would show without another update.
    const Scene_CMatrix3 oRotation = spCamera->GetRotate();
    RegFire2(GFOnMouseDelta(), 30.0f, 30.0f);
    EXPECT_EQ(spCamera->GetRotate(), oRotation);
    EXPECT_EQ(RegFire0(GFGetCamera()), nullptr);
}
