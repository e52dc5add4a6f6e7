// The framework's camera object.
#include "framework/GFCamera.h"

#include "core/basic/Assert.h"
#include "signals/FrameworkSignals.h"

// Binds the slots to their methods only; no signal reaches them until they are connected.
GFCamera::GFCamera()
{
    m_oFrameEndSlot.m_fn_vSetDelegate(this, &GFCamera::OnFrameEnd);
    m_oGetCameraSlot.m_fn_vSetDelegate(this, &GFCamera::OnGetCamera);
    m_oUpdateSlot.m_fn_vSetDelegate(this, &GFCamera::Update);
}

GFCamera::~GFCamera() = default;

void GFCamera::ConnectSignals()
{
    Reg_fnConnect(GFOnFrameEnd(), &m_oFrameEndSlot);
    Reg_fnConnect(GFGetCamera(), &m_oGetCameraSlot);
}

int GFCamera::Update(float _fTime)
{
    if (!VZ_CHECK(m_spCamera, "pas de camera"))
        return 0;
    m_spCamera->Update(_fTime, true);
    // Fired after the camera's own update, so handlers see the new placement; their answer is not
    // passed on.
    RegFire1(&m_oOnUpdated, m_spCamera.get());
    return 0;
}

void GFCamera::DisconnectSignals()
{
    // The update slot is left alone, as ConnectSignals does not connect it.
    Reg_fnDisconnect(GFOnFrameEnd(), &m_oFrameEndSlot);
    Reg_fnDisconnect(GFGetCamera(), &m_oGetCameraSlot);
}
