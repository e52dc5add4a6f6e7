// NetActor: the base of the four in-race packets. A packet is a 16-byte header (packet id, the
// two time factors, the race time of the last write), an additional header of its own and a
// block of bit-packed values, one per data type and registered object. The race server fills
// it from its objects and writes it; a race client reads it from the network or, in the same
// process, receives what the server packet of the same kind encoded, and pushes the values
// into its own objects. The bit data never shares a buffer: received words are copied in.
#pragma once

#include "core/tools/BitData.h"

#include <cstdint>
#include <memory>
#include <vector>

class Mem_CBlock;
class Net_CManager;

enum eRacePacketLOD
{
    eRacePacketLOD_Low = 0,  // coarser fractions, while a remote client is connected
    eRacePacketLOD_High = 1, // finer fractions, when the only client shares the process
    eRacePacketLOD_NotInitialized = 2,
};

// The packet ids of the four packets, as they stand first on the wire.
enum eRacePacketID
{
    eRacePacketID_CyclistInfos = 0,
    eRacePacketID_Position = 1,
    eRacePacketID_PositionAndWeather = 2,
    eRacePacketID_CameraInfos = 3,
    eRacePacketID_Count = 4,
};

// The objects a packet carries at most (the object list's size).
constexpr int NETACTOR_MAX_OBJECTS = 200;
// The wire header: id, time factor, second time factor, race time; little-endian.
constexpr int NETACTOR_HEADER_SIZE = 16;
// The largest additional header (the position-and-weather packet's).
constexpr int NETACTOR_MAX_ADDITIONAL_HEADER_SIZE = 28;

struct NetActor_SHeader
{
    std::int32_t m_iPacketID = 0;
    float m_fTimeFactor = 1.0f;  // the race's speed factor times its time scale
    float m_fTimeFactor2 = 1.0f; // always 1.0 from the race server
    float m_fDeltaTimeFromStartRaceInS = 0.0f;
};

// What a client keeps of the packets it accepted, for its interpolation between them.
struct NetActor_SReception
{
    int m_bHasData = 0;
    float m_fLastTime = 0.0f;        // race time of the last accepted packet
    float m_fLastClock = 0.0f;       // local clock (s) at the last reception, 0 = none yet
    float m_fInterval = 0.0f;        // local time between the last two receptions
    float m_fSmoothedInterval = 0.0f;
    float m_fSyncDisplayTime = 0.0f; // the pair saved at the last re-synchronisation
    float m_fSyncPacketTime = 0.0f;
    float m_fDisplayTime = 0.0f;     // advanced by the client
    float m_fPacketTime = 0.0f;
    float m_fProgress = 0.0f;
    int m_bNewData = 0;
    float m_fLastTimeFactor = 1.0f;
    float m_fLastTimeFactor2 = 0.0f;
    int m_iReserved0 = 0;
    int m_iReserved1 = 0;
};

// The client race, told at the end of every decoding which packet it has just read.
class InRacePacket_CListener
{
public:
    virtual ~InRacePacket_CListener() = default;
    virtual void m_fn_vOnPacketRead(int) {}
};

class NetActor
{
public:
    // The smoothed interval between receptions stays within these bounds (seconds).
    static constexpr float s_fMinInterval = 0.033333402f;
    static constexpr float s_fMaxInterval = 1.2f;

    // A block is required (reported when missing); the bit data gets a buffer of
    // data types x objects x 4 bytes.
    NetActor(Mem_CBlock* _poMemBlock, std::int32_t _iPacketID, int _iNumDataTypes, int _iMaxObjects);
    virtual ~NetActor();
    NetActor(const NetActor&) = delete;
    NetActor& operator=(const NetActor&) = delete;

    // In-process reception: adopts the source header's time and factors, updates the
    // reception record and decodes.
    virtual void m_fn_vSetHeader(const NetActor_SHeader& _roHeader);
    // In-process reception of the source's additional header; false (reported) when this
    // packet did not read it whole.
    virtual bool m_fn_bCopyAdditionalHeader(NetActor& _roSource);
    // In-process reception of the source's encoded values: its data words are copied in.
    virtual void m_fn_vCopyData(const NetActor& _roSource);
    // Network reception of one packet of _iLength bytes: checked whole before anything of it
    // is used; a packet that does not hold together is reported and dropped.
    virtual void m_fn_vRead(const std::uint8_t* _pucBytes, int _iLength);
    // Declares the data types for the current level of detail.
    virtual void m_fn_vSetDataTypes() = 0;
    // Decodes the values into the registered objects and tells the listener.
    virtual void m_fn_vReadData() = 0;
    // Encodes the values of the registered objects.
    virtual void m_fn_vWriteData() = 0;
    // The additional header's bytes and size; none here.
    virtual const std::uint8_t* m_fn_pGetAdditionalHeader(int* _piSize);
    // Takes a received additional header of _iAvailable bytes: the bytes consumed, or -1 when
    // m_fn_iCheckAdditionalHeader refuses it (nothing is changed then).
    virtual int m_fn_iReadAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable, int _iPacketID) = 0;
    // The level of detail the race asks for (eRacePacketLOD).
    virtual void m_fn_vSetLOD(int _ePacketLOD);

    // Encodes the values and stamps the race time; with an outgoing network manager set, the
    // wire form is appended to its compression buffer and compressed into one block.
    void m_fn_vWrite(float _fRaceTime);
    void m_fn_vSetTimeFactors(float _fTimeFactor, float _fTimeFactor2);
    // The reception, as a race client of the same process, of what the server packet of the
    // same kind encoded: its values, its additional header, then its header.
    void m_fn_vReceiveInProcess(NetActor& _roServerPacket);
    // The race time of the last packet this one holds.
    void m_fn_vSetTimeStamp(float _fRaceTime) { m_oHeader.m_fDeltaTimeFromStartRaceInS = _fRaceTime; }
    void m_fn_vSetNetManager(Net_CManager* _poNetManager) { m_poNetManager = _poNetManager; }
    void m_fn_vSetListener(InRacePacket_CListener* _poListener) { m_poListener = _poListener; }

    // Lays out the wire form of the last write (header, additional header, data words): its
    // length; the bytes are m_fn_pucGetWireForm's until the next call.
    int m_fn_iBuildWireForm();
    const std::uint8_t* m_fn_pucGetWireForm() const { return m_aucWire.data(); }
    // The number of data bytes the last write encoded, or the last read or copy received: whole
    // words, one beyond the last full one.
    int m_fn_iGetNumDataBytes() const { return m_iNumDataBytes; }

    const NetActor_SHeader& m_fn_roGetHeader() const { return m_oHeader; }
    const NetActor_SReception& m_fn_roGetReception() const { return m_oReception; }
    NetActor_SReception& m_fn_roGetReception() { return m_oReception; }
    int m_fn_iGetLOD() const { return m_ePacketLOD; }
    int m_fn_iGetPacketID() const { return m_oHeader.m_iPacketID; }
    bool m_fn_bIsFirstPacket() const { return m_bFirstPacket != 0; }
    bool m_fn_bIsStarted() const { return m_bStarted != 0; }
    CBitData* m_fn_poGetDataBuffer() const { return m_poDataBuffer.get(); }

protected:
    // Whether a received additional header of _iAvailable bytes holds together (its size, its
    // level 0 or 1, precisions that fit their fields and the bit data): its size, or -1 after
    // a report.
    virtual int m_fn_iCheckAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable) const = 0;
    // The bits one object takes in a packet whose additional header is _pucHeader (already
    // checked by m_fn_iReadAdditionalHeader's rules): what a received packet must hold.
    virtual int m_fn_iGetObjectBits(const std::uint8_t* _pucHeader) const = 0;
    // The number of registered objects the values are read into and written from.
    virtual int m_fn_iGetNumObjects() const = 0;
    // Declares one unsigned type with the must-send mark, as every in-race type is.
    void m_fn_vDeclareType(int _iDataType, int _iEntireBits, int _iDecimalBits);
    // Tells the listener, if any, that this packet was decoded.
    void m_fn_vNotifyListener(int _iPacketID);

    NetActor_SHeader m_oHeader;
    int m_ePacketLOD = eRacePacketLOD_NotInitialized;
    std::unique_ptr<CBitData> m_poDataBuffer;
    InRacePacket_CListener* m_poListener = nullptr;

private:
    // The reception record's update for a packet at _fTime with _fTimeFactor; the network path
    // compares the factor first, the in-process path only the interval and the drift.
    void m_fn_vUpdateReception(float _fTime, float _fTimeFactor, float _fTimeFactor2, bool _bCompareFactor);
    // The first packet raises the started flag; the next one lowers it.
    void m_fn_vUpdateStarted();

    int m_bFirstPacket = 1;
    int m_bStarted = 0;
    Net_CManager* m_poNetManager = nullptr;
    Mem_CBlock* m_poMemBlock;
    NetActor_SReception m_oReception;
    int m_iNumDataBytes = 4;
    // The wire form of the last write, sized at construction so that sending allocates nothing.
    std::vector<std::uint8_t> m_aucWire;
};

// A packet's values are unsigned fields: a value outside [0, _fMax] is reported (naming the
// value) and clamped, so that the bit data never masks or mirrors it.
float NetActor_fnClampField(float _fValue, float _fMax, const char* _szWhat);
int NetActor_fnClampField(int _iValue, int _iMax, const char* _szWhat);
// The same for a fixed-point field of _iEntireBits and _iDecimalBits: the field carries every
// value below 2^_iEntireBits (the writer truncates to its steps), so a value between the
// largest step and that bound is brought to the largest step without a report.
float NetActor_fnClampFixedField(float _fValue, int _iEntireBits, int _iDecimalBits, const char* _szWhat);
