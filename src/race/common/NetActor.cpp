// The packet base: writing, the wire form, network and in-process reception, the reception
// record.
#include "race/common/NetActor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/net/NetManager.h"
#include "platform/Clock.h"
#include "platform/Endian.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Carries one kind of in-race packet from a sender to a receiver, over the network or within one
// process. Writing clears the bit data, lets the derived class encode its objects, stamps the race
// time and, with a network manager set, lays out the wire form and hands it over. Reading checks
// the bytes first, then takes the additional header, loads the words, updates the reception record
// and decodes. The in-process path ends in the same decoding but copies its words from the other
// packet. In both, the additional header and the words must be in place before decoding, since
// derived packets take field widths and minima from that header.
NetActor::NetActor(Mem_CBlock* _poMemBlock, std::int32_t _iPacketID, int _iNumDataTypes, int _iMaxObjects)
    : m_poMemBlock(_poMemBlock)
{
    if (!_poMemBlock)
        VZ_REPORT("_poMemBlock", "NetActor : Need a memory block !");
    m_oHeader.m_iPacketID = _iPacketID;
    const int iMaxObjects = std::clamp(_iMaxObjects, 0, NETACTOR_MAX_OBJECTS);
    // Each value gets room for 32 bits, so three types and 200 objects give 3 * 200 * 4 = 2400
    // bytes.
    const int iBufferSize = std::max(_iNumDataTypes, 1) * iMaxObjects * 4;
    m_poDataBuffer = std::make_unique<CBitData>(_poMemBlock, _iNumDataTypes, iBufferSize);
    // Sized for both headers and a full data buffer, 16 + 28 + 2400 = 2444 bytes in that example.
    // m_fn_vCopyData also borrows this storage.
    m_aucWire.assign(static_cast<std::size_t>(NETACTOR_HEADER_SIZE + NETACTOR_MAX_ADDITIONAL_HEADER_SIZE + iBufferSize), 0);
}

NetActor::~NetActor() = default;

void NetActor::m_fn_vDeclareType(int _iDataType, int _iEntireBits, int _iDecimalBits)
{
    if (!m_poDataBuffer)
    {
        VZ_REPORT("m_poDataBuffer", "Vazuvav InRacePacket : Data buffer not allocated !");
        return;
    }
    m_poDataBuffer->m_fn_vSetDataType(_iDataType, 0, _iEntireBits, _iDecimalBits, 0);
    m_poDataBuffer->m_fn_vSetMustSend(_iDataType, 1);
}

void NetActor::m_fn_vNotifyListener(int _iPacketID)
{
    if (m_poListener)
        m_poListener->m_fn_vOnPacketRead(_iPacketID);
}

void NetActor::m_fn_vSetLOD(int _ePacketLOD)
{
    // A new packet holds eRacePacketLOD_NotInitialized, so the first real level always gets past
    // this test and declares the types.
    if (_ePacketLOD == m_ePacketLOD)
        return;
    m_ePacketLOD = _ePacketLOD;
    m_fn_vSetDataTypes();
}

const std::uint8_t* NetActor::m_fn_pGetAdditionalHeader(int* _piSize)
{
    if (_piSize)
        *_piSize = 0;
    return nullptr;
}

void NetActor::m_fn_vSetTimeFactors(float _fTimeFactor, float _fTimeFactor2)
{
    m_oHeader.m_fTimeFactor = _fTimeFactor;
    m_oHeader.m_fTimeFactor2 = _fTimeFactor2;
}

void NetActor::m_fn_vWrite(float _fRaceTime)
{
    // The counter read below must cover this write alone, as the data size is derived from it.
    m_poDataBuffer->m_fn_vClear();
    m_fn_vWriteData();
    m_oHeader.m_fDeltaTimeFromStartRaceInS = _fRaceTime;
    // Whole words, and one more when the bits end on a word boundary: the receiver reads as much.
    const int iBytes = 4 * (m_poDataBuffer->m_fn_iGetCounter() / 32 + 1);
    const int iCapacity = m_poDataBuffer->m_fn_iGetNumBitsAllocated() / 8;
    m_iNumDataBytes = VZ_CHECK(iBytes <= iCapacity, "the packet's values pass its buffer") ? iBytes : iCapacity;
    // Without a manager the encoded words simply stay here, where a client packet of the same
    // process can copy them.
    if (!m_poNetManager)
        return;
    const int iLength = m_fn_iBuildWireForm();
    m_poNetManager->m_fn_vAppendToCompressionBuffer(m_aucWire.data(), iLength);
    m_poNetManager->m_fn_vCompress();
}

int NetActor::m_fn_iBuildWireForm()
{
    std::uint8_t* pucOut = m_aucWire.data();
    Plat_fnWriteI32(pucOut, m_oHeader.m_iPacketID);
    Plat_fnWriteF32(pucOut + 4, m_oHeader.m_fTimeFactor);
    Plat_fnWriteF32(pucOut + 8, m_oHeader.m_fTimeFactor2);
    Plat_fnWriteF32(pucOut + 12, m_oHeader.m_fDeltaTimeFromStartRaceInS);
    int iLength = NETACTOR_HEADER_SIZE;
    int iSize = 0;
    // Asked for after the values are encoded, because a derived packet may compute its header
    // fields, such as the minima, while encoding.
    const std::uint8_t* pucHeader = m_fn_pGetAdditionalHeader(&iSize);
    if (pucHeader && VZ_CHECK(iSize >= 0 && iSize <= NETACTOR_MAX_ADDITIONAL_HEADER_SIZE, "additional header size"))
    {
        std::memcpy(pucOut + iLength, pucHeader, static_cast<std::size_t>(iSize));
        iLength += iSize;
    }
    m_poDataBuffer->m_fn_bStoreBytes(pucOut + iLength, m_iNumDataBytes);
    return iLength + m_iNumDataBytes;
}

void NetActor::m_fn_vRead(const std::uint8_t* _pucBytes, int _iLength)
{
    if (!_pucBytes)
    {
        VZ_REPORT("_puiBuffer", "NetActor : Null buffer !");
        return;
    }
    if (!VZ_CHECK(_iLength >= NETACTOR_HEADER_SIZE, Basic_fnFormat("a packet of %d bytes holds no header: dropped", _iLength)))
        return;
    const std::int32_t iPacketID = Plat_fnReadI32(_pucBytes);
    // A packet object reads its own kind only; choosing the right object for an incoming id is the
    // caller's job.
    if (!VZ_CHECK(iPacketID == m_oHeader.m_iPacketID,
                  Basic_fnFormat("packet id %d read by packet %d: dropped", iPacketID, m_oHeader.m_iPacketID)))
        return;
    const std::uint8_t* pucAdditional = _pucBytes + NETACTOR_HEADER_SIZE;
    // This check has to pass before m_fn_iGetObjectBits interprets the same header bytes.
    const int iHeaderSize = m_fn_iCheckAdditionalHeader(pucAdditional, _iLength - NETACTOR_HEADER_SIZE);
    if (iHeaderSize < 0)
        return;
    // The values the objects need, in whole words as the sender wrote them.
    const std::int64_t iBits = std::int64_t{m_fn_iGetObjectBits(pucAdditional)} * m_fn_iGetNumObjects();
    // Matches the sender's rounding in m_fn_vWrite: 230 bits give 230 / 32 + 1 = 8 words or 32
    // bytes, and exactly 256 bits give 9 words or 36 bytes.
    const std::int64_t iDataBytes = 4 * (iBits / 32 + 1);
    // Bytes beyond the needed ones are tolerated, missing ones are not. The second condition keeps
    // the words within this packet's own buffer.
    if (!VZ_CHECK(NETACTOR_HEADER_SIZE + iHeaderSize + iDataBytes <= _iLength &&
                      iDataBytes * 8 <= m_poDataBuffer->m_fn_iGetNumBitsAllocated(),
                  Basic_fnFormat("packet %d of %d bytes, %d values bytes needed: dropped", iPacketID, _iLength,
                                 static_cast<int>(iDataBytes))))
        return;

    // Filled apart from m_oHeader, so that a packet dropped below leaves the last accepted header
    // unchanged.
    NetActor_SHeader oHeader;
    oHeader.m_iPacketID = iPacketID;
    oHeader.m_fTimeFactor = Plat_fnReadF32(_pucBytes + 4);
    oHeader.m_fTimeFactor2 = Plat_fnReadF32(_pucBytes + 8);
    oHeader.m_fDeltaTimeFromStartRaceInS = Plat_fnReadF32(_pucBytes + 12);
    // A time that is no number would stop every later packet from being compared.
    if (!VZ_CHECK(std::isfinite(oHeader.m_fDeltaTimeFromStartRaceInS) && std::isfinite(oHeader.m_fTimeFactor) &&
                      std::isfinite(oHeader.m_fTimeFactor2),
                  "a packet time or time factor that is no number: dropped"))
        return;
    // A negative time is reported only; the packet goes on to the next test.
    if (oHeader.m_fDeltaTimeFromStartRaceInS < 0.0f)
        VZ_REPORT("m_oHeader.m_fDeltaTimeFromStartRaceInS>=0.0f", "Error in ellapsed time parameter.");
    // Only the packet right after the first one is compared (the started flag is up then).
    if (m_bStarted && oHeader.m_fDeltaTimeFromStartRaceInS < m_oReception.m_fLastTime)
        return;

    m_oHeader = oHeader;
    // Must precede decoding: it can redeclare the field widths and replace the minima that the
    // values are relative to.
    m_fn_iReadAdditionalHeader(pucAdditional, _iLength - NETACTOR_HEADER_SIZE, iPacketID);
    m_poDataBuffer->m_fn_bLoadBytes(pucAdditional + iHeaderSize, static_cast<int>(iDataBytes));
    m_iNumDataBytes = static_cast<int>(iDataBytes);
    m_fn_vUpdateReception(oHeader.m_fDeltaTimeFromStartRaceInS, oHeader.m_fTimeFactor, oHeader.m_fTimeFactor2, true);
    // Decoding has to start at the first bit of the words just loaded.
    m_poDataBuffer->m_fn_vResetCounter();
    // The listener is told from within this call, so it finds the reception record already updated
    // but the first-packet flag not yet lowered.
    m_fn_vReadData();
    m_fn_vUpdateStarted();
}

void NetActor::m_fn_vSetHeader(const NetActor_SHeader& _roHeader)
{
    // The packet id is left out: this packet keeps the one it was built with.
    m_oHeader.m_fTimeFactor = _roHeader.m_fTimeFactor;
    m_oHeader.m_fTimeFactor2 = _roHeader.m_fTimeFactor2;
    m_oHeader.m_fDeltaTimeFromStartRaceInS = _roHeader.m_fDeltaTimeFromStartRaceInS;
    m_fn_vUpdateReception(_roHeader.m_fDeltaTimeFromStartRaceInS, _roHeader.m_fTimeFactor, _roHeader.m_fTimeFactor2, false);
    m_poDataBuffer->m_fn_vResetCounter();
    m_fn_vReadData();
    m_fn_vUpdateStarted();
}

bool NetActor::m_fn_bCopyAdditionalHeader(NetActor& _roSource)
{
    int iSize = 0;
    const std::uint8_t* pucHeader = _roSource.m_fn_pGetAdditionalHeader(&iSize);
    // A source without an additional header counts as success, with nothing to take.
    if (!pucHeader || iSize <= 0)
        return true;
    const int iResult = m_fn_iReadAdditionalHeader(pucHeader, iSize, _roSource.m_oHeader.m_iPacketID);
    if (iResult != iSize)
    {
        VZ_REPORT("iResult==iSize", "not all data of the additional header could be read...");
        return false;
    }
    return true;
}

void NetActor::m_fn_vCopyData(const NetActor& _roSource)
{
    // The words go through bytes, as they would over the network: no buffer is shared.
    const int iBytes = _roSource.m_iNumDataBytes;
    // The wire storage serves as the intermediate buffer here, so a wire form built earlier in
    // this packet is overwritten.
    if (!VZ_CHECK(iBytes >= 0 && static_cast<std::size_t>(iBytes) <= m_aucWire.size(),
                  "the server packet's values do not fit the client packet"))
        return;
    if (_roSource.m_poDataBuffer->m_fn_bStoreBytes(m_aucWire.data(), iBytes) && m_poDataBuffer->m_fn_bLoadBytes(m_aucWire.data(), iBytes))
        m_iNumDataBytes = iBytes;
}

void NetActor::m_fn_vReceiveInProcess(NetActor& _roServerPacket)
{
    // The order matters: m_fn_vSetHeader decodes at once, so the words and the additional header
    // must both have arrived by then.
    m_fn_vCopyData(_roServerPacket);
    m_fn_bCopyAdditionalHeader(_roServerPacket);
    m_fn_vSetHeader(_roServerPacket.m_oHeader);
}

void NetActor::m_fn_vUpdateReception(float _fTime, float _fTimeFactor, float _fTimeFactor2, bool _bCompareFactor)
{
    NetActor_SReception& roRecord = m_oReception;
    roRecord.m_fLastTime = _fTime;
    roRecord.m_fPacketTime = _fTime;
    const float fNow = static_cast<float>(Plat_fnGetTimeMs()) / 1000.0f;
    // With no earlier reception there is no interval to measure, so both intervals start at the
    // minimum.
    if (roRecord.m_fLastClock == 0.0f)
    {
        roRecord.m_fLastClock = fNow;
        roRecord.m_fInterval = s_fMinInterval;
        roRecord.m_fSmoothedInterval = s_fMinInterval;
    }
    else
    {
        roRecord.m_fInterval = fNow - roRecord.m_fLastClock;
        roRecord.m_fLastClock = fNow;
        // Only the smoothed interval is bounded: after a gap of 2 seconds m_fInterval is 2.0 while
        // this one is 1.2.
        roRecord.m_fSmoothedInterval = std::clamp(roRecord.m_fInterval, s_fMinInterval, s_fMaxInterval);
    }
    const bool bFactorChanged = _bCompareFactor && _fTimeFactor != roRecord.m_fLastTimeFactor;
    // How far the lag between packet time and display time has moved since the last
    // synchronisation. With a saved pair of 10.0 and 9.5, a packet at 12.0 and a display at 11.1,
    // the lag went from 0.5 to 0.9, a drift of 0.4.
    const float fDrift = (roRecord.m_fPacketTime - roRecord.m_fDisplayTime) - (roRecord.m_fSyncPacketTime - roRecord.m_fSyncDisplayTime);
    // That drift of 0.4 saves a new pair, unless the packet came more than 1.8 seconds after the
    // previous one; a changed time factor saves one regardless of both.
    if (bFactorChanged || (roRecord.m_fInterval <= 1.8f && std::fabs(fDrift) >= 0.3f))
    {
        roRecord.m_fSyncDisplayTime = roRecord.m_fDisplayTime;
        roRecord.m_fSyncPacketTime = roRecord.m_fPacketTime;
    }
    roRecord.m_fLastTimeFactor = _fTimeFactor;
    roRecord.m_fLastTimeFactor2 = _fTimeFactor2;
    roRecord.m_bNewData = 1;
    roRecord.m_bHasData = 1;
    roRecord.m_fProgress = 0.0f;
}

void NetActor::m_fn_vUpdateStarted()
{
    // Reached only by accepted packets: one dropped for being older leaves the started flag up, so
    // the next packet is compared too.
    if (m_bFirstPacket)
    {
        m_bFirstPacket = 0;
        m_bStarted = 1;
    }
    else
    {
        m_bStarted = 0;
    }
}

float NetActor_fnClampField(float _fValue, float _fMax, const char* _szWhat)
{
    // Both comparisons are false for a value that is not a number, so it falls through to the
    // report.
    if (_fValue >= 0.0f && _fValue <= _fMax)
        return _fValue;
    VZ_REPORT("0<=value && value<=max", Basic_fnFormat("%s %g does not fit its packet field (0..%g): clamped", _szWhat,
                                                        static_cast<double>(_fValue), static_cast<double>(_fMax)));
    return _fValue > _fMax ? _fMax : 0.0f; // not a number goes to 0 too
}

float NetActor_fnClampFixedField(float _fValue, int _iEntireBits, int _iDecimalBits, const char* _szWhat)
{
    const float fBound = std::ldexp(1.0f, _iEntireBits);
    // The largest step the field can hold: 8 entire and 2 decimal bits give 256 - 0.25 = 255.75. A
    // value of 255.9 becomes 255.75 silently, while 256 is reported and then clamped to it.
    const float fLargest = fBound - std::ldexp(1.0f, -_iDecimalBits);
    if (_fValue > fLargest && _fValue < fBound)
        return fLargest;
    return NetActor_fnClampField(_fValue, fLargest, _szWhat);
}

int NetActor_fnClampField(int _iValue, int _iMax, const char* _szWhat)
{
    if (_iValue >= 0 && _iValue <= _iMax)
        return _iValue;
    VZ_REPORT("0<=value && value<=max",
              Basic_fnFormat("%s %d does not fit its packet field (0..%d): clamped", _szWhat, _iValue, _iMax));
    return std::clamp(_iValue, 0, _iMax);
}
