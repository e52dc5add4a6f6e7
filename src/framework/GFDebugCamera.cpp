// The free-flying camera of debug mode.
#include "framework/GFDebugCamera.h"

#include "devices/video/Keys.h"
#include "framework/TimeManager.h"
#include "signals/FrameworkSignals.h"

namespace {

bool fnIsKeyDown(int _iKey) { return RegFire1(GFIsKeyDown(), _iKey) != 0; }

// The keys that move the camera along a direction, and the sign of the move.
enum EAxis
{
    eDirection,
    eRight,
    eWorldX,
    eWorldY,
    eWorldZ,
};
// Each row adds its axis times the sign to the move, so two opposite keys held together cancel
// out.
struct SMoveKey
{
    int m_iKey;
    EAxis m_eAxis;
    float m_fSign;
};
// The keypad rows count on the digit keys having consecutive codes: Plat_eVK_Numpad0 + 8 is the 8
// key.
constexpr SMoveKey s_aMoveKeys[] = {
    {Plat_eVK_Up, eDirection, 1.0f},          {Plat_eVK_Down, eDirection, -1.0f},
    {Plat_eVK_Left, eRight, -1.0f},           {Plat_eVK_Right, eRight, 1.0f},
    {Plat_eVK_Prior, eWorldZ, 1.0f},          {Plat_eVK_Next, eWorldZ, -1.0f},
    {Plat_eVK_Numpad0 + 2, eWorldY, -1.0f},   {Plat_eVK_Numpad0 + 8, eWorldY, 1.0f},
    {Plat_eVK_Numpad0 + 4, eWorldX, -1.0f},   {Plat_eVK_Numpad0 + 6, eWorldX, 1.0f},
};

} // namespace

GFDebugCamera::GFDebugCamera()
{
    m_oMouseDeltaSlot.m_fn_vSetDelegate(this, &GFDebugCamera::OnMouseDelta);
}

GFDebugCamera& GFDebugCamera::GetInstance()
{
    // Made with new and never deleted, so no destructor runs at exit while other statics are going
    // away.
    static GFDebugCamera* const s_poCamera = new GFDebugCamera();
    return *s_poCamera;
}

void GFDebugCamera::ConnectSignals()
{
    GFCamera::ConnectSignals();
    Reg_fnConnect(GFOnMouseDelta(), &m_oMouseDeltaSlot);
}

void GFDebugCamera::DisconnectSignals()
{
    Reg_fnDisconnect(GFOnMouseDelta(), &m_oMouseDeltaSlot);
    GFCamera::DisconnectSignals();
}

int GFDebugCamera::Update(float)
{
    const float fStep = GFTimeManager::GetDefaultStep();
    const float fSpeed = fnIsKeyDown(Plat_eVK_RControl) ? s_fSlowSpeed : s_fFastSpeed;
    Scene_CPoint3 oMove;
    // Every key is asked each update: the window answers the key state.
    for (const SMoveKey& roKey : s_aMoveKeys)
    {
        // The key test stands first so that the query goes out even without a camera; swapping the
        // two operands would skip it.
        if (!fnIsKeyDown(roKey.m_iKey) || GetCamera() == nullptr)
            continue;
        Scene_CPoint3 oAxis;
        switch (roKey.m_eAxis)
        {
        case eDirection: oAxis = GetCamera()->GetWorldDirection(); break;
        case eRight: oAxis = GetCamera()->GetWorldRightVector(); break;
        case eWorldX: oAxis = {1.0f, 0.0f, 0.0f}; break;
        case eWorldY: oAxis = {0.0f, 1.0f, 0.0f}; break;
        case eWorldZ: oAxis = {0.0f, 0.0f, 1.0f}; break;
        }
        // The sum is not normalised: keypad 6 and 8 together give (1, 1, 0), a move about 1.41
        // times as long as one key's.
        oMove += oAxis * roKey.m_fSign;
    }
    if (Scene_CCamera* poCamera = GetCamera())
        poCamera->SetTranslate(poCamera->GetWorldTranslate() + oMove * (s_fMoveUnits * fSpeed * fStep));
    // The base class updates after the move, so it works with the new position.
    return GFCamera::Update(fStep);
}

int GFDebugCamera::OnMouseDelta(float _fDx, float _fDy)
{
    Scene_CCamera* poCamera = GetCamera();
    if (poCamera == nullptr)
        return 0;
    // The right vector read below comes from the world transform, which must first take in any
    // turn made since the last update. Otherwise a second mouse move in one frame would pitch
    // about an old axis.
    poCamera->Update(0.0f);
    // At 0.01 radian per pixel, 100 pixels turn the camera by one radian, about 57 degrees.
    const Scene_CMatrix3 oYaw = Scene_CMatrix3::s_fn_oRotation(_fDx * s_fRadiansPerPixel, {0.0f, 0.0f, 1.0f});
    const Scene_CMatrix3 oPitch = Scene_CMatrix3::s_fn_oRotation(_fDy * s_fRadiansPerPixel, poCamera->GetWorldRightVector());
    // Both turns are about world axes, so they stand to the left of the current rotation.
    poCamera->SetRotate(oYaw * oPitch * poCamera->GetRotate());
    return 0;
}

void GFDebugCamera::CopyFrom(const Scene_CCamera& _roCamera)
{
    // The camera made here is reused by later calls, which only overwrite its values.
    if (GetCamera() == nullptr)
        SetCamera(new Scene_CCamera());
    Scene_CCamera* poCamera = GetCamera();
    poCamera->SetTranslate(_roCamera.GetWorldTranslate());
    poCamera->SetRotate(_roCamera.GetWorldRotate());
    poCamera->SetViewFrustum(_roCamera.GetViewFrustum());
    poCamera->SetViewPort(_roCamera.GetViewPort());
    // Brings the world transform in line with the values just set, for readers that come before
    // the next frame's update.
    poCamera->Update(0.0f);
}
