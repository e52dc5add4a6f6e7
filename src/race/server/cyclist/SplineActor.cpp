// The spline actors of a race, their table and relative-position cache, and the road geometry
// between them.
#include "race/server/cyclist/SplineActor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "race/common/AITypes.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

CRaceSpline* IRS2_CSplineActor::s_poSpline = nullptr;
IRS2_CSplineActorTable* IRS2_CSplineActorTable::s_poCurrent = nullptr;

namespace {

// Row a: how much an actor of type a heeds one of type b.
const float g_aafTypeWeight[eSplineActorType_Count][eSplineActorType_Count] = {
    {1.0f, 0.0f, 0.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f, 1.0f},
};

// The lateral offset between two borders: they are always this far apart.
constexpr float SPLINEACTOR_BORDER_GAP = 200.0f;
// Offsets beyond this are no contact at all.
constexpr float SPLINEACTOR_CONTACT_REACH = 100.0f;
// What the outward neighbour search takes off its distance bound.
constexpr float SPLINEACTOR_BOUND_MARGIN = 1.0e-3f;
// The bound every push is checked against.
constexpr float SPLINEACTOR_MAX_FORCE = 10000.0f;

bool fnIsCacheIndex(int _iIndex)
{
    return _iIndex >= 0 && _iIndex < SPLINEACTOR_MAX_ACTORS;
}

// An offset in units of the bodies' reach: up to 1 while they overlap, then metres beyond.
// (The neighbour search measures every pair through these: kept inline.)
[[gnu::always_inline]] inline float fnNormalise(float _fOffset, float _fReach)
{
    if (_fOffset > _fReach)
        return _fOffset + 1.0f - _fReach;
    if (_fReach == 0.0f)
        return 0.0f;
    return std::clamp(_fOffset / _fReach, 0.0f, 1.0f);
}

// The same in units of a reach no shorter than the bodies' (its inverse given, 0 for a reach
// of 0): never more than fnNormalise gives for the bodies, but for rounding, which the search's
// margin covers. (Multiplying spares the search a division for each pair it looks at.)
[[gnu::always_inline]] inline float fnNormaliseAtMost(float _fOffset, float _fReach, float _fInverse)
{
    if (_fOffset > _fReach)
        return _fOffset + 1.0f - _fReach;
    return std::clamp(_fOffset * _fInverse, 0.0f, 1.0f);
}

// Four of the search's values side by side (the compiler's vector extension: one instruction
// works out the four on processors that have them): the search bounds four riders behind an
// actor at a time. Each of the four is worked out exactly as its single value would be.
typedef float v4f __attribute__((vector_size(4 * sizeof(float))));
typedef int v4i __attribute__((vector_size(4 * sizeof(int))));
constexpr int SPLINEACTOR_BATCH = 4;

[[gnu::always_inline]] inline v4f fnSplat(float _fValue)
{
    return v4f{_fValue, _fValue, _fValue, _fValue};
}

[[gnu::always_inline]] inline v4i fnSplatInt(int _iValue)
{
    return v4i{_iValue, _iValue, _iValue, _iValue};
}

[[gnu::always_inline]] inline v4f fnLoadFour(const float* _pfValues)
{
    v4f vValues;
    std::memcpy(&vValues, _pfValues, sizeof(vValues));
    return vValues;
}

// std::fabs of each.
[[gnu::always_inline]] inline v4f fnAbsFour(v4f _vValues)
{
    return reinterpret_cast<v4f>(reinterpret_cast<v4i>(_vValues) & fnSplatInt(0x7fffffff));
}

// fnNormaliseAtMost of each, then std::max(0.0f, value - _fMargin).
[[gnu::always_inline]] inline v4f fnLeastFour(v4f _vOffset, float _fReach, float _fInverse, float _fMargin)
{
    const v4f vReach = fnSplat(_fReach);
    const v4f vZero = fnSplat(0.0f);
    const v4f vOne = fnSplat(1.0f);
    const v4f vBeyond = _vOffset + vOne - vReach;
    // std::clamp(x, 0, 1): x < 0 ? 0 : (1 < x ? 1 : x).
    const v4f vScaled = _vOffset * fnSplat(_fInverse);
    const v4f vAtMostOne = vOne < vScaled ? vOne : vScaled;
    const v4f vWithin = vScaled < vZero ? vZero : vAtMostOne;
    const v4f vNormal = _vOffset > vReach ? vBeyond : vWithin;
    // std::max(0, x): 0 < x ? x : 0.
    const v4f vLess = vNormal - fnSplat(_fMargin);
    return vZero < vLess ? vLess : vZero;
}

// The body extents a contact distance weighs.
struct SExtents
{
    float m_fLine1;
    float m_fLine0;
    float m_fFront;
    float m_fRear;
};

SExtents fnExtentsOf(const IRS2_CSplineActor& _roActor)
{
    return {_roActor.m_fn_fGetExtentLine1(), _roActor.m_fn_fGetExtentLine0(), _roActor.m_fn_fGetFrontExtent(),
            _roActor.m_fn_fGetRearExtent()};
}

// The squared contact distance of another body at an offset (along the road, across it) from
// this one.
[[gnu::always_inline]] inline float fnSquaredContactDistance(const SExtents& _roThis, const SExtents& _roOther, float _fLong, float _fLat)
{
    float fLongReach = 0.0f;
    if (_fLong < 0.0f)
    {
        _fLong = -_fLong;
        if (_fLong > SPLINEACTOR_CONTACT_REACH)
            return SPLINEACTOR_NO_CONTACT;
        fLongReach = _roOther.m_fFront + _roThis.m_fRear;
    }
    else
        fLongReach = _roOther.m_fRear + _roThis.m_fFront;
    float fLatReach = 0.0f;
    if (_fLat < 0.0f)
    {
        _fLat = -_fLat;
        if (_fLat > SPLINEACTOR_CONTACT_REACH)
            return SPLINEACTOR_NO_CONTACT;
        fLatReach = _roOther.m_fLine1 + _roThis.m_fLine0;
    }
    else
        fLatReach = _roOther.m_fLine0 + _roThis.m_fLine1;
    const float fNormalLong = fnNormalise(_fLong, fLongReach);
    const float fNormalLat = fnNormalise(_fLat, fLatReach);
    return fNormalLong * fNormalLong + fNormalLat * fNormalLat;
}

// The slots a pair at an offset falls in, seen from this actor and from the other one (as
// s_fn_iGetQuadrantAt answers for the offset and for its opposite).
[[gnu::always_inline]] inline void fnGetQuadrantsBothWays(float _fLong, float _fLat, int* _piThis, int* _piOther)
{
    if (std::fabs(_fLat) < std::fabs(_fLong))
    {
        // The offset along the road is neither 0 nor not a number here.
        *_piThis = _fLong > 0.0f ? eSplineActorQuadrant_Ahead : eSplineActorQuadrant_Behind;
        *_piOther = _fLong > 0.0f ? eSplineActorQuadrant_Behind : eSplineActorQuadrant_Ahead;
        return;
    }
    *_piThis = _fLat > 0.0f ? eSplineActorQuadrant_Line1Side : eSplineActorQuadrant_Line0Side;
    *_piOther = _fLat < 0.0f ? eSplineActorQuadrant_Line1Side : eSplineActorQuadrant_Line0Side;
}

} // namespace

// --- The table ----------------------------------------------------------------------------

IRS2_CSplineActorTable::IRS2_CSplineActorTable()
{
    std::memset(m_apoActors, 0, sizeof(m_apoActors));
    std::memset(m_aaoPairs, 0, sizeof(m_aaoPairs));
    std::memset(m_auStoredTick, 0, sizeof(m_auStoredTick));
    std::memset(m_abBorder, 0, sizeof(m_abBorder));
    s_poCurrent = this;
}

IRS2_CSplineActorTable::~IRS2_CSplineActorTable()
{
    for (int i = 0; i < m_iNumActors; ++i)
        if (m_apoActors[i])
        {
            m_apoActors[i]->m_poTable = nullptr;
            m_apoActors[i]->m_iActorIndex = -1;
        }
    if (s_poCurrent == this)
        s_poCurrent = nullptr;
}

void IRS2_CSplineActorTable::m_fn_vClearRelativePositionCache()
{
    // Called every tick: only when the mark wraps round are the marks themselves wiped.
    if (++m_uTick == 0)
    {
        for (auto& raoRow : m_aaoPairs)
            for (SPair& roPair : raoRow)
                roPair.m_uTick = 0;
        std::memset(m_auStoredTick, 0, sizeof(m_auStoredTick));
        for (int i = 0; i < m_iNumActors; ++i)
            if (m_apoActors[i])
            {
                m_apoActors[i]->m_uPassTick = 0;
                m_apoActors[i]->m_uNeighbourOffsetTick = 0;
                for (IRS2_CSplineActor::SBorderPair& roPair : m_apoActors[i]->m_aoBorderPairs)
                    roPair.m_uTick = 0;
            }
        m_uTick = 1;
    }
}

IRS2_CSplineActor* IRS2_CSplineActorTable::m_fn_poGetActor(int _iIndex) const
{
    return (_iIndex >= 0 && _iIndex < m_iNumActors) ? m_apoActors[_iIndex] : nullptr;
}

float IRS2_CSplineActorTable::s_fn_fGetTypeWeight(int _iTypeA, int _iTypeB)
{
    if (!VZ_CHECK(_iTypeA >= 0 && _iTypeA < eSplineActorType_Count && _iTypeB >= 0 && _iTypeB < eSplineActorType_Count,
                  Basic_fnFormat("actor types %d and %d", _iTypeA, _iTypeB)))
        return 0.0f;
    return g_aafTypeWeight[_iTypeA][_iTypeB];
}

int IRS2_CSplineActorTable::m_fn_iRegister(IRS2_CSplineActor* _poActor)
{
    if (!VZ_CHECK(m_iNumActors < SPLINEACTOR_MAX_ACTORS,
                  Basic_fnFormat("more than %d actors on the road: the new one is not cached", SPLINEACTOR_MAX_ACTORS)))
        return -1;
    const int iIndex = m_iNumActors++;
    m_apoActors[iIndex] = _poActor;
    m_abBorder[iIndex] = _poActor->m_fn_bIsBorder();
    // A new actor has no pairs yet, whatever an earlier holder of its index left.
    for (int i = 0; i < SPLINEACTOR_MAX_ACTORS; ++i)
        m_aaoPairs[iIndex][i].m_uTick = m_aaoPairs[i][iIndex].m_uTick = 0;
    for (int i = 0; i < m_iNumActors; ++i)
        if (m_apoActors[i])
            for (IRS2_CSplineActor::SBorderPair& roPair : m_apoActors[i]->m_aoBorderPairs)
                if (roPair.m_iBorder == iIndex)
                    roPair.m_uTick = 0;
    return iIndex;
}

void IRS2_CSplineActorTable::m_fn_vUnregister(int _iIndex)
{
    if (_iIndex < 0 || _iIndex >= m_iNumActors)
        return;
    m_apoActors[_iIndex] = nullptr;
    // Actors usually die together with the race; only a trailing index is given back, so that
    // every living actor keeps its own.
    while (m_iNumActors > 0 && !m_apoActors[m_iNumActors - 1])
        --m_iNumActors;
}

bool IRS2_CSplineActorTable::m_fn_bGetCached(int _iIndex, int _iOther, float* _pfLong, float* _pfLat) const
{
    if (!fnIsCacheIndex(_iIndex) || !fnIsCacheIndex(_iOther))
        return false;
    if (m_abBorder[_iIndex] != m_abBorder[_iOther])
    {
        if (m_abBorder[_iOther] ? m_fn_bGetBorderPair(_iIndex, _iOther, _pfLong, _pfLat)
                                : m_fn_bGetBorderPair(_iOther, _iIndex, _pfLong, _pfLat))
        {
            if (m_abBorder[_iIndex])
            {
                *_pfLong = -*_pfLong;
                *_pfLat = -*_pfLat;
            }
            return true;
        }
    }
    // A pair stored marks both its actors: without both marks it is not in the table.
    if (m_auStoredTick[_iIndex] != m_uTick || m_auStoredTick[_iOther] != m_uTick)
        return false;
    const SPair& roPair = m_aaoPairs[_iIndex][_iOther];
    if (roPair.m_uTick != m_uTick)
        return false;
    *_pfLong = roPair.m_fLong;
    *_pfLat = roPair.m_fLat;
    return true;
}

void IRS2_CSplineActorTable::m_fn_vStore(int _iIndex, int _iOther, float _fLong, float _fLat)
{
    if (!fnIsCacheIndex(_iIndex) || !fnIsCacheIndex(_iOther))
        return;
    if (m_abBorder[_iIndex] != m_abBorder[_iOther] &&
        (m_abBorder[_iOther] ? m_fn_bStoreBorderPair(_iIndex, _iOther, _fLong, _fLat)
                             : m_fn_bStoreBorderPair(_iOther, _iIndex, -_fLong, -_fLat)))
    {
        m_fn_vForgetNeighbourOffsets(_iIndex, _iOther);
        return;
    }
    m_aaoPairs[_iIndex][_iOther] = {_fLong, _fLat, m_uTick};
    m_aaoPairs[_iOther][_iIndex] = {-_fLong, -_fLat, m_uTick};
    m_auStoredTick[_iIndex] = m_auStoredTick[_iOther] = m_uTick;
    m_fn_vForgetNeighbourOffsets(_iIndex, _iOther);
}

void IRS2_CSplineActorTable::m_fn_vForgetNeighbourOffsets(int _iIndex, int _iOther)
{
    for (const int iIndex : {_iIndex, _iOther})
        if (IRS2_CSplineActor* poActor = m_apoActors[iIndex])
            poActor->m_uNeighbourOffsetTick = 0;
}

bool IRS2_CSplineActorTable::m_fn_bGetBorderPair(int _iIndex, int _iBorder, float* _pfLong, float* _pfLat) const
{
    const IRS2_CSplineActor* poActor = m_apoActors[_iIndex];
    if (!poActor)
        return false;
    for (const IRS2_CSplineActor::SBorderPair& roPair : poActor->m_aoBorderPairs)
        if (roPair.m_uTick == m_uTick && roPair.m_iBorder == _iBorder)
        {
            *_pfLong = roPair.m_fLong;
            *_pfLat = roPair.m_fLat;
            return true;
        }
    return false;
}

bool IRS2_CSplineActorTable::m_fn_bStoreBorderPair(int _iIndex, int _iBorder, float _fLong, float _fLat)
{
    IRS2_CSplineActor* poActor = m_apoActors[_iIndex];
    if (!poActor)
        return false;
    // A race has two borders; the pairs with any further one go to the table.
    for (IRS2_CSplineActor::SBorderPair& roPair : poActor->m_aoBorderPairs)
        if (roPair.m_uTick != m_uTick)
        {
            roPair = {_iBorder, _fLong, _fLat, m_uTick};
            return true;
        }
    return false;
}

// --- The actor ----------------------------------------------------------------------------

IRS2_CSplineActor::IRS2_CSplineActor(int _iType, float _fExtentLine1, float _fExtentLine0, float _fFrontExtent,
                                     float _fRearExtent)
    : m_iActorType(_iType)
{
    if (!VZ_CHECK(_iType >= 0 && _iType < eSplineActorType_Count, Basic_fnFormat("actor type %d", _iType)))
        m_iActorType = eSplineActorType_Vehicle1;
    m_fn_vSetExtents(_fExtentLine1, _fExtentLine0, _fFrontExtent, _fRearExtent);
    m_iWishMode = eSplineActorWish_Follow;
    m_fn_vClearNeighbours();
    m_poTable = IRS2_CSplineActorTable::s_fn_poGetCurrent();
    if (VZ_CHECK(m_poTable != nullptr, "a spline actor built without a race's actor table"))
        m_iActorIndex = m_poTable->m_fn_iRegister(this);
}

IRS2_CSplineActor::~IRS2_CSplineActor()
{
    if (m_poTable)
        m_poTable->m_fn_vUnregister(m_iActorIndex);
}

void IRS2_CSplineActor::m_fn_vSetLine(float _fLine)
{
    VZ_ASSERT(0.0f<=_fLine && _fLine<=1.0f, "wrong line");
    m_fLine = _fLine;
}

void IRS2_CSplineActor::m_fn_vSetExtents(float _fExtentLine1, float _fExtentLine0, float _fFrontExtent, float _fRearExtent)
{
    m_fExtentLine1 = _fExtentLine1;
    m_fExtentLine0 = _fExtentLine0;
    m_fFrontExtent = _fFrontExtent;
    m_fRearExtent = _fRearExtent;
}

float IRS2_CSplineActor::m_fn_fGetHalfSlope() const
{
    if (!VZ_CHECK(s_poSpline != nullptr, "no race spline"))
        return 0.0f;
    return 0.5f * m_fn_fGetSlopeAt(m_fSplinePosition);
}

float IRS2_CSplineActor::m_fn_fGetStartOfRacePosition()
{
    if (!s_poSpline || s_poSpline->fnGetSprintDistances().empty())
        return 0.0f;
    return s_poSpline->fnGetSprintDistances().front();
}

float IRS2_CSplineActor::m_fn_fGetEndOfRacePosition()
{
    if (!VZ_CHECK(s_poSpline != nullptr && !s_poSpline->fnGetSprintDistances().empty(), "no race spline"))
        return 0.0f;
    return s_poSpline->fnGetSprintDistances().back();
}

float IRS2_CSplineActor::m_fn_fGetRacePercentage() const
{
    const float fStart = m_fn_fGetStartOfRacePosition();
    const float fLength = m_fn_fGetEndOfRacePosition() - fStart;
    if (!VZ_CHECK(fLength != 0.0f, "a race of length 0"))
        return 0.0f;
    return (m_fSplinePosition - fStart) * 100.0f / fLength;
}

void IRS2_CSplineActor::m_fn_vSetWishPower(float _fPower)
{
    m_iWishMode = eSplineActorWish_Power;
    m_fWishPower = _fPower;
}

void IRS2_CSplineActor::m_fn_vSetFollowWish(float _fPower, IRS2_CAbstractCyclist* _poCyclist, float _fLongOffset,
                                            float _fLatOffset)
{
    VZ_ASSERT(_poCyclist!=NULL, "fuck sa race...");
    VZ_ASSERT(_poCyclist==NULL || _poCyclist!=m_fn_poAsCyclist(), "fuck sa race...");
    m_iWishMode = eSplineActorWish_Follow;
    m_fWishPower = _fPower;
    m_poWishTarget = _poCyclist;
    m_fWishLongOffset = _fLongOffset;
    m_fWishLatOffset = _fLatOffset;
}

void IRS2_CSplineActor::m_fn_vSetFollowTarget(float _fPower, IRS2_CAbstractCyclist* _poCyclist, float _fLongOffset,
                                              float _fLatOffset, float _fLongDeadZone, float _fLatDeadZone)
{
    m_fn_vSetFollowWish(_fPower, _poCyclist, _fLongOffset, _fLatOffset);
    m_iWishMode = eSplineActorWish_FollowTarget;
    m_fWishLongDeadZone = _fLongDeadZone;
    m_fWishLatDeadZone = _fLatDeadZone;
}

float IRS2_CSplineActor::s_fn_fApplyDeadZone(float _fValue, float _fZone)
{
    if (_fValue > _fZone)
        return _fValue - _fZone;
    if (_fValue < -_fZone)
        return _fValue + _fZone;
    return 0.0f;
}

float IRS2_CSplineActor::s_fn_fGetRoadWidth(float _fPosition)
{
    return s_poSpline ? s_poSpline->fnGetRoadWidth(_fPosition) : 0.0f;
}

float IRS2_CSplineActor::m_fn_fGetRoadWidthHere() const
{
    return m_fn_fGetRoadWidthAt(m_fSplinePosition);
}

namespace {

constexpr unsigned ROADMEMO_WIDTH = 1u;
constexpr unsigned ROADMEMO_SLOPE = 2u;
constexpr unsigned ROADMEMO_SAMPLE_TAG = 4u;

// One value of the road memo: worked out the first time it is asked at the memo's place.
template <typename T, typename FCompute>
T fnRemembered(unsigned& _ruKnown, unsigned _uKind, T& _rValue, FCompute _fnCompute)
{
    if (!(_ruKnown & _uKind))
    {
        _rValue = _fnCompute();
        _ruKnown |= _uKind;
    }
    return _rValue;
}

} // namespace

IRS2_CSplineActor::SRoadMemo& IRS2_CSplineActor::m_fn_roGetRoadMemo(float _fPosition) const
{
    // A place that is not a number never matches, and is read each time.
    if (m_oRoadMemo.m_fPosition != _fPosition || m_oRoadMemo.m_poSpline != s_poSpline)
    {
        m_oRoadMemo.m_poSpline = s_poSpline;
        m_oRoadMemo.m_fPosition = _fPosition;
        m_oRoadMemo.m_uKnown = 0;
    }
    return m_oRoadMemo;
}

float IRS2_CSplineActor::m_fn_fGetRoadWidthAt(float _fPosition) const
{
    SRoadMemo& roMemo = m_fn_roGetRoadMemo(_fPosition);
    return fnRemembered(roMemo.m_uKnown, ROADMEMO_WIDTH, roMemo.m_fWidth, [&] { return s_fn_fGetRoadWidth(_fPosition); });
}

float IRS2_CSplineActor::m_fn_fGetSlopeAt(float _fPosition) const
{
    SRoadMemo& roMemo = m_fn_roGetRoadMemo(_fPosition);
    return fnRemembered(roMemo.m_uKnown, ROADMEMO_SLOPE, roMemo.m_fSlope,
                        [&] { return s_poSpline ? s_poSpline->fnGetSlope(_fPosition) : 0.0f; });
}

int IRS2_CSplineActor::m_fn_iGetSampleTagAt(float _fPosition) const
{
    SRoadMemo& roMemo = m_fn_roGetRoadMemo(_fPosition);
    return fnRemembered(roMemo.m_uKnown, ROADMEMO_SAMPLE_TAG, roMemo.m_iSampleTag,
                        [&] { return s_poSpline ? s_poSpline->fnGetSampleTag(_fPosition) : 0; });
}

void IRS2_CSplineActor::m_fn_vComputeRelativePosition(IRS2_CSplineActor* _poOther, float* _pfLong, float* _pfLat) const
{
    if (!m_fn_bIsBorder() && !_poOther->m_fn_bIsBorder())
    {
        *_pfLong = _poOther->m_fSplinePosition - m_fSplinePosition;
        *_pfLat = (_poOther->m_fLine - m_fLine) * m_fn_fGetRoadWidthHere();
    }
    else if (m_fn_bIsBorder())
    {
        // A border runs along the whole road: it is level with everything.
        *_pfLong = 0.0f;
        if (_poOther->m_fn_bIsBorder())
            *_pfLat = _poOther->m_fLine > m_fLine ? SPLINEACTOR_BORDER_GAP : -SPLINEACTOR_BORDER_GAP;
        else
            *_pfLat = (_poOther->m_fLine - m_fLine) * _poOther->m_fn_fGetRoadWidthHere();
    }
    else
    {
        _poOther->m_fn_vComputeRelativePosition(const_cast<IRS2_CSplineActor*>(this), _pfLong, _pfLat);
        *_pfLong = -*_pfLong;
        *_pfLat = -*_pfLat;
    }
}

void IRS2_CSplineActor::m_fn_vGetRelativePosition(IRS2_CSplineActor* _poOther, float* _pfLong, float* _pfLat)
{
    float fLong = 0.0f;
    float fLat = 0.0f;
    if (VZ_CHECK(_poOther != nullptr, "relative position to no actor"))
    {
        // Only actors of the same table share a cache.
        const bool bShared = m_poTable && m_poTable == _poOther->m_poTable;
        if (!bShared || (!m_poTable->m_fn_bGetCached(m_iActorIndex, _poOther->m_iActorIndex, &fLong, &fLat) &&
                         !m_fn_bGetPassPair(_poOther, &fLong, &fLat)))
        {
            m_fn_vComputeRelativePosition(_poOther, &fLong, &fLat);
            if (bShared)
                m_poTable->m_fn_vStore(m_iActorIndex, _poOther->m_iActorIndex, fLong, fLat);
        }
    }
    if (_pfLong)
        *_pfLong = fLong;
    if (_pfLat)
        *_pfLat = fLat;
}

float IRS2_CSplineActor::m_fn_fGetSquaredContactDistance(IRS2_CSplineActor* _poOther)
{
    if (!VZ_CHECK(_poOther != nullptr, "contact distance to no actor"))
        return SPLINEACTOR_NO_CONTACT;
    if (!_poOther->m_fn_bIsBorder() && std::fabs(_poOther->m_fSplinePosition - m_fSplinePosition) >= SPLINEACTOR_CONTACT_SPAN)
        return SPLINEACTOR_NO_CONTACT;
    float fLong = 0.0f;
    float fLat = 0.0f;
    m_fn_vGetRelativePosition(_poOther, &fLong, &fLat);
    return m_fn_fGetSquaredContactDistanceAt(*_poOther, fLong, fLat);
}

float IRS2_CSplineActor::m_fn_fGetSquaredContactDistanceAt(const IRS2_CSplineActor& _roOther, float _fLong, float _fLat) const
{
    return fnSquaredContactDistance(fnExtentsOf(*this), fnExtentsOf(_roOther), _fLong, _fLat);
}

int IRS2_CSplineActor::m_fn_iGetQuadrant(IRS2_CSplineActor* _poActor)
{
    if (_poActor == this)
    {
        VZ_ASSERT(_poActor!=this, "same actor...");
        return eSplineActorQuadrant_Self;
    }
    float fLong = 0.0f;
    float fLat = 0.0f;
    m_fn_vGetRelativePosition(_poActor, &fLong, &fLat);
    return s_fn_iGetQuadrantAt(fLong, fLat);
}

int IRS2_CSplineActor::s_fn_iGetQuadrantAt(float _fLong, float _fLat)
{
    if (std::fabs(_fLat) < std::fabs(_fLong))
        return _fLong > 0.0f ? eSplineActorQuadrant_Ahead : eSplineActorQuadrant_Behind;
    return _fLat > 0.0f ? eSplineActorQuadrant_Line1Side : eSplineActorQuadrant_Line0Side;
}

bool IRS2_CSplineActor::s_fn_bIsValidQuadrant(int _iQuadrant)
{
    return VZ_CHECK(_iQuadrant >= 0 && _iQuadrant < eSplineActorQuadrant_NumSlots,
                    Basic_fnFormat("neighbour slot %d", _iQuadrant));
}

void IRS2_CSplineActor::m_fn_vClearNeighbours()
{
    for (int q = 0; q < eSplineActorQuadrant_NumSlots; ++q)
    {
        m_apoNeighbours[q] = nullptr;
        m_afNeighbourDistance[q] = SPLINEACTOR_NO_NEIGHBOUR_DISTANCE;
        m_afNeighbourSquaredDistance[q] = SPLINEACTOR_NO_CONTACT;
    }
    m_uNeighbourOffsetTick = 0;
}

void IRS2_CSplineActor::m_fn_vOfferNeighbour(IRS2_CSplineActor* _poOther)
{
    if (!_poOther || _poOther == this)
        return;
    const float fSquared = m_fn_fGetSquaredContactDistance(_poOther);
    if (fSquared >= SPLINEACTOR_NEIGHBOUR_RANGE)
        return;
    m_fn_vKeepNeighbour(_poOther, fSquared, m_fn_iGetQuadrant(_poOther));
}

void IRS2_CSplineActor::m_fn_vOfferNeighbourAt(IRS2_CSplineActor* _poOther, float _fLong, float _fLat)
{
    const float fSquared = m_fn_fGetSquaredContactDistanceAt(*_poOther, _fLong, _fLat);
    if (fSquared < SPLINEACTOR_NEIGHBOUR_RANGE)
        m_fn_vKeepNeighbour(_poOther, fSquared, s_fn_iGetQuadrantAt(_fLong, _fLat));
}

void IRS2_CSplineActor::m_fn_vKeepNeighbour(IRS2_CSplineActor* _poOther, float _fSquared, int _iQuadrant)
{
    if (_fSquared >= m_afNeighbourSquaredDistance[_iQuadrant])
        return;
    m_uNeighbourOffsetTick = 0;
    m_afNeighbourSquaredDistance[_iQuadrant] = _fSquared;
    m_afNeighbourDistance[_iQuadrant] = -1.0f; // its square root is taken when first asked
    if (!m_fn_bIsBorder())
        m_apoNeighbours[_iQuadrant] = _poOther;
}

void IRS2_CSplineActor::s_fn_vFindNeighbours(IRS2_CSplineActor* const* _apoActors, int _iNumActors,
                                             IRS2_CSplineActor* const* _apoFixed, int _iNumFixed)
{
    if (s_fn_bCanSearchOutward(_apoActors, _iNumActors))
        s_fn_vFindNeighboursOutward(_apoActors, _iNumActors, _apoFixed, _iNumFixed);
    else
        s_fn_vFindNeighboursPairwise(_apoActors, _iNumActors, _apoFixed, _iNumFixed);
}

void IRS2_CSplineActor::s_fn_vFindNeighboursPairwise(IRS2_CSplineActor* const* _apoActors, int _iNumActors,
                                                     IRS2_CSplineActor* const* _apoFixed, int _iNumFixed)
{
    for (int i = 0; i < _iNumActors; ++i)
        _apoActors[i]->m_fn_vClearNeighbours();
    for (int i = 0; i < _iNumActors; ++i)
    {
        IRS2_CSplineActor* poA = _apoActors[i];
        for (int f = 0; f < _iNumFixed; ++f)
            poA->m_fn_vOfferNeighbour(_apoFixed[f]);
        // In road order: actors farther back than a body's reach are no neighbours, nor is
        // anyone behind them.
        for (int j = i + 1; j < _iNumActors; ++j)
        {
            IRS2_CSplineActor* poB = _apoActors[j];
            if (poA->m_fSplinePosition - poB->m_fSplinePosition >= SPLINEACTOR_CONTACT_SPAN)
                break;
            s_fn_vOfferEachOther(poA, poB);
        }
    }
}

bool IRS2_CSplineActor::s_fn_bCanSearchOutward(IRS2_CSplineActor* const* _apoActors, int _iNumActors)
{
    if (_iNumActors <= 0 || _iNumActors > SPLINEACTOR_MAX_ACTORS)
        return false;
    const IRS2_CSplineActorTable* poTable = _apoActors[0]->m_poTable;
    if (!poTable)
        return false;
    for (int i = 0; i < _iNumActors; ++i)
    {
        const IRS2_CSplineActor* poActor = _apoActors[i];
        if (poActor->m_poTable != poTable || !fnIsCacheIndex(poActor->m_iActorIndex) || poActor->m_fn_bIsBorder() ||
            poActor->m_uPassTick == poTable->m_uTick)
            return false;
        // Head first, and no place that is not a number.
        if (i > 0 && !(_apoActors[i - 1]->m_fSplinePosition >= poActor->m_fSplinePosition))
            return false;
    }
    return true;
}

void IRS2_CSplineActor::s_fn_vFindNeighboursOutward(IRS2_CSplineActor* const* _apoActors, int _iNumActors,
                                                    IRS2_CSplineActor* const* _apoFixed, int _iNumFixed)
{
    IRS2_CSplineActorTable* poTable = _apoActors[0]->m_poTable;
    const int iRun = ++poTable->m_iPassRun;
    // Where each actor's pairs end (the pairwise pass stops there), and the longest reach of
    // two bodies along and across the road, for the bounds that end a search.
    int aiReachEnd[SPLINEACTOR_MAX_ACTORS];
    // (Room for a batch of four from the last actor on.)
    float afPosition[SPLINEACTOR_MAX_ACTORS + SPLINEACTOR_BATCH - 1];
    float afLine[SPLINEACTOR_MAX_ACTORS + SPLINEACTOR_BATCH - 1];
    float afWidth[SPLINEACTOR_MAX_ACTORS];
    SExtents aoExtents[SPLINEACTOR_MAX_ACTORS];
    bool abMayBeCached[SPLINEACTOR_MAX_ACTORS];
    float fMaxFront = 0.0f;
    float fMaxRear = 0.0f;
    float fMaxLine1 = 0.0f;
    float fMaxLine0 = 0.0f;
    int iEnd = 1;
    for (int i = 0; i < _iNumActors; ++i)
    {
        IRS2_CSplineActor* poA = _apoActors[i];
        iEnd = std::max(iEnd, i + 1);
        while (iEnd < _iNumActors && !(poA->m_fSplinePosition - _apoActors[iEnd]->m_fSplinePosition >= SPLINEACTOR_CONTACT_SPAN))
            ++iEnd;
        aiReachEnd[i] = iEnd;
        fMaxFront = std::max(fMaxFront, poA->m_fFrontExtent);
        fMaxRear = std::max(fMaxRear, poA->m_fRearExtent);
        fMaxLine1 = std::max(fMaxLine1, poA->m_fExtentLine1);
        fMaxLine0 = std::max(fMaxLine0, poA->m_fExtentLine0);
        poA->m_uPassTick = poTable->m_uTick;
        poA->m_iPassRun = iRun;
        poA->m_iPassRank = i;
        poA->m_iPassReachEnd = iEnd;
        poA->m_fPassPosition = poA->m_fSplinePosition;
        poA->m_fPassLine = poA->m_fLine;
        poA->m_fPassWidth = poA->m_fn_fGetRoadWidthHere();
        afPosition[i] = poA->m_fPassPosition;
        afLine[i] = poA->m_fPassLine;
        afWidth[i] = poA->m_fPassWidth;
        aoExtents[i] = fnExtentsOf(*poA);
        abMayBeCached[i] = poTable->m_fn_bMayBeCached(poA->m_iActorIndex);
    }
    for (int i = _iNumActors; i < _iNumActors + SPLINEACTOR_BATCH - 1; ++i)
        afPosition[i] = afLine[i] = 0.0f;
    const float fMaxLongReach = fMaxFront + fMaxRear;
    const float fMaxLatReach = fMaxLine1 + fMaxLine0;
    const float fInverseLongReach = fMaxLongReach > 0.0f ? 1.0f / fMaxLongReach : 0.0f;
    const float fInverseLatReach = fMaxLatReach > 0.0f ? 1.0f / fMaxLatReach : 0.0f;
    // The least contact distance a pair at an offset can have is the sum of the squares of these
    // two, along and across the road: none of the pass's bodies reaches farther. Hairs under the
    // true bounds, so that rounding never ends a search too early.
    auto fnLeastAlong = [&](float _fLong) {
        return std::max(0.0f, fnNormaliseAtMost(_fLong, fMaxLongReach, fInverseLongReach) - SPLINEACTOR_BOUND_MARGIN);
    };
    auto fnLeastAcross = [&](float _fLat) {
        return std::max(0.0f, fnNormaliseAtMost(_fLat, fMaxLatReach, fInverseLatReach) - SPLINEACTOR_BOUND_MARGIN);
    };

    // The pairwise pass offers actor k first the actors ahead (head first), then the fixed
    // ones, then those behind, keeping the first of equally near ones: the offers carry that
    // order as a key, so the search may meet them in any order.
    const int iStride = _iNumFixed + 1;
    // Each actor's slots while the search runs: a pair met in the search behind an actor is
    // offered to both of its actors, so the one behind holds offers before its own turn.
    struct SSlots
    {
        float m_afBest[eSplineActorQuadrant_NumSlots];
        int m_aiKey[eSplineActorQuadrant_NumSlots];
        IRS2_CSplineActor* m_apoBest[eSplineActorQuadrant_NumSlots];
        float m_afLong[eSplineActorQuadrant_NumSlots];
        float m_afLat[eSplineActorQuadrant_NumSlots];
    };
    SSlots aoSlots[SPLINEACTOR_MAX_ACTORS];
    // The actors whose search behind stopped short of their reach, each listed with the one it
    // stopped at (the lists' heads by that actor, -1 when none): from that one on, until their
    // reach ends, the pairs with them are not offered both ways yet, and the search ahead meets
    // them. Those waiting so, in road order (the ones from iWaitingBegin on).
    int aiStoppedAtHead[SPLINEACTOR_MAX_ACTORS + 1];
    int aiStoppedAtNext[SPLINEACTOR_MAX_ACTORS];
    int aiWaiting[SPLINEACTOR_MAX_ACTORS];
    int iWaitingBegin = 0;
    int iWaitingEnd = 0;
    for (int k = 0; k <= _iNumActors; ++k)
        aiStoppedAtHead[k] = -1;
    for (int k = 0; k < _iNumActors; ++k)
        for (int q = 0; q < eSplineActorQuadrant_NumSlots; ++q)
        {
            aoSlots[k].m_afBest[q] = SPLINEACTOR_NO_CONTACT;
            aoSlots[k].m_aiKey[q] = INT_MAX;
            aoSlots[k].m_apoBest[q] = nullptr;
            aoSlots[k].m_afLong[q] = 0.0f;
            aoSlots[k].m_afLat[q] = 0.0f;
        }
    auto fnKeep = [](SSlots& _roSlots, IRS2_CSplineActor* _poOther, float _fSquared, int _iQuadrant, int _iKey, float _fLong,
                     float _fLat) {
        if (_fSquared < _roSlots.m_afBest[_iQuadrant] ||
            (_fSquared == _roSlots.m_afBest[_iQuadrant] && _iKey < _roSlots.m_aiKey[_iQuadrant]))
        {
            _roSlots.m_afBest[_iQuadrant] = _fSquared;
            _roSlots.m_aiKey[_iQuadrant] = _iKey;
            _roSlots.m_apoBest[_iQuadrant] = _poOther;
            _roSlots.m_afLong[_iQuadrant] = _fLong;
            _roSlots.m_afLat[_iQuadrant] = _fLat;
        }
    };
    for (int k = 0; k < _iNumActors; ++k)
    {
        IRS2_CSplineActor* poK = _apoActors[k];
        SSlots& roK = aoSlots[k];
        const float* afBest = roK.m_afBest;
        // A fixed actor outside the table is measured anew each time it is asked about: the
        // slots keep no offsets then.
        bool bOffsetsKept = true;
        for (int f = 0; f < _iNumFixed; ++f)
        {
            IRS2_CSplineActor* poFixed = _apoFixed[f];
            if (!poFixed || poFixed == poK)
                continue;
            const bool bCached = poFixed->m_poTable == poTable && fnIsCacheIndex(poFixed->m_iActorIndex);
            bOffsetsKept = bOffsetsKept && bCached;
            if (poFixed->m_fn_bIsBorder())
            {
                // A border is always within reach along the road: its pair is measured (and
                // kept for the tick) once, and gives both the distance and the slot.
                float fLong = 0.0f;
                float fLat = 0.0f;
                if (bCached)
                {
                    // As m_fn_vGetRelativePosition answers: no search measures a border, so
                    // the pair is either kept already or measured here and kept.
                    // (The pairs kept with the rider first; a rider without a pair stored in
                    // the table this tick has none there.)
                    if (!poTable->m_fn_bGetBorderPair(poK->m_iActorIndex, poFixed->m_iActorIndex, &fLong, &fLat) &&
                        !(poTable->m_fn_bMayBeCached(poK->m_iActorIndex) &&
                          poTable->m_fn_bGetCached(poK->m_iActorIndex, poFixed->m_iActorIndex, &fLong, &fLat)))
                    {
                        // As m_fn_vComputeRelativePosition measures it, from the border (level
                        // with everything, across the road at the rider's place) and negated.
                        const float fBorderLong = 0.0f;
                        fLong = -fBorderLong;
                        fLat = -((afLine[k] - poFixed->m_fLine) * afWidth[k]);
                        if (poTable->m_fn_bStoreBorderPair(poK->m_iActorIndex, poFixed->m_iActorIndex, fLong, fLat))
                            poTable->m_fn_vForgetNeighbourOffsets(poK->m_iActorIndex, poFixed->m_iActorIndex);
                        else
                            poTable->m_fn_vStore(poK->m_iActorIndex, poFixed->m_iActorIndex, fLong, fLat);
                    }
                }
                else
                    poK->m_fn_vGetRelativePosition(poFixed, &fLong, &fLat);
                const float fSquared = fnSquaredContactDistance(aoExtents[k], fnExtentsOf(*poFixed), fLong, fLat);
                if (fSquared < SPLINEACTOR_NEIGHBOUR_RANGE)
                    fnKeep(roK, poFixed, fSquared, s_fn_iGetQuadrantAt(fLong, fLat), k * iStride + 1 + f, fLong, fLat);
                continue;
            }
            const float fSquared = poK->m_fn_fGetSquaredContactDistance(poFixed);
            if (fSquared < SPLINEACTOR_NEIGHBOUR_RANGE)
            {
                float fLong = 0.0f;
                float fLat = 0.0f;
                poK->m_fn_vGetRelativePosition(poFixed, &fLong, &fLat);
                fnKeep(roK, poFixed, fSquared, poK->m_fn_iGetQuadrant(poFixed), k * iStride + 1 + f, fLong, fLat);
            }
        }
        // Whether nobody at least this far along the road can come nearer than the slots
        // already hold: one in the slot along the road (behind or ahead) is that far off along
        // it, one in a side slot at least as far across it as along it. The bound along the
        // road (its square given) decides alone most of the time: the one across is worked out
        // only when it does not.
        auto fnBeyond = [&](float _fGap, float _fAlongBound, int _iAlong) {
            if (!(_fAlongBound >= SPLINEACTOR_NEIGHBOUR_RANGE || _fAlongBound > afBest[_iAlong]))
                return false;
            const float fAcross = fnLeastAcross(_fGap);
            const float fSideBound = _fAlongBound + fAcross * fAcross;
            const float fSideBest = std::max(afBest[eSplineActorQuadrant_Line1Side], afBest[eSplineActorQuadrant_Line0Side]);
            return fSideBound >= SPLINEACTOR_NEIGHBOUR_RANGE || fSideBound > fSideBest;
        };
        // The pair as measured for the tick: already cached, or from the places the pass saw,
        // by the head-most of the two (as m_fn_vComputeRelativePosition does for two riders).
        // Seen from the other actor it is the exact opposite. With it, the least contact
        // distance it can have: measured from the places, its offset along the road is the
        // gap itself (a difference and its opposite differ only in sign), whose bound is given.
        const float fPositionK = afPosition[k];
        const float fLineK = afLine[k];
        auto fnMeasure = [&](int _iOther, float _fAlong, float* _pfLong, float* _pfLat) __attribute__((always_inline)) {
            float fCachedLong = 0.0f;
            float fCachedLat = 0.0f;
            if (abMayBeCached[k] && abMayBeCached[_iOther] &&
                poTable->m_fn_bGetCached(poK->m_iActorIndex, _apoActors[_iOther]->m_iActorIndex, &fCachedLong, &fCachedLat))
            {
                *_pfLong = fCachedLong;
                *_pfLat = fCachedLat;
                const float fAlong = fnLeastAlong(std::fabs(fCachedLong));
                const float fAcross = fnLeastAcross(std::fabs(fCachedLat));
                return fAlong * fAlong + fAcross * fAcross;
            }
            if (_iOther > k)
            {
                *_pfLong = afPosition[_iOther] - fPositionK;
                *_pfLat = (afLine[_iOther] - fLineK) * afWidth[k];
            }
            else
            {
                *_pfLong = -(fPositionK - afPosition[_iOther]);
                *_pfLat = -((fLineK - afLine[_iOther]) * afWidth[_iOther]);
            }
            const float fAcross = fnLeastAcross(std::fabs(*_pfLat));
            return _fAlong * _fAlong + fAcross * fAcross;
        };
        // Behind, four at a time: the bounds, the offsets measured from the places and the
        // least distances of the four are worked out together, then met one by one (a pair
        // kept already for the tick is measured as fnMeasure does).
        const int iReachEndK = aiReachEnd[k];
        const v4f vPositionK = fnSplat(fPositionK);
        const v4f vLineK = fnSplat(fLineK);
        const v4f vWidthK = fnSplat(afWidth[k]);
        int j = k + 1;
        bool bStopped = false;
        while (j < iReachEndK && !bStopped)
        {
            const v4f vPositions = fnLoadFour(&afPosition[j]);
            const v4f vAlong = fnLeastFour(vPositionK - vPositions, fMaxLongReach, fInverseLongReach, SPLINEACTOR_BOUND_MARGIN);
            const v4f vAlongBound = vAlong * vAlong;
            const v4f vAcrossGap = fnLeastFour(vPositionK - vPositions, fMaxLatReach, fInverseLatReach, SPLINEACTOR_BOUND_MARGIN);
            const v4f vSideBound = vAlongBound + vAcrossGap * vAcrossGap;
            const v4f vLong = vPositions - vPositionK;
            const v4f vLat = (fnLoadFour(&afLine[j]) - vLineK) * vWidthK;
            const v4f vAcross = fnLeastFour(fnAbsFour(vLat), fMaxLatReach, fInverseLatReach, SPLINEACTOR_BOUND_MARGIN);
            const v4f vLeast = vAlongBound + vAcross * vAcross;
            const int iBatchEnd = std::min(j + SPLINEACTOR_BATCH, iReachEndK);
            for (int b = 0; j < iBatchEnd; ++j, ++b)
            {
                const float fAlongBound = vAlongBound[b];
                if (fAlongBound >= SPLINEACTOR_NEIGHBOUR_RANGE || fAlongBound > afBest[eSplineActorQuadrant_Behind])
                {
                    const float fSideBound = vSideBound[b];
                    const float fSideBest = std::max(afBest[eSplineActorQuadrant_Line1Side], afBest[eSplineActorQuadrant_Line0Side]);
                    if (fSideBound >= SPLINEACTOR_NEIGHBOUR_RANGE || fSideBound > fSideBest)
                    {
                        bStopped = true;
                        break;
                    }
                }
                float fLong = vLong[b];
                float fLat = vLat[b];
                float fLeast = vLeast[b];
                if (abMayBeCached[k] && abMayBeCached[j])
                    fLeast = fnMeasure(j, vAlong[b], &fLong, &fLat);
                // Most pairs looked at are farther than their slots' actors already: the least
                // distance they can have tells them apart without the bodies' own reach.
                if (fLeast >= SPLINEACTOR_NEIGHBOUR_RANGE)
                    continue;
                SSlots& roJ = aoSlots[j];
                int iQuadrantK = 0;
                int iQuadrantJ = 0;
                fnGetQuadrantsBothWays(fLong, fLat, &iQuadrantK, &iQuadrantJ);
                const bool bForK = !(fLeast > roK.m_afBest[iQuadrantK]);
                const bool bForJ = !(fLeast > roJ.m_afBest[iQuadrantJ]);
                if (!bForK && !bForJ)
                    continue;
                const float fSquared = fnSquaredContactDistance(aoExtents[k], aoExtents[j], fLong, fLat);
                // The same seen from j but where an offset of 0 leaves which reach counts open.
                const float fSquaredJ = fLong != 0.0f && fLat != 0.0f
                                            ? fSquared
                                            : fnSquaredContactDistance(aoExtents[j], aoExtents[k], -fLong, -fLat);
                if (bForK && fSquared < SPLINEACTOR_NEIGHBOUR_RANGE)
                    fnKeep(roK, _apoActors[j], fSquared, iQuadrantK, j * iStride, fLong, fLat);
                if (bForJ && fSquaredJ < SPLINEACTOR_NEIGHBOUR_RANGE)
                    fnKeep(roJ, poK, fSquaredJ, iQuadrantJ, k * iStride, -fLong, -fLat);
            }
        }
        if (j < aiReachEnd[k])
        {
            aiStoppedAtNext[k] = aiStoppedAtHead[j];
            aiStoppedAtHead[j] = k;
        }
        // Ahead, as far as the actors whose pairs reach k; those whose own search behind
        // reached k offered the pair both ways already. The ones waiting whose reach ends
        // before k come first in road order (reach never ends sooner for one farther back);
        // those that stopped at k join in road order.
        while (iWaitingBegin < iWaitingEnd && aiReachEnd[aiWaiting[iWaitingBegin]] <= k)
            ++iWaitingBegin;
        for (int i = aiStoppedAtHead[k]; i >= 0; i = aiStoppedAtNext[i])
        {
            int w = iWaitingEnd++;
            for (; w > iWaitingBegin && aiWaiting[w - 1] > i; --w)
                aiWaiting[w] = aiWaiting[w - 1];
            aiWaiting[w] = i;
        }
        for (int w = iWaitingEnd - 1; w >= iWaitingBegin; --w)
        {
            const int i = aiWaiting[w];
            const float fGap = afPosition[i] - fPositionK;
            const float fAlong = fnLeastAlong(fGap);
            if (fnBeyond(fGap, fAlong * fAlong, eSplineActorQuadrant_Ahead))
                break;
            float fLong = 0.0f;
            float fLat = 0.0f;
            const float fLeast = fnMeasure(i, fAlong, &fLong, &fLat);
            const int iQuadrant = s_fn_iGetQuadrantAt(fLong, fLat);
            if (fLeast >= SPLINEACTOR_NEIGHBOUR_RANGE || fLeast > roK.m_afBest[iQuadrant])
                continue;
            const float fSquared = fnSquaredContactDistance(aoExtents[k], aoExtents[i], fLong, fLat);
            if (fSquared < SPLINEACTOR_NEIGHBOUR_RANGE)
                fnKeep(roK, _apoActors[i], fSquared, iQuadrant, i * iStride, fLong, fLat);
        }
        for (int q = 0; q < eSplineActorQuadrant_NumSlots; ++q)
        {
            poK->m_apoNeighbours[q] = roK.m_apoBest[q];
            poK->m_afNeighbourSquaredDistance[q] = roK.m_afBest[q];
            poK->m_afNeighbourDistance[q] = roK.m_apoBest[q] ? -1.0f : SPLINEACTOR_NO_NEIGHBOUR_DISTANCE;
            poK->m_afNeighbourLong[q] = roK.m_afLong[q];
            poK->m_afNeighbourLat[q] = roK.m_afLat[q];
        }
        poK->m_uNeighbourOffsetTick = bOffsetsKept ? poTable->m_uTick : 0;
    }
}

bool IRS2_CSplineActor::m_fn_bGetPassPair(const IRS2_CSplineActor* _poOther, float* _pfLong, float* _pfLat) const
{
    const unsigned uTick = m_poTable ? m_poTable->m_uTick : 0;
    if (uTick == 0 || m_uPassTick != uTick || _poOther->m_uPassTick != uTick || m_iPassRun != _poOther->m_iPassRun)
        return false;
    const bool bAhead = m_iPassRank < _poOther->m_iPassRank;
    const IRS2_CSplineActor* poFirst = bAhead ? this : _poOther;
    const IRS2_CSplineActor* poSecond = bAhead ? _poOther : this;
    if (poSecond->m_iPassRank >= poFirst->m_iPassReachEnd)
        return false;
    const float fLong = poSecond->m_fPassPosition - poFirst->m_fPassPosition;
    const float fLat = (poSecond->m_fPassLine - poFirst->m_fPassLine) * poFirst->m_fPassWidth;
    *_pfLong = bAhead ? fLong : -fLong;
    *_pfLat = bAhead ? fLat : -fLat;
    return true;
}

void IRS2_CSplineActor::s_fn_vOfferEachOther(IRS2_CSplineActor* _poA, IRS2_CSplineActor* _poB)
{
    IRS2_CSplineActorTable* poTable = _poA->m_poTable;
    const bool bShared = poTable && poTable == _poB->m_poTable && fnIsCacheIndex(_poA->m_iActorIndex) &&
                         fnIsCacheIndex(_poB->m_iActorIndex);
    if (!bShared || _poA == _poB || _poA->m_fn_bIsBorder() || _poB->m_fn_bIsBorder())
    {
        _poA->m_fn_vOfferNeighbour(_poB);
        _poB->m_fn_vOfferNeighbour(_poA);
        return;
    }
    // Both see the pair through the one cached measure, the second its exact opposite: the
    // pair is measured once for the two offers.
    if (std::fabs(_poB->m_fSplinePosition - _poA->m_fSplinePosition) >= SPLINEACTOR_CONTACT_SPAN)
        return;
    float fLong = 0.0f;
    float fLat = 0.0f;
    if (!poTable->m_fn_bGetCached(_poA->m_iActorIndex, _poB->m_iActorIndex, &fLong, &fLat))
    {
        _poA->m_fn_vComputeRelativePosition(_poB, &fLong, &fLat);
        poTable->m_fn_vStore(_poA->m_iActorIndex, _poB->m_iActorIndex, fLong, fLat);
    }
    _poA->m_fn_vOfferNeighbourAt(_poB, fLong, fLat);
    _poB->m_fn_vOfferNeighbourAt(_poA, -fLong, -fLat);
}

void IRS2_CSplineActor::m_fn_vResetRoadState()
{
    m_fn_vClearNeighbours();
    m_fAvoidanceLong = 0.0f;
    m_fAvoidanceLat = 0.0f;
    m_fDraftFactor = 0.0f;
}

IRS2_CSplineActor* IRS2_CSplineActor::m_fn_poGetNeighbour(int _iQuadrant) const
{
    return s_fn_bIsValidQuadrant(_iQuadrant) ? m_apoNeighbours[_iQuadrant] : nullptr;
}

void IRS2_CSplineActor::m_fn_vGetNeighbourOffset(int _iQuadrant, float* _pfLong, float* _pfLat)
{
    IRS2_CSplineActor* poNeighbour = m_fn_poGetNeighbour(_iQuadrant);
    if (poNeighbour && m_poTable && m_uNeighbourOffsetTick == m_poTable->m_uTick)
    {
        *_pfLong = m_afNeighbourLong[_iQuadrant];
        *_pfLat = m_afNeighbourLat[_iQuadrant];
        return;
    }
    m_fn_vGetRelativePosition(poNeighbour, _pfLong, _pfLat);
}

float IRS2_CSplineActor::m_fn_fGetNeighbourDistance(int _iQuadrant)
{
    if (!s_fn_bIsValidQuadrant(_iQuadrant))
        return SPLINEACTOR_NO_NEIGHBOUR_DISTANCE;
    if (m_afNeighbourDistance[_iQuadrant] < 0.0f)
        m_afNeighbourDistance[_iQuadrant] = std::sqrt(m_afNeighbourSquaredDistance[_iQuadrant]);
    return m_afNeighbourDistance[_iQuadrant];
}

float IRS2_CSplineActor::m_fn_fGetNeighbourSquaredDistance(int _iQuadrant) const
{
    return s_fn_bIsValidQuadrant(_iQuadrant) ? m_afNeighbourSquaredDistance[_iQuadrant] : SPLINEACTOR_NO_CONTACT;
}

float IRS2_CSplineActor::s_fn_fGetPushFactor(float _fDistance)
{
    float fFactor = _fDistance < 1.0f ? 1.0f - (_fDistance - 1.0f) / 7.0f : 1.0f - 2.0f * (_fDistance - 1.0f);
    Math_fnClamp(fFactor, 0.0f, 3.0f);
    return fFactor;
}

void IRS2_CSplineActor::m_fn_vComputeAvoidanceForce(float* _pfLong, float* _pfLat, float _fSmoothing)
{
    float fDx = 0.0f;
    float fDy = 0.0f;
    // Measuring an offset stores only pairs, which never makes the slots' offsets current:
    // whether they are is asked once.
    const bool bOffsetsKept = m_poTable && m_uNeighbourOffsetTick == m_poTable->m_uTick;
    for (int q = 0; q < eSplineActorQuadrant_NumSlots; ++q)
    {
        IRS2_CSplineActor* poNeighbour = m_apoNeighbours[q];
        if (!poNeighbour)
            continue;
        float fLong = m_afNeighbourLong[q];
        float fLat = m_afNeighbourLat[q];
        if (!bOffsetsKept)
            m_fn_vGetRelativePosition(poNeighbour, &fLong, &fLat);
        const float fWeight = IRS2_CSplineActorTable::s_fn_fGetTypeWeight(m_iActorType, poNeighbour->m_iActorType);
        // The distance's square root is taken once, when first asked.
        if (m_afNeighbourDistance[q] < 0.0f)
            m_afNeighbourDistance[q] = std::sqrt(m_afNeighbourSquaredDistance[q]);
        const float fDistance = m_afNeighbourDistance[q];
        if (fDistance > 0.0f && fWeight > 0.0f)
        {
            const float fFactor = s_fn_fGetPushFactor(fDistance) * fWeight;
            fDx = fDx - fFactor * fLong / fDistance;
            fDy = fDy - fFactor * fLat / fDistance;
        }
        else
            // Coincident actors (or one that does not count): a push along the road.
            fDx = fDx + 3.0f * fWeight;
    }
    VZ_ASSERT(fDx>-10000.0f && fDx<10000.0f, "invalid force...");
    VZ_ASSERT(fDy>-10000.0f && fDy<10000.0f, "invalid force...");
    m_fAvoidanceLong = (_fSmoothing * 0.25f * fDx + 0.5f * m_fAvoidanceLong) / (_fSmoothing + 0.5f);
    m_fAvoidanceLat = (_fSmoothing * 0.25f * fDy + 0.5f * m_fAvoidanceLat) / (_fSmoothing + 0.5f);
    if (_pfLong)
        *_pfLong = m_fAvoidanceLong;
    if (_pfLat)
        *_pfLat = m_fAvoidanceLat;
    VZ_ASSERT(m_fAvoidanceLong > -SPLINEACTOR_MAX_FORCE && m_fAvoidanceLong < SPLINEACTOR_MAX_FORCE, "invalid force...");
    VZ_ASSERT(m_fAvoidanceLat > -SPLINEACTOR_MAX_FORCE && m_fAvoidanceLat < SPLINEACTOR_MAX_FORCE, "invalid force...");
}

void IRS2_CSplineActor::m_fn_vComputeOvertakeForce(float* _pfLong, float* _pfLat)
{
    if (_pfLong)
        *_pfLong = 0.0f;
    IRS2_CSplineActor* poFront = m_apoNeighbours[eSplineActorQuadrant_Ahead];
    if (!poFront || poFront->m_fn_bIsBorder())
        return;
    float fMaxPush = 0.75f;
    if (m_iActorType == eSplineActorType_Cyclist)
    {
        const int iAction = m_fn_iGetRidingAction();
        if (iAction == eAI_Action_Sprint)
            fMaxPush = 2.0f;
        else if (iAction == eAI_Action_Attack)
            fMaxPush = 1.5f;
    }
    const float fDistance = m_fn_fGetNeighbourDistance(eSplineActorQuadrant_Ahead);
    const float fNear = 1.0f - Math_fnGetRatio(fDistance, 2.0f, 6.0f);
    const float fClosing = Math_fnGetRatio(m_fSpeed - poFront->m_fSpeed, 0.0f, 6.0f);
    const float fPowerGap = m_iWishMode == eSplineActorWish_Power ? m_fWishPower - poFront->m_fWishPower : 0.0f;
    const float fStronger = Math_fnGetRatio(fPowerGap, 0.0f, 10.0f);
    const float fShare = std::min(1.0f, (fStronger + fClosing) * fNear * 0.5f);
    float fPush = fMaxPush * fShare;
    float fLong = 0.0f;
    float fLat = 0.0f;
    m_fn_vGetNeighbourOffset(eSplineActorQuadrant_Ahead, &fLong, &fLat);
    // Away from the rider ahead.
    if (fLat > 0.0f)
        fPush = -fPush;
    if (_pfLat)
        *_pfLat = fPush;
}

float IRS2_CSplineActor::m_fn_fUpdateDraftFactor(float _fSmoothing)
{
    float fTarget = 0.0f;
    if (m_iActorType == eSplineActorType_Cyclist && m_fn_bCanDraft())
    {
        const float fDepth = Math_fnGetRatio(m_fn_fGetGapToGroupHead(), 0.0f, 16.0f);
        float fShelter = 0.0f;
        IRS2_CSplineActor* poFront = m_apoNeighbours[eSplineActorQuadrant_Ahead];
        if (poFront && poFront->m_iActorType == eSplineActorType_Cyclist)
        {
            float fLong = 0.0f;
            float fLat = 0.0f;
            m_fn_vGetNeighbourOffset(eSplineActorQuadrant_Ahead, &fLong, &fLat);
            fShelter = (1.0f - Math_fnGetRatio(std::fabs(fLong), 2.4f, 4.8f)) * (1.0f - Math_fnGetRatio(std::fabs(fLat), 0.0f, 1.0f));
            if (m_fn_iGetRidingAction() == eAI_Action_AttackCounter)
                fShelter *= 0.5f;
        }
        fTarget = std::min(1.0f, 0.7f * fShelter + fDepth);
    }
    m_fDraftFactor = (fTarget * _fSmoothing + m_fDraftFactor) / (_fSmoothing + 1.0f);
    return m_fDraftFactor;
}

void IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(float _fSmoothing)
{
    IRS2_CSplineActorTable* poTable = IRS2_CSplineActorTable::s_fn_poGetCurrent();
    if (!poTable)
        return;
    for (int i = 0; i < poTable->m_fn_iGetNumActors(); ++i)
        if (IRS2_CSplineActor* poActor = poTable->m_fn_poGetActor(i))
            poActor->m_fn_fUpdateDraftFactor(_fSmoothing);
}

// --- Borders ------------------------------------------------------------------------------

IRS2_CBorderActor::IRS2_CBorderActor(float _fLine) : IRS2_CSplineActor(eSplineActorType_Border, 0.2f, 0.2f, 0.0f, 0.0f)
{
    // Just outside the road, so the line lies beyond 0..1 on purpose.
    m_fLine = _fLine;
}

void IRS2_CBorderActor::m_fn_vComputeForce(float*, float*, float)
{
}
