// The client's side of the in-race packets: which object each packet reads into, the handshake,
// what the client keeps of each packet read, the first packets that place the riders and the
// vehicles exactly, and the race's start the riders' actions tell.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "race/common/AITypes.h"
#include "race/common/CameraInfosPacket.h"
#include "race/common/CyclistInfosPacket.h"
#include "race/common/PositionPacket.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"

#include <algorithm>

void IRC2_CRace_Abstract::m_fn_vRegisterPacketObjects(InRacePacket_CLocalServer* _poLocalServer)
{
    auto* poInfos = static_cast<CyclistInfosPacket*>(m_aspPackets[eRacePacketID_CyclistInfos].get());
    auto* poPosition = static_cast<PositionPacket*>(m_aspPackets[eRacePacketID_Position].get());
    auto* poVehicles = static_cast<PositionPacket*>(m_aspPackets[eRacePacketID_PositionAndWeather].get());
    auto* poCameras = static_cast<CameraInfosPacket*>(m_aspPackets[eRacePacketID_CameraInfos].get());
    for (int i = 0; i < m_fn_iGetNumCyclists(); ++i)
    {
        IRC2_CCyclist* poCyclist = m_apoCyclists[static_cast<std::size_t>(i)].get();
        if (poInfos)
            poInfos->m_fn_vRegisterCyclist(i, poCyclist);
        if (poPosition)
            poPosition->m_fn_vRegisterActor(i, poCyclist);
    }
    for (int i = 0; i < m_oWorld.m_fn_iGetNumVehicles(); ++i)
    {
        IRC2_CVehicle& roVehicle = m_oWorld.m_fn_roGetVehicle(i);
        if (poVehicles)
            poVehicles->m_fn_vRegisterActor(i, &roVehicle);
        if (poCameras)
            poCameras->m_fn_vRegisterCamera(i, &roVehicle);
    }
    for (std::unique_ptr<NetActor>& rspPacket : m_aspPackets)
        if (rspPacket)
            rspPacket->m_fn_vSetListener(this);
    m_poLocalServer = _poLocalServer;
    if (m_poLocalServer)
        m_poLocalServer->m_fn_vSetLocalClient(this);
}

void IRC2_CRace_Abstract::m_fn_vStartHandshake(const char* _szAddress, const char* _szPass)
{
    if (m_poLocalServer)
    {
        m_fn_vConnectLocally();
        return;
    }
    // The pass keeps at most 255 characters and its zero (ActorClient cuts it).
    ActorClient::m_fn_vStartHandshake(_szAddress, _szPass);
}

void IRC2_CRace_Abstract::m_fn_vOnPacketReceived(int _iPacketID, const std::uint8_t* _pucBytes, int _iLength)
{
    m_fn_iOnActorPacket(_iPacketID, _pucBytes, _iLength);
}

int IRC2_CRace_Abstract::m_fn_iOnActorPacket(int _iPacketIndex, const std::uint8_t* _pucBytes, int _iLength)
{
    switch (_iPacketIndex)
    {
    case eRacePacketID_CyclistInfos:
    case eRacePacketID_Position:
    case eRacePacketID_PositionAndWeather:
        // The packet tells its listener once it has read the datagram whole; a datagram it
        // refuses changes nothing.
        if (NetActor* poPacket = m_aspPackets[_iPacketIndex].get())
        {
            // No packet of the kind is longer than its headers and its whole values buffer:
            // anything beyond is not what the server sends.
            const int iMaxLength = NETACTOR_HEADER_SIZE + NETACTOR_MAX_ADDITIONAL_HEADER_SIZE +
                                   poPacket->m_fn_poGetDataBuffer()->m_fn_iGetNumBitsAllocated() / 8;
            if (!VZ_CHECK(_iLength <= iMaxLength, Basic_fnFormat("packet %d of %d bytes is longer than any of its kind (%d): dropped",
                                                                 _iPacketIndex, _iLength, iMaxLength)))
                return m_iReceivedMask;
            poPacket->m_fn_vRead(_pucBytes, _iLength);
        }
        return m_iReceivedMask;
    case eRacePacketID_CameraInfos:
        // The camera packet is read only when a server of the same process writes it.
        return m_fn_iOnPacketRead(_iPacketIndex);
    default:
        VZ_REPORT("falsex", "case not coded");
        return m_iReceivedMask;
    }
}

int IRC2_CRace_Abstract::m_fn_iOnPacketRead(int _iPacketIndex)
{
    if (!VZ_CHECK(_iPacketIndex >= 0 && _iPacketIndex < s_iNumPackets, "case not coded"))
        return m_iReceivedMask;
    IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    if (const NetActor* poPacket = m_aspPackets[_iPacketIndex].get(); poPacket && !m_bReplay)
    {
        const NetActor_SHeader& roHeader = poPacket->m_fn_roGetHeader();
        m_fRaceTime = roHeader.m_fDeltaTimeFromStartRaceInS;
        m_fTimeFactor = roHeader.m_fTimeFactor;
        m_afPacketTime[_iPacketIndex] = roHeader.m_fDeltaTimeFromStartRaceInS;
        if (!roContext.m_bNoReplay && m_fTimeFactor != 0.0f)
            m_fn_vRecordPacket(_iPacketIndex);
        if (m_bSnapAfterSeek == 1 && _iPacketIndex == eRacePacketID_Position)
        {
            roContext.m_bSnap = 1;
            m_bSnapAfterSeek = 0;
        }
    }
    // The riders (and the vehicles) follow the places just read from the packet's race time on,
    // live or replayed alike.
    if (const NetActor* poPacket = m_aspPackets[_iPacketIndex].get())
    {
        const NetActor_SHeader& roHeader = poPacket->m_fn_roGetHeader();
        if (_iPacketIndex == eRacePacketID_CyclistInfos)
            m_fn_vLearnRaceStart(roHeader.m_fDeltaTimeFromStartRaceInS);
        if (_iPacketIndex == eRacePacketID_Position)
            for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
                rspCyclist->m_fn_vTakePacket(roHeader.m_fDeltaTimeFromStartRaceInS, roHeader.m_fTimeFactor);
        else if (_iPacketIndex == eRacePacketID_PositionAndWeather)
            for (int i = 0; i < m_oWorld.m_fn_iGetNumVehicles(); ++i)
                m_oWorld.m_fn_roGetVehicle(i).m_fn_vTakePacket(roHeader.m_fDeltaTimeFromStartRaceInS, roHeader.m_fTimeFactor);
    }
    const int iBit = 1 << _iPacketIndex;
    if ((m_iReceivedMask & iBit) == 0)
    {
        if (_iPacketIndex == eRacePacketID_Position)
            for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
                rspCyclist->m_fn_vSnapToReceived();
        else if (_iPacketIndex == eRacePacketID_PositionAndWeather)
            for (int i = 0; i < m_oWorld.m_fn_iGetNumVehicles(); ++i)
                m_oWorld.m_fn_roGetVehicle(i).m_fn_vSnapToReceived();
    }
    m_iReceivedMask |= iBit;
    m_bAllPacketsReceived = m_iReceivedMask == s_iAllPacketsMask ? 1 : 0;
    return m_iReceivedMask;
}

void IRC2_CRace_Abstract::m_fn_vLearnRaceStart(float _fTime)
{
    if (m_bRaceStartKnown || m_apoCyclists.empty())
        return;
    // Before the start every rider waits on the line, or in a time trial for his turn.
    const auto itOff = std::find_if(m_apoCyclists.begin(), m_apoCyclists.end(), [](const std::unique_ptr<IRC2_CCyclist>& _rspCyclist) {
        const int iAction = _rspCyclist->m_fn_iGetAIAction();
        return iAction != eAIAction_WaitingForStartRace && iAction != eAIAction_RaceNotStarted;
    });
    if (itOff == m_apoCyclists.end())
    {
        m_bSawRidersWait = 1;
        m_fLastWaitingTime = _fTime;
        // Where they wait: the places of the same send's position packet, read just before.
        m_vecWaitingPlaces.clear();
        for (const std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
            m_vecWaitingPlaces.push_back(rspCyclist->m_fn_fGetReceived(eSplineActorValue_Position));
        return;
    }
    // The first rider set off between the last packet that showed them all waiting and this
    // one: a rider off since t, gathering speed evenly from rest, has ridden v (T - t) / 2 at
    // speed v; the earliest such start of the riders off, kept between the two packets.
    m_bRaceStartKnown = 1;
    m_fRaceStart = 0.0f;
    if (m_bSawRidersWait)
    {
        m_fRaceStart = _fTime;
        for (std::size_t i = 0; i < m_apoCyclists.size() && i < m_vecWaitingPlaces.size(); ++i)
        {
            const IRC2_CCyclist& roCyclist = *m_apoCyclists[i];
            const int iAction = roCyclist.m_fn_iGetAIAction();
            const float fRidden = roCyclist.m_fn_fGetReceived(eSplineActorValue_Position) - m_vecWaitingPlaces[i];
            const float fSpeed = roCyclist.m_fn_fGetReceived(eSplineActorValue_Speed);
            if (iAction != eAIAction_WaitingForStartRace && iAction != eAIAction_RaceNotStarted && fRidden > 0.0f && fSpeed > 0.0f)
                m_fRaceStart = std::min(m_fRaceStart, _fTime - 2.0f * fRidden / fSpeed);
        }
        m_fRaceStart = std::max(m_fRaceStart, m_fLastWaitingTime);
        m_vecWaitingPlaces.clear();
    }
    Log_fnPrintf("[client] the race started at race time %.2f: rider %d rides (action %d) at %.2f\n", static_cast<double>(m_fRaceStart),
                 (*itOff)->m_fn_iGetID(), (*itOff)->m_fn_iGetAIAction(), static_cast<double>(_fTime));
}

float IRC2_CRace_Abstract::m_fn_fGetTimeSinceStart() const
{
    return m_bRaceStartKnown ? std::max(0.0f, m_fDisplayClock - m_fRaceStart) : 0.0f;
}
