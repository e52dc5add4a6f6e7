// NetActor: the base of the in-race packets, as far as the race object drives it: the 16-byte
// header (packet id, the two time factors, the race time of the last write), the level of
// detail, the write of the values, and the hand-over of what a server packet encoded to the
// packet of the same kind of a race client in the same process. The packets themselves, their
// bit layouts and their wire form, derive from it.
#pragma once

#include <cstdint>

enum eRacePacketLOD
{
    eRacePacketLOD_Low = 0,  // coarser fractions, while a remote client is connected
    eRacePacketLOD_High = 1, // finer fractions, when the only client shares the process
    eRacePacketLOD_NotInitialized = 2,
};

struct NetActor_SHeader
{
    std::int32_t m_iPacketID = 0;
    float m_fTimeFactor = 1.0f;  // the race's speed factor times its time scale
    float m_fTimeFactor2 = 1.0f; // always 1.0 from the race server
    float m_fDeltaTimeFromStartRaceInS = 0.0f;
};

class NetActor
{
public:
    explicit NetActor(std::int32_t _iPacketID);
    virtual ~NetActor() = default;
    NetActor(const NetActor&) = delete;
    NetActor& operator=(const NetActor&) = delete;

    // In-process reception: adopts the source header's time and factors, then decodes.
    virtual void m_fn_vSetHeader(const NetActor_SHeader& _roHeader);
    // In-process reception of the source's additional header; false when it was not read whole.
    virtual bool m_fn_bCopyAdditionalHeader(const NetActor& _roSource);
    // In-process reception of the source's encoded values: this packet decodes from them.
    virtual void m_fn_vShareData(const NetActor& _roSource);
    // Decodes the values into the registered objects.
    virtual void m_fn_vReadData() = 0;
    // Encodes the values of the registered objects.
    virtual void m_fn_vWriteData() = 0;
    // Declares the values for a level of detail (eRacePacketLOD).
    virtual void m_fn_vSetLOD(int _ePacketLOD);

    // Encodes the values and stamps the race time.
    void m_fn_vWrite(float _fRaceTime);
    void m_fn_vSetTimeFactors(float _fTimeFactor, float _fTimeFactor2);
    // The reception, as a race client of the same process, of what the server packet of the
    // same kind encoded: its values, its additional header, then its header.
    void m_fn_vReceiveInProcess(const NetActor& _roServerPacket);
    // The race time of the last packet this one holds.
    void m_fn_vSetTimeStamp(float _fRaceTime) { m_oHeader.m_fDeltaTimeFromStartRaceInS = _fRaceTime; }

    const NetActor_SHeader& m_fn_roGetHeader() const { return m_oHeader; }
    int m_fn_iGetLOD() const { return m_ePacketLOD; }

protected:
    NetActor_SHeader m_oHeader;
    int m_ePacketLOD = eRacePacketLOD_NotInitialized;
};
