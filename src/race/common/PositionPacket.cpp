// The position packets: ranges and precisions, the precision vote, the header words and the
// three value types.
#include "race/common/PositionPacket.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Value types, in writing order.
enum
{
    // These numbers index the declared types, and the values travel as three whole columns in this
    // order, not object by object.
    POSITION_TYPE_POSITION = 0,
    POSITION_TYPE_SPEED = 1,
    POSITION_TYPE_LINE = 2,
};

// Decimal bits of positions and speeds at each level; the line field's bits.
constexpr int g_aiDecimalBits[2] = {2, 5};
// Six bits hold 0 to 63, which is why the line is scaled by 63 on both sides; the three must
// change together.
constexpr int g_iLineBits = 6;
constexpr float g_fLineSteps = 63.0f;
// The client keeps its lateral line between these.
constexpr float g_fClientLineMin = 0.1f;
constexpr float g_fClientLineMax = 0.9f;

// Header word 0: level (2 signed bits), position precision (5), speed precision (3), minimum
// position (16); word 1: minimum speed (9).
constexpr std::uint32_t fnHeaderWord0(int _iLOD, int _iPositionPrecision, int _iSpeedPrecision, std::uint32_t _uiMinPosition)
{
    // Each field is masked before shifting, so an oversized value loses its high bits instead of
    // spilling into its neighbour. Level 1, precisions 8 and 5 and minimum position 1000 give 1 +
    // 32 + 640 + 1024000 = 1024673.
    return (static_cast<std::uint32_t>(_iLOD) & 3u) | ((static_cast<std::uint32_t>(_iPositionPrecision) & 31u) << 2) |
           ((static_cast<std::uint32_t>(_iSpeedPrecision) & 7u) << 7) | ((_uiMinPosition & 0xFFFFu) << 10);
}

// The fields as unpacked, before any range check; the level can be negative here.
struct SHeaderFields
{
    int m_iLOD;
    int m_iPositionPrecision;
    int m_iSpeedPrecision;
    int m_iMinPosition;
    int m_iMinSpeed;
};

// Inverse of fnHeaderWord0, used on received headers and on the packet's own. Level bits 0 and 1
// stand for themselves, 2 becomes -2 and 3 becomes -1, which the header check refuses.
SHeaderFields fnReadHeaderFields(const std::uint8_t* _pucHeader)
{
    const std::uint32_t uiWord0 = Plat_fnReadU32(_pucHeader);
    const std::uint32_t uiWord1 = Plat_fnReadU32(_pucHeader + 4);
    SHeaderFields oFields;
    // The level is a two-bit signed field.
    oFields.m_iLOD = static_cast<int>(uiWord0 & 3u) >= 2 ? static_cast<int>(uiWord0 & 3u) - 4 : static_cast<int>(uiWord0 & 3u);
    oFields.m_iPositionPrecision = static_cast<int>((uiWord0 >> 2) & 31u);
    oFields.m_iSpeedPrecision = static_cast<int>((uiWord0 >> 7) & 7u);
    oFields.m_iMinPosition = static_cast<int>((uiWord0 >> 10) & 0xFFFFu);
    oFields.m_iMinSpeed = static_cast<int>(uiWord1 & 0x1FFu);
    return oFields;
}

} // namespace

PositionPacket::PositionPacket(Mem_CBlock* _poMemBlock, int _iPacketID, int _iNumObjects, int _iMaxObjects)
    : NetActor(_poMemBlock, _iPacketID, s_iNumDataTypes, _iMaxObjects),
      m_oObjects(_iNumObjects, _iMaxObjects, "registering a NULL Actor!")
{
}

void PositionPacket::m_fn_vRegisterActor(int _iIndex, InRacePacket_CPositionActor* _poActor)
{
    m_oObjects.m_fn_vRegister(_iIndex, _poActor);
}

int PositionPacket::m_fn_iGetDecimalBits() const
{
    // Two decimal bits give steps of 1/4, five give steps of 1/32. A level other than high, even
    // one not set yet, counts as low here.
    return m_ePacketLOD == eRacePacketLOD_High ? g_aiDecimalBits[1] : g_aiDecimalBits[0];
}

// Changes the level and the two field widths. A precision of -1 expresses no need. The writer
// calls it unforced, so that widths grow at once but shrink only after repeated smaller needs; the
// reader forces it, because its widths have to equal the sender's.
void PositionPacket::m_fn_vSetLOD(int _ePacketLOD, int _iPositionPrecision, int _iSpeedPrecision, bool _bForced)
{
    // When nothing differs from what is in force, this returns before the vote and the counter
    // keeps its value.
    if (_ePacketLOD == m_ePacketLOD && (_iPositionPrecision == -1 || _iPositionPrecision == m_iPositionPrecision) &&
        (_iSpeedPrecision == -1 || _iSpeedPrecision == m_iSpeedPrecision))
        return;
    const bool bLevelChanged = _ePacketLOD != m_ePacketLOD;
    m_ePacketLOD = _ePacketLOD;
    bool bChange = false;
    if (!_bForced)
    {
        // A larger need changes at once; an equal one builds the counter up, a smaller one
        // wears it down, and a worn-out counter lets the precisions fall.
        auto fnVote = [&](int _iNeeded, int _iInForce) {
            // The -1 of an absent need must not be counted as a smaller one.
            if (_iNeeded < 1)
                return;
            if (_iNeeded > _iInForce)
                bChange = true;
            else if (_iNeeded == _iInForce)
                m_iPrecisionCounter = std::min(m_iPrecisionCounter + 1, s_iPrecisionCounterMax);
            else
                m_iPrecisionCounter -= 2;
        };
        // Both fields share one counter. Two smaller needs lower it by 4 in one call; one equal
        // and one smaller lower it by 1 when it is below its ceiling.
        fnVote(_iPositionPrecision, m_iPositionPrecision);
        fnVote(_iSpeedPrecision, m_iSpeedPrecision);
        bChange = bChange || m_iPrecisionCounter < 0;
    }
    if (_bForced || bChange)
    {
        // Any accepted change applies both needs together. If position needs 9 bits against 8 in
        // force while speed needs 4 against 6, the result is 9 and 4, so a growing field can let
        // the other shrink at once.
        if (_iPositionPrecision > 0)
            m_iPositionPrecision = _iPositionPrecision;
        if (_iSpeedPrecision > 0)
            m_iSpeedPrecision = _iSpeedPrecision;
        // A full counter delays the next shrink, which keeps the widths from flickering between
        // neighbouring values.
        m_iPrecisionCounter = s_iPrecisionCounterMax;
        m_fn_vSetDataTypes();
    }
    else if (bLevelChanged)
    {
        // The data written must match the level in the header.
        m_fn_vSetDataTypes();
    }
    VZ_ASSERT(m_ePacketLOD != eRacePacketLOD_NotInitialized, "m_ePacketLOD!=eRacePacketLOD_NotInitialized");
    // Holds because a larger need always counts as a change and is taken over above; -1 passes as
    // well.
    VZ_ASSERT(_iPositionPrecision <= m_iPositionPrecision, "pas cool");
    VZ_ASSERT(_iSpeedPrecision <= m_iSpeedPrecision, "pas cool");
}

void PositionPacket::m_fn_vSetDataTypes()
{
    // Leaves the earlier declarations in place when the level is not one of the two known ones.
    if (m_ePacketLOD != eRacePacketLOD_Low && m_ePacketLOD != eRacePacketLOD_High)
    {
        VZ_REPORT("falsex", "uncoded packet LOD...");
        return;
    }
    const int iDecimal = m_fn_iGetDecimalBits();
    // The widths declared here must add up to what m_fn_iGetObjectBits computes from a header, or
    // the size check on reception would expect the wrong number of words.
    m_fn_vDeclareType(POSITION_TYPE_POSITION, m_iPositionPrecision, iDecimal);
    m_fn_vDeclareType(POSITION_TYPE_SPEED, m_iSpeedPrecision, iDecimal);
    m_fn_vDeclareType(POSITION_TYPE_LINE, g_iLineBits, 0);
}

// Gives the entire bits needed for values spread between the two bounds, at least 1. A spread of
// 101 has the half 50, which takes 6 bits, so the result is 7 bits, enough for 0 to 127; a spread
// of 0 gives 1.
int PositionPacket::s_fn_iGetNeededPrecision(float _fMin, float _fMax)
{
    // Half the spread, in whole units, then one bit more than it takes.
    const float fSpread = std::clamp(_fMax - _fMin, 0.0f, 2147483520.0f);
    // The upper clamp above is the largest float below 2^31, so the conversion to a signed 32-bit
    // integer cannot overflow.
    const auto uiHalf = static_cast<std::uint32_t>(static_cast<std::int32_t>(fSpread) >> 1);
    return std::bit_width(uiHalf) + 1;
}

void PositionPacket::m_fn_vWriteData()
{
    const int iNumObjects = m_oObjects.m_fn_iGetNumObjects();
    // Starting from inverted extremes lets the first number replace both bounds. std::min and
    // std::max keep their first argument when the second is not a number, so such values leave the
    // range alone.
    float fMinPosition = 3.4028235e38f, fMaxPosition = -3.4028235e38f;
    float fMinSpeed = 3.4028235e38f, fMaxSpeed = -3.4028235e38f;
    for (int i = 0; i < iNumObjects; ++i)
        if (const InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i))
        {
            fMinPosition = std::min(fMinPosition, poActor->m_fn_fGetSplinePosition());
            fMaxPosition = std::max(fMaxPosition, poActor->m_fn_fGetSplinePosition());
            fMinSpeed = std::min(fMinSpeed, poActor->m_fn_fGetSplineSpeed());
            fMaxSpeed = std::max(fMaxSpeed, poActor->m_fn_fGetSplineSpeed());
        }
    if (iNumObjects == 0 || fMaxPosition < fMinPosition || fMaxSpeed < fMinSpeed)
    {
        // Nothing (or nothing but non-numbers) to range over.
        fMinPosition = fMaxPosition = fMinSpeed = fMaxSpeed = 0.0f;
    }
    // The values are sent relative to the rounded-down minimum, which can add almost one unit to
    // the spread. From 1000.9 to 1016.2 the spread is 15.3, worth 4 bits, but the largest relative
    // value is 16.2; with the added unit the spread is 16.3 and gets the 5 bits it needs.
    fMaxPosition += 1.0f;
    fMaxSpeed += 1.0f;

    // The minima travel as whole numbers in 16 and 9 header bits: a minimum outside them is
    // clamped, the values then being clamped into their fields below.
    const float fFloorPosition = std::floor(fMinPosition);
    m_fMinPosition = NetActor_fnClampField(fFloorPosition, s_fMaxMinPosition, "minimum position");
    const float fFloorSpeed = std::floor(fMinSpeed);
    m_fMinSpeed = NetActor_fnClampField(fFloorSpeed, s_fMaxMinSpeed, "minimum speed");
    const int iLevel = m_ePacketLOD == eRacePacketLOD_High ? 1 : 0;
    // The spread starts from the exact minimum when its floor fitted the header, otherwise from
    // the clamped one, because that is what the values are then relative to. The cap keeps the
    // result within what m_fn_iCheckAdditionalHeader accepts.
    const int iPositionNeeded = std::min(
        s_fn_iGetNeededPrecision(m_fMinPosition == fFloorPosition ? fMinPosition : m_fMinPosition, fMaxPosition),
        s_aiMaxPositionPrecision[iLevel]);
    const int iSpeedNeeded = std::min(
        s_fn_iGetNeededPrecision(m_fMinSpeed == fFloorSpeed ? fMinSpeed : m_fMinSpeed, fMaxSpeed), s_iMaxSpeedPrecision);

    // Must come before the first value is written: it may redeclare the types, and every value of
    // one packet has to use the widths its header announces.
    m_fn_vSetLOD(m_ePacketLOD, iPositionNeeded, iSpeedNeeded, false);
    VZ_ASSERT(iPositionNeeded <= m_iPositionPrecision, "pas cool");
    VZ_ASSERT(iSpeedNeeded <= m_iSpeedPrecision, "pas cool");

    const int iDecimal = m_fn_iGetDecimalBits();
    CBitData& roData = *m_poDataBuffer;
    // Objects go from the last index to the first in each column; m_fn_vReadData must walk them in
    // the same order.
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i);
        // An unregistered object is written at the minimum, a relative value of zero, so that its
        // bits are still present and the later objects keep their places.
        const float fPosition = poActor ? poActor->m_fn_fGetSplinePosition() : m_fMinPosition;
        const float fRelative = fPosition - m_fMinPosition;
        VZ_ASSERT(fRelative + m_fMinPosition == fPosition, "precision problem...");
        // With a minimum of 1000 at the low level, a position of 1016.2 is sent as 16.2 cut to
        // quarter steps, so the client gets 1016.0.
        roData.m_fn_vWriteFloat(NetActor_fnClampFixedField(fRelative, m_iPositionPrecision, iDecimal, "relative position"),
                                POSITION_TYPE_POSITION);
    }
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i);
        const float fSpeed = poActor ? poActor->m_fn_fGetSplineSpeed() : m_fMinSpeed;
        const float fRelative = fSpeed - m_fMinSpeed;
        VZ_ASSERT(fRelative + m_fMinSpeed == fSpeed, "precision problem...");
        roData.m_fn_vWriteFloat(NetActor_fnClampFixedField(fRelative, m_iSpeedPrecision, iDecimal, "relative speed"),
                                POSITION_TYPE_SPEED);
    }
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i);
        // The clamp to 0..1 is what keeps the scaled integer within 0..63. A line of 0.5 gives
        // 31.5, written as 31.
        const float fLine = NetActor_fnClampField(poActor ? poActor->m_fn_fGetLine() : 0.0f, 1.0f, "line");
        roData.m_fn_vWriteInt(static_cast<int>(static_cast<double>(fLine) * 63.0), POSITION_TYPE_LINE);
    }
}

// Spreads the 64 field values evenly over the client's range: 0 gives 0.1, 63 gives 0.9 and 31
// gives about 0.494.
float PositionPacket::s_fn_fDecodeLine(int _iField)
{
    const float fBetween = static_cast<float>(_iField) / g_fLineSteps;
    VZ_ASSERT(fBetween >= 0.0f && fBetween <= 1.0f, "_fBetween >= 0.0f && _fBetween <= 1.0f");
    return g_fClientLineMin + (g_fClientLineMax - g_fClientLineMin) * fBetween;
}

void PositionPacket::m_fn_vReadData()
{
    const int iNumObjects = m_oObjects.m_fn_iGetNumObjects();
    CBitData& roData = *m_poDataBuffer;
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        // Read before looking at the object: skipping the read for a missing one would shift every
        // value behind it.
        const float fValue = roData.m_fn_fReadFloat(POSITION_TYPE_POSITION);
        // The minimum comes from the additional header of the same packet, so that header must
        // have been taken before this runs.
        if (InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i))
            poActor->m_fn_vSetSplinePosition(m_fMinPosition + fValue);
    }
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const float fValue = roData.m_fn_fReadFloat(POSITION_TYPE_SPEED);
        if (InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i))
            poActor->m_fn_vSetSplineSpeed(m_fMinSpeed + fValue);
    }
    for (int i = iNumObjects - 1; i >= 0; --i)
    {
        const int iValue = roData.m_fn_iReadInt(POSITION_TYPE_LINE);
        if (InRacePacket_CPositionActor* poActor = m_oObjects.m_fn_poGet(i))
            poActor->m_fn_vSetLine(s_fn_fDecodeLine(iValue));
    }
    // Sent after the last column, when position, speed and line of the registered objects all
    // belong to this packet.
    m_fn_vNotifyListener(m_oHeader.m_iPacketID);
}

// Rebuilds the bytes at each call from the current level, widths and minima. The minima are those
// of the last m_fn_vWriteData or of the last header read, so a sender has to encode its values
// first.
const std::uint8_t* PositionPacket::m_fn_pGetAdditionalHeader(int* _piSize)
{
    const auto uiMinPosition = static_cast<std::uint32_t>(m_fMinPosition);
    const auto uiMinSpeed = static_cast<std::uint32_t>(m_fMinSpeed);
    Plat_fnWriteU32(m_aucHeader, fnHeaderWord0(m_ePacketLOD, m_iPositionPrecision, m_iSpeedPrecision, uiMinPosition));
    Plat_fnWriteU32(m_aucHeader + 4, uiMinSpeed & 0x1FFu);
    // The values were clamped into these fields when they were computed: this only shows a
    // layout that no longer holds them.
    const SHeaderFields oFields = fnReadHeaderFields(m_aucHeader);
    VZ_ASSERT(oFields.m_iLOD == m_ePacketLOD, "not enough precision");
    VZ_ASSERT(oFields.m_iPositionPrecision == m_iPositionPrecision, "not enough precision");
    VZ_ASSERT(oFields.m_iSpeedPrecision == m_iSpeedPrecision, "not enough precision");
    VZ_ASSERT(static_cast<float>(oFields.m_iMinPosition) == m_fMinPosition, "not enough precision");
    VZ_ASSERT(static_cast<float>(oFields.m_iMinSpeed) == m_fMinSpeed, "not enough precision");
    // Adds to the same buffer behind the two packed words: the weather packet fills it from byte 8
    // on.
    m_fn_vWriteWeather(m_aucHeader);
    if (_piSize)
        *_piSize = m_fn_iGetHeaderSize();
    return m_aucHeader;
}

int PositionPacket::m_fn_iCheckAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable) const
{
    const int iSize = m_fn_iGetHeaderSize();
    if (!VZ_CHECK(_iAvailable >= iSize, Basic_fnFormat("a position header of %d bytes in %d: dropped", iSize, _iAvailable)))
        return -1;
    const SHeaderFields oFields = fnReadHeaderFields(_pucBytes);
    // Refused before the next check, which uses the level as an index into the precision limits.
    if (!VZ_CHECK(oFields.m_iLOD >= 0, "fuck"))
        return -1;
    // The position limit depends on the level, the speed limit does not. A width of 0 is refused
    // too, as the sender's needs are never below 1.
    if (!VZ_CHECK(oFields.m_iPositionPrecision >= 1 && oFields.m_iPositionPrecision <= s_aiMaxPositionPrecision[oFields.m_iLOD] &&
                      oFields.m_iSpeedPrecision >= 1 && oFields.m_iSpeedPrecision <= s_iMaxSpeedPrecision,
                  Basic_fnFormat("position precision %d, speed precision %d at level %d: dropped",
                                 oFields.m_iPositionPrecision, oFields.m_iSpeedPrecision, oFields.m_iLOD)))
        return -1;
    if (!m_fn_bCheckWeather(_pucBytes))
        return -1;
    return iSize;
}

// Works from the given header and not from the members, which still describe the previous packet
// while a new one is being checked. Precisions 8 and 5 at the low level give 8 + 2 + 5 + 2 + 6 =
// 23 bits per object.
int PositionPacket::m_fn_iGetObjectBits(const std::uint8_t* _pucHeader) const
{
    const SHeaderFields oFields = fnReadHeaderFields(_pucHeader);
    const int iDecimal = g_aiDecimalBits[oFields.m_iLOD == eRacePacketLOD_High ? 1 : 0];
    return oFields.m_iPositionPrecision + iDecimal + oFields.m_iSpeedPrecision + iDecimal + g_iLineBits;
}

int PositionPacket::m_fn_iReadAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable, int)
{
    const int iSize = m_fn_iCheckAdditionalHeader(_pucBytes, _iAvailable);
    if (iSize < 0)
        return -1;
    // Nothing is stored before the check has passed, so a refused header leaves the widths, minima
    // and weather as they were.
    std::copy_n(_pucBytes, iSize, m_aucHeader);
    const SHeaderFields oFields = fnReadHeaderFields(m_aucHeader);
    m_fMinPosition = static_cast<float>(oFields.m_iMinPosition);
    m_fMinSpeed = static_cast<float>(oFields.m_iMinSpeed);
    m_fn_vReadWeather(m_aucHeader);
    // Forced, so that the sender's widths are adopted even when they are smaller, without the
    // vote. The types are redeclared here if anything differs, in time for the decoding that
    // follows.
    m_fn_vSetLOD(oFields.m_iLOD, oFields.m_iPositionPrecision, oFields.m_iSpeedPrecision, true);
    return iSize;
}

PositionAndWeatherPacket::PositionAndWeatherPacket(Mem_CBlock* _poMemBlock, int _iPacketID, int _iNumObjects,
                                                   int _iMaxObjects, InRacePacket_CWeatherSource* _poWeather)
    : PositionPacket(_poMemBlock, _iPacketID, _iNumObjects, _iMaxObjects), m_poWeather(_poWeather)
{
    // Only reported: without a source the packet still works, sending zeros for the weather and
    // ignoring what it receives.
    VZ_CHECK(_poWeather != nullptr, "a position and weather packet without weather source");
}

// The weather travels as five plain floats, 20 bytes per packet whatever the level of detail. The
// offsets must agree with m_fn_vReadWeather.
void PositionAndWeatherPacket::m_fn_vWriteWeather(std::uint8_t* _pucHeader)
{
    InRacePacket_SVector3 oWind;
    float fRain = 0.0f, fSnow = 0.0f;
    if (m_poWeather)
    {
        fRain = m_poWeather->m_fn_fGetRain();
        fSnow = m_poWeather->m_fn_fGetSnow();
        m_poWeather->m_fn_vGetWind(oWind);
    }
    Plat_fnWriteF32(_pucHeader + 8, fRain);
    Plat_fnWriteF32(_pucHeader + 12, fSnow);
    Plat_fnWriteF32(_pucHeader + 16, oWind.x);
    Plat_fnWriteF32(_pucHeader + 20, oWind.y);
    Plat_fnWriteF32(_pucHeader + 24, oWind.z);
}

bool PositionAndWeatherPacket::m_fn_bCheckWeather(const std::uint8_t* _pucHeader) const
{
    // Walks the floats behind the two packed words up to the end of the header. Only finiteness is
    // tested; a negative or very large intensity passes.
    for (int iOffset = 8; iOffset < s_iHeaderSize; iOffset += 4)
        if (!VZ_CHECK(std::isfinite(Plat_fnReadF32(_pucHeader + iOffset)), "a weather value that is no number: dropped"))
            return false;
    return true;
}

// Called from m_fn_iReadAdditionalHeader after the check, so the weather reaches its source before
// the positions of the same packet are decoded.
void PositionAndWeatherPacket::m_fn_vReadWeather(const std::uint8_t* _pucHeader)
{
    if (!m_poWeather)
        return;
    m_poWeather->m_fn_vSetRain(Plat_fnReadF32(_pucHeader + 8));
    m_poWeather->m_fn_vSetSnow(Plat_fnReadF32(_pucHeader + 12));
    m_poWeather->m_fn_vSetWind({Plat_fnReadF32(_pucHeader + 16), Plat_fnReadF32(_pucHeader + 20), Plat_fnReadF32(_pucHeader + 24)});
}
