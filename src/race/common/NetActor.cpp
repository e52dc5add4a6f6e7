// The race-facing part of the in-race packets.
#include "race/common/NetActor.h"

NetActor::NetActor(std::int32_t _iPacketID)
{
    m_oHeader.m_iPacketID = _iPacketID;
}

void NetActor::m_fn_vSetHeader(const NetActor_SHeader& _roHeader)
{
    m_oHeader.m_fTimeFactor = _roHeader.m_fTimeFactor;
    m_oHeader.m_fTimeFactor2 = _roHeader.m_fTimeFactor2;
    m_oHeader.m_fDeltaTimeFromStartRaceInS = _roHeader.m_fDeltaTimeFromStartRaceInS;
    m_fn_vReadData();
}

bool NetActor::m_fn_bCopyAdditionalHeader(const NetActor& _roSource)
{
    if (_roSource.m_ePacketLOD != m_ePacketLOD)
        m_fn_vSetLOD(_roSource.m_ePacketLOD);
    return true;
}

void NetActor::m_fn_vShareData(const NetActor&)
{
}

void NetActor::m_fn_vSetLOD(int _ePacketLOD)
{
    m_ePacketLOD = _ePacketLOD;
}

void NetActor::m_fn_vWrite(float _fRaceTime)
{
    m_fn_vWriteData();
    m_oHeader.m_fDeltaTimeFromStartRaceInS = _fRaceTime;
}

void NetActor::m_fn_vSetTimeFactors(float _fTimeFactor, float _fTimeFactor2)
{
    m_oHeader.m_fTimeFactor = _fTimeFactor;
    m_oHeader.m_fTimeFactor2 = _fTimeFactor2;
}

void NetActor::m_fn_vReceiveInProcess(const NetActor& _roServerPacket)
{
    m_fn_vShareData(_roServerPacket);
    m_fn_bCopyAdditionalHeader(_roServerPacket);
    m_fn_vSetHeader(_roServerPacket.m_oHeader);
}
