// The camera packet.
#include "race/common/CameraInfosPacket.h"

namespace {

// These numbers only fill the table; the reading and writing below address the fields by their
// position, 0 and 1.
enum
{
    CAMERA_FOLLOWED_CYCLIST = 1,
    CAMERA_STATE = 2,
};

// 8 bits hold 0 to 255, which leaves room for the 255 of no cyclist, and 2 bits hold states 0 to
// 3. Without decimals, a camera takes 10 bits at either level.
constexpr InRacePacket_SField g_aoCameraFields[CameraInfosPacket::s_iNumDataTypes] = {
    {CAMERA_FOLLOWED_CYCLIST, 8, {0, 0}},
    {CAMERA_STATE, 2, {0, 0}},
};

} // namespace

CameraInfosPacket::CameraInfosPacket(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects)
    : NetActor_CFieldTablePacket(_poMemBlock, eRacePacketID_CameraInfos, g_aoCameraFields, s_iNumDataTypes, _iMaxObjects),
      m_oObjects(_iNumObjects, _iMaxObjects, "registering a NULL Camera!")
{
}

void CameraInfosPacket::m_fn_vRegisterCamera(int _iIndex, InRacePacket_CCameraSource* _poCamera)
{
    m_oObjects.m_fn_vRegister(_iIndex, _poCamera);
}

// Writes one field for all cameras, last index first, then the next field. An empty slot still
// writes a value, 255 or 0, so that the later ones keep their place.
void CameraInfosPacket::m_fn_vWriteData()
{
    CBitData& roData = *m_poDataBuffer;
    const int iNumObjects = m_oObjects.m_fn_iGetNumObjects();
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const InRacePacket_CCameraSource* poCamera = m_oObjects.m_fn_poGet(i);
        roData.m_fn_vWriteInt(NetActor_fnClampField(poCamera ? poCamera->m_fn_iGetFollowedCyclist() : 255, 255, "followed cyclist"), 0);
    }
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const InRacePacket_CCameraSource* poCamera = m_oObjects.m_fn_poGet(i);
        roData.m_fn_vWriteInt(NetActor_fnClampField(poCamera ? poCamera->m_fn_iGetCameraState() : 0, 3, "camera state"), 1);
    }
}

// Must follow the order of m_fn_vWriteData exactly, as nothing in the data tells which camera a
// value belongs to.
void CameraInfosPacket::m_fn_vReadData()
{
    CBitData& roData = *m_poDataBuffer;
    const int iNumObjects = m_oObjects.m_fn_iGetNumObjects();
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        // Read before the slot is tested: an empty slot must still consume its bits.
        const int iValue = roData.m_fn_iReadInt(0);
        if (InRacePacket_CCameraSource* poCamera = m_oObjects.m_fn_poGet(i))
            poCamera->m_fn_vSetFollowedCyclist(iValue);
    }
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const int iValue = roData.m_fn_iReadInt(1);
        if (InRacePacket_CCameraSource* poCamera = m_oObjects.m_fn_poGet(i))
            poCamera->m_fn_vSetCameraState(iValue);
    }
    // The listener is told last, when both fields of the registered cameras are set.
    m_fn_vNotifyListener(eRacePacketID_CameraInfos);
}
