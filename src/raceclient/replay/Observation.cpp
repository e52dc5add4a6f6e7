// The observations' levels, discoveries and the event of a new level.
#include "raceclient/replay/Observation.h"

#include "core/basic/Assert.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "race/common/RaceEventRecord.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/riders/Cyclist.h"

#include <cmath>

namespace {

// The chance of each info kind at levels 1..5 (the top level uncovers everything).
constexpr float g_aafDiscoveryChances[IRC2_CObservation::s_iMaxLevel][IRC2_eObservationInfo_Count] = {
    {0.2f, 0.15f, 0.0f, 0.0f}, {0.25f, 0.2f, 0.1f, 0.0f}, {0.5f, 0.3f, 0.2f, 0.0f}, {0.75f, 0.5f, 0.4f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
};
// The event carries its position and cyclist in fields of its own as well as in the arguments.
constexpr int g_iEventOccurrences = 1;
// Must equal the number of m_aiArguments slots that m_fn_vUpdate fills, indices 0 to 4.
constexpr int g_iEventNumArguments = 5;
constexpr int g_iEventSubType = 0;
// Positions travel as 16.16 fixed point, strictly within +-32767.
constexpr float g_fFixedLimit = 32767.0f;

// Multiplies by 65536 and cuts toward zero: 1.5 gives 98304. The limit keeps the product inside 32
// bits, as 32767 * 65536 is 2147418112. A value at or past the limit gives 0, and so does NaN,
// since its comparison is false.
std::int32_t fnToFixed(float _fValue)
{
    return std::fabs(_fValue) < g_fFixedLimit ? static_cast<std::int32_t>(_fValue * 65536.0f) : 0;
}

} // namespace

// The comparison is strict, so exactly s_fDistance apart is already too far. A missing rider
// counts as out of reach.
bool IRC2_CObservation::m_fn_bIsTargetWithinObservationDistance() const
{
    return m_poTarget && m_poObserver &&
           std::fabs(m_poTarget->m_fn_fGetDisplayedPosition() - m_poObserver->m_fn_fGetDisplayedPosition()) <
               IRC2_CObservationManager::s_fDistance;
}

float IRC2_CObservation::s_fn_fGetLevelDuration(int _iLevel)
{
    // The top level has no way up, so its duration comes from the constant and the table is read
    // only below s_iMaxLevel. A negative level gives 0.
    if (_iLevel >= s_iMaxLevel)
        return s_fTopLevelDuration;
    return _iLevel >= 0 ? IRC2_fnGetClientContext().m_afObservationTable[_iLevel] : 0.0f;
}

float IRC2_CObservation::m_fn_fGetProgressPercent() const
{
    const float fDuration = s_fn_fGetLevelDuration(m_iLevel);
    // The test avoids a division by zero. 3 s elapsed of a 12 s level gives 25.
    return fDuration > 0.0f ? m_fElapsed / fDuration * 100.0f : 0.0f;
}

float IRC2_CObservation::s_fn_fGetDiscoveryChance(int _iLevel, int _iKind)
{
    // Level 0 has no row in the table: level 1 reads row 0, so level 3 finds its 0.5 for Boost in
    // row 2.
    if (_iLevel < 1 || _iLevel > s_iMaxLevel || _iKind < 0 || _iKind >= IRC2_eObservationInfo_Count)
        return 0.0f;
    return g_aafDiscoveryChances[_iLevel - 1][_iKind];
}

// Each kind still unknown gets one draw of its own at the current level, so the level must be
// raised before the call. A kind once found is not drawn again.
int IRC2_CObservation::m_fn_iDiscover()
{
    int iNew = 0;
    for (int k = 0; k < IRC2_eObservationInfo_Count; ++k)
    {
        if (m_fn_bIsDiscovered(k))
            continue;
        // A chance of 0 cannot win, because a draw from 0 to 1 is never below it.
        const float fChance = s_fn_fGetDiscoveryChance(m_iLevel, k);
        // The top level is certain: no draw can miss it.
        if (fChance >= 1.0f || fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f) < fChance)
        {
            m_iDiscovered |= 1 << k;
            ++iNew;
        }
    }
    // Runs even when nothing new was found, so values already known are refreshed at the same
    // time.
    m_fn_vCopyInfos();
    return iNew;
}

// Fills only the values whose bit is set. The others keep what they held, 0 at first, so a reader
// must check the mask before trusting a value.
void IRC2_CObservation::m_fn_vCopyInfos()
{
    if (!m_poTarget)
        return;
    const IRC2_SCyclistInfos& roInfos = m_poTarget->m_fn_roGetInfos();
    if (m_fn_bIsDiscovered(IRC2_eObservationInfo_Boost))
        m_fBoost = roInfos.m_fBoost;
    if (m_fn_bIsDiscovered(IRC2_eObservationInfo_Energy))
    {
        m_fEnergy = roInfos.m_fEnergy;
        m_iNumSupplies = roInfos.m_iNumSupplies;
    }
    if (m_fn_bIsDiscovered(IRC2_eObservationInfo_Extra))
    {
        m_iExtraState = roInfos.m_iSensationEstimate;
        m_fExtraPercent = roInfos.m_fSensationProgress;
    }
    if (m_fn_bIsDiscovered(IRC2_eObservationInfo_Sensation))
        m_iSensation = roInfos.m_iSensation;
}

// Keeps one observation per target index, and an ended one is resumed with its level and
// discoveries. Answers 0 when either rider is missing.
int IRC2_CObservationManager::m_fn_bStart(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver)
{
    if (!_poTarget || !_poObserver)
        return 0;
    // The lookup inserts an empty entry for a new index; it is filled at once because m_fn_vUpdate
    // dereferences every entry.
    std::unique_ptr<IRC2_CObservation>& rspObservation = m_mapObservations[_poTarget->m_fn_iGetPreRaceIndex()];
    if (!rspObservation)
        rspObservation = std::make_unique<IRC2_CObservation>(_poTarget, _poObserver);
    else
    {
        IRC2_CObservation& roObservation = *rspObservation;
        roObservation.m_poTarget = _poTarget;
        // A change of observer costs the elapsed time, one level and the known sensation: level 3
        // goes on as 2, level 0 stays 0. The same observer coming back loses nothing.
        if (roObservation.m_poObserver != _poObserver)
        {
            // Only an observer still at work is released. One whose observation has ended may be
            // watching another rider by now, and clearing him would lose that target.
            if (roObservation.m_bActive && roObservation.m_poObserver)
                roObservation.m_poObserver->m_fn_vSetObservedCyclist(nullptr);
            roObservation.m_fElapsed = 0.0f;
            roObservation.m_iDiscovered &= ~(1 << IRC2_eObservationInfo_Sensation);
            roObservation.m_iLevel = roObservation.m_iLevel > 0 ? roObservation.m_iLevel - 1 : 0;
        }
        roObservation.m_poObserver = _poObserver;
        roObservation.m_bActive = 1;
    }
    _poObserver->m_fn_vSetObservationCooldown(s_fCooldown);
    _poObserver->m_fn_vSetObservedCyclist(_poTarget);
    return 1;
}

void IRC2_CObservationManager::m_fn_vEnd(IRC2_CCyclist* _poTarget, IRC2_CCyclist* _poObserver)
{
    IRC2_CObservation* poObservation = m_fn_poFindObservation(_poTarget);
    if (!poObservation)
        return;
    // With another observer than the current one, the observation goes on unchanged.
    if (!VZ_CHECK(_poObserver == poObservation->m_fn_poGetCurrentObserver(),
                  "IRC2_CObservationManager error: Several Observers on the same target"))
        return;
    _poObserver->m_fn_vSetObservedCyclist(nullptr);
    // The entry stays in the map, so that m_fn_bStart can resume it.
    poObservation->m_bActive = 0;
}

IRC2_CObservation* IRC2_CObservationManager::m_fn_poFindObservation(const IRC2_CCyclist* _poTarget) const
{
    if (!_poTarget)
        return nullptr;
    auto it = m_mapObservations.find(_poTarget->m_fn_iGetPreRaceIndex());
    // The pointer is compared too, so an entry made for another rider with the same index is not
    // taken for this one.
    return it != m_mapObservations.end() && it->second->m_poTarget == _poTarget ? it->second.get() : nullptr;
}

void IRC2_CObservationManager::m_fn_vUpdate(float _fDt)
{
    for (auto& [iIndex, rspObservation] : m_mapObservations)
    {
        IRC2_CObservation& roObservation = *rspObservation;
        IRC2_CCyclist* poObserver = roObservation.m_poObserver;
        IRC2_CCyclist* poTarget = roObservation.m_poTarget;
        if (!roObservation.m_bActive || !poObserver || !poTarget)
        {
            roObservation.m_fElapsed = 0.0f;
            continue;
        }
        if (poObserver->m_fn_poGetGroup() != poTarget->m_fn_poGetGroup())
        {
            // In different groups the progress drains as fast as it grew, down to 0. In the same
            // group but too far apart, it merely stands still.
            roObservation.m_fElapsed = std::max(0.0f, roObservation.m_fElapsed - _fDt);
            continue;
        }
        if (!roObservation.m_fn_bIsTargetWithinObservationDistance())
            continue;
        roObservation.m_fElapsed += _fDt;
        // One level at most is gained per call, and the time beyond the duration is dropped. At
        // the top level this still passes every 10 s and refreshes the known values, but sends no
        // event.
        if (roObservation.m_fElapsed > IRC2_CObservation::s_fn_fGetLevelDuration(roObservation.m_iLevel))
        {
            const int iLevelBefore = roObservation.m_iLevel;
            if (roObservation.m_iLevel < IRC2_CObservation::s_iMaxLevel)
                ++roObservation.m_iLevel;
            roObservation.m_fElapsed = 0.0f;
            const int iNew = roObservation.m_fn_iDiscover();
            if (roObservation.m_iLevel != iLevelBefore)
            {
                IRS2_CEventStackEntry oEvent;
                oEvent.m_iType = s_iEventType;
                oEvent.m_iOccurrences = g_iEventOccurrences;
                oEvent.m_iNumArguments = g_iEventNumArguments;
                oEvent.m_iSubType = g_iEventSubType;
                oEvent.m_iPosition = fnToFixed(poObserver->m_fn_fGetDisplayedPosition());
                oEvent.m_iFirstCyclistID = poObserver->m_fn_iGetID();
                oEvent.m_aiArguments[0] = oEvent.m_iPosition;
                oEvent.m_aiArguments[1] = poObserver->m_fn_iGetID();
                oEvent.m_aiArguments[2] = poTarget->m_fn_iGetID();
                // May be 0: the event announces the level, even when no draw succeeded.
                oEvent.m_aiArguments[3] = iNew;
                oEvent.m_aiArguments[4] = roObservation.m_iLevel;
                RegFire1(SendEvent2ClientOnlySignal(), &oEvent);
            }
        }
        // A known sensation follows the target's.
        if (roObservation.m_fn_bIsDiscovered(IRC2_eObservationInfo_Sensation))
            roObservation.m_iSensation = poTarget->m_fn_roGetInfos().m_iSensation;
    }
}
