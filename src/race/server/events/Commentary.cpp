// The road race's commentary triggers.
#include "race/server/events/SoundEvents.h"

#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/NormalCyclistManager.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"
#include "race/server/field/Peloton.h"

#include <algorithm>

namespace {

// Gap levels in tenths of a second, and the sounds of reaching and losing each.
const float g_afGapLevels[IRS2_CSoundEvents::s_iNumGapLevels] = {60.0f, 120.0f, 300.0f, 420.0f, 540.0f};
// Both sound tables run parallel to g_afGapLevels, so all three must keep the same order. Index 1
// stands for 120 tenths, or 12 s: a growing gap read between 120 and 300 picks sound 35, a
// shrinking one read between 60 and 120 picks sound 43.
const int g_aiGapReachedSound[IRS2_CSoundEvents::s_iNumGapLevels] = {32, 35, 37, 30, 30};
const int g_aiGapLostSound[IRS2_CSoundEvents::s_iNumGapLevels] = {43, 43, 40, 40, 40};
constexpr int SOUND_BREAK_CAUGHT = 42;

// The main group is watched from this size on.
constexpr int SOUND_MAIN_GROUP_SIZE = 50;
constexpr float SOUND_WATCH_PERIOD = 60.0f;
constexpr float SOUND_QUIET_PERIOD = 180.0f;
constexpr int SOUND_MASS_FEEDING = 25;
constexpr float SOUND_CLIMB_FINISH_PERIOD = 5.0f;
constexpr float SOUND_EXHAUSTION_TIME = 4.0f;
constexpr float SOUND_COLLAPSE_FLOOR = 100.0f;

constexpr int STAGE_WEATHER_RAIN = 4;
constexpr int STAGE_WEATHER_SNOW = 5;

} // namespace

float IRS2_CSoundEvents::s_fn_fGetGapLevel(int _iLevel)
{
    return _iLevel >= 0 && _iLevel < s_iNumGapLevels ? g_afGapLevels[_iLevel] : 0.0f;
}

// Unless forced, a sound is refused once the head of the race is past the finish. Callers stamp
// their timers only on a true result, so a refused comment uses up no quiet period. A sound number
// outside the table still goes out but leaves no mark.
bool IRS2_CSoundEvents::m_fn_bSend(int _iSound, int _bForce, int _iCyclistID)
{
    if (!_bForce && m_poRace->m_fn_bIsHeadPastFinish())
        return false;
    m_poRace->m_fn_vSendSoundEvent(_iSound, _bForce, _iCyclistID);
    if (_iSound >= 0 && _iSound < s_iMaxSounds)
        m_abSent[_iSound] = true;
    return true;
}

// True only on the call that really sends. A refused send leaves no mark, so the next tick may try
// again.
bool IRS2_CSoundEvents::m_fn_bSendOnce(int _iSound, int _bForce, int _iCyclistID)
{
    return !m_fn_bWasSent(_iSound) && m_fn_bSend(_iSound, _bForce, _iCyclistID);
}

void IRS2_CSoundEvents::m_fn_vUpdate(float _fDt)
{
    // Leaving here also holds the clock still, so the quiet periods don't run while there is no
    // field to watch. The group count must be positive for the clamp below to have a valid range.
    if (!m_poRace || !m_poManager || !IRS2_CSplineActor::s_poSpline || m_poManager->m_fn_iGetNumCyclists() <= 0 ||
        m_poManager->m_fn_iGetNumGroups() <= 0)
        return;
    m_fClock += _fDt;
    IRS2_CAbstractCyclist* poHead = m_poManager->m_fn_poGetSortedCyclist(0);
    IRS2_CPeloton* poFirst = m_poManager->m_fn_poGetGroup(0);
    const int iMainIndex = std::clamp(poFirst->m_iPlaceToPeloton, 0, m_poManager->m_fn_iGetNumGroups() - 1);
    IRS2_CPeloton* poMain = m_poManager->m_fn_poGetGroup(iMainIndex);
    IRS2_CAbstractCyclist* poMainHead = poMain->m_fn_poGetHead();
    if (!poHead || !poMainHead)
        return;
    const bool bMainIsFirst = iMainIndex == 0;
    const float fPercent = poHead->m_fn_fGetRacePercentage();
    const float fFinish = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    const float K = (fFinish - poHead->m_fn_fGetSplinePosition()) / 100.0f;
    // In tenths of a second, like the gap levels: 12 s behind the head gives 120.
    const float fGap = 10.0f * poMainHead->m_fn_fGetTimeGapToHead();

    // Dry weather marks nothing, so the test runs again on later ticks until the sound has gone
    // out.
    if (!m_fn_bWasSent(77) && fPercent > 8.0f)
    {
        const int iWeather = m_poRace->m_fn_oGetStageWeather().m_iWeatherType;
        if (iWeather == STAGE_WEATHER_RAIN || iWeather == STAGE_WEATHER_SNOW)
            m_fn_bSend(77, 1);
    }
    m_fn_vUpdateDistanceCommentary(fPercent, K, bMainIsFirst, fGap, poFirst->m_fn_iGetNumCyclists(), poHead->m_fn_bIsSprinting());
    if (m_poRace->m_fn_iGetStageRuleType() == eAIRuleType_Stage_Mountain)
        m_fn_vUpdateMountainCommentary(poHead->m_fn_fGetSplinePosition());

    // Below this size the watch is reset every tick, so a main group that grows back starts a full
    // new minute with no marks.
    if (poMain->m_fn_iGetNumCyclists() >= SOUND_MAIN_GROUP_SIZE)
    {
        m_fn_vUpdateGapLadder(_fDt, bMainIsFirst, fGap, poMainHead->m_fn_iGetPlace());
        float fSum = 0.0f;
        int iCount = 0;
        for (int i = 0; i < poMain->m_fn_iGetNumCyclists(); ++i)
        {
            const IRS2_CAbstractCyclist* poCyclist = poMain->m_fn_poGetCyclist(i);
            const int eAction = poCyclist ? poCyclist->m_fn_eGetAction() : -1;
            // Only riders ascending or taking a relay count towards the mean effort. When there
            // are none the effort is 0, which pulls the minute's mean down rather than pausing it.
            if (poCyclist && poCyclist->m_fn_eGetRole() == eAI_Role_RelayRelayer &&
                (eAction == eAI_Action_RelayAscend || eAction == eAI_Action_RelayTake))
            {
                fSum += poCyclist->m_fn_fGetActionValue();
                ++iCount;
            }
        }
        m_fn_vUpdateRelayEffort(_fDt, bMainIsFirst, iCount > 0 ? fSum / static_cast<float>(iCount) : 0.0f);
    }
    else
        m_fn_vResetMainGroupWatch(poMainHead->m_fn_iGetPlace());

    int iEating = 0;
    for (int i = 0; i < m_poManager->m_fn_iGetNumCyclists(); ++i)
        if (AbstractCyclistPhysio* poPhysio = m_poManager->m_fn_poGetManagedCyclist(i)->m_fn_poGetPhysio(); poPhysio && poPhysio->m_fn_bGetState(5))
            ++iEating;
    // The send stands last in the condition so that it is reached only after the quiet period. It
    // takes at least 26 riders.
    if (iEating > SOUND_MASS_FEEDING && m_fClock - m_fLastFeedingCommentTime >= SOUND_QUIET_PERIOD && m_fn_bSend(44, 1))
        m_fLastFeedingCommentTime = m_fClock;

    const IRS2_CAbstractCyclist* poMainLast = poMain->m_fn_poGetLast();
    // Forced, because the head of the race is past the finish by then and an unforced sound would
    // be refused.
    if (poMainLast && poMainLast->m_fn_fGetSplinePosition() > fFinish)
        m_fn_bSendOnce(94, 1);

    if (poHead != m_poLastHead && fPercent > 94.0f && poHead->m_fn_fGetHalfSlope() >= 0.05f && !bMainIsFirst &&
        m_fClock - m_fLastClimbFinishTime >= SOUND_CLIMB_FINISH_PERIOD && m_fn_bSend(79, 0, poHead->m_fn_iGetID()))
        m_fLastClimbFinishTime = m_fClock;
    // Updated even when nothing was said, so a change of head that failed one of the conditions
    // above is not announced on a later tick.
    m_poLastHead = poHead;

    for (int i = 0; i < m_poManager->m_fn_iGetNumCyclists() && i < s_iMaxCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_poManager->m_fn_poGetManagedCyclist(i);
        const int iIndex = poCyclist->m_fn_iGetRaceIndex();
        if (iIndex < 0 || iIndex >= s_iMaxCyclists || m_abCollapseSent[iIndex])
            continue;
        const CyclistNormalPhysio* poPhysio = m_poManager->m_fn_poGetNormalPhysio(iIndex);
        const IRS2_CPeloton* poGroup = poCyclist->m_fn_poGetGroup();
        // The time adds up over ticks and is not cleared when the gauge floor drops again. Riders
        // of the first group gather none.
        if (poPhysio && poPhysio->m_fn_fGetGaugeFloor() >= SOUND_COLLAPSE_FLOOR && poGroup && poGroup->m_iIndex != 0)
            m_afCollapseTime[iIndex] += _fDt;
        // The last announcement's time is shared by all riders: if two reach 4 s on the same tick,
        // the first in the loop is named and the other waits 4 s more. A refused send leaves the
        // rider unmarked.
        if (m_afCollapseTime[iIndex] >= SOUND_EXHAUSTION_TIME && m_fClock - m_fLastExhaustionTime >= SOUND_EXHAUSTION_TIME &&
            m_fn_bSend(61, 0, poCyclist->m_fn_iGetID()))
        {
            m_abCollapseSent[iIndex] = true;
            m_fLastExhaustionTime = m_fClock;
        }
    }
}

void IRS2_CSoundEvents::m_fn_vUpdateDistanceCommentary(float _fPercent, float _fK, bool _bMainIsFirst, float _fGap,
                                                       int _iFirstGroupSize, bool _bHeadSprinting)
{
    // One of the distance marks at most per tick.
    if (!m_fn_bWasSent(71) && _fPercent > 50.0f)
        m_fn_bSend(71, 0);
    else if (m_fn_bWasSent(71) && !m_fn_bWasSent(70) && _fPercent > 66.0f)
        m_fn_bSend(70, 0);
    else if (!m_fn_bWasSent(69) && _fK < 15.0f)
        m_fn_bSend(69, 0);
    else if (!m_fn_bWasSent(68) && _fK < 10.0f)
        m_fn_bSend(68, 0);
    else if (!m_fn_bWasSent(67) && _fK < 5.0f)
        m_fn_bSend(67, 0);
    else if (!m_fn_bWasSent(96) && _fK < 2.0f && _bHeadSprinting)
        m_fn_bSend(96, 0);

    const bool bFlat = m_poRace->m_fn_iGetStageRuleType() == eAIRuleType_Stage_Flat;
    const bool bAt20 = !m_fn_bWasSent(28) && _fK > 19.5f && _fK < 20.5f;
    const bool bAt8 = !m_fn_bWasSent(29) && _fK > 7.5f && _fK < 8.5f;
    // Inside these narrow windows the gap rows below are held back even if a break leads and
    // nothing is sent. Once 28 or 29 has been sent its window no longer counts, and the rows are
    // tried again.
    if (bFlat && (bAt20 || bAt8))
    {
        if (_bMainIsFirst)
            m_fn_bSend(bAt20 ? 28 : 29, 0);
        return;
    }
    const bool bAt60 = _fK > 58.0f && _fK < 62.0f;
    const bool bAt20Wide = _fK > 18.0f && _fK < 22.0f;
    // Ordered from the largest gap down, with the lone leader's row before the general one, since
    // the first unsent match wins. A sent row lets the next one through on a later tick: on a flat
    // stage, a gap of 400 with one leader at 21 to go sends 39, then 38, 36, 34 and 33 on
    // successive ticks.
    const struct
    {
        int m_iSound;
        bool m_bWhen;
    } aoRows[] = {
        {31, _fGap > 900.0f && bAt60},
        {39, _fGap > 300.0f && bAt20Wide && _iFirstGroupSize == 1},
        {38, _fGap > 300.0f && bAt20Wide},
        {36, bFlat && _fGap > 120.0f && bAt20Wide},
        {34, bFlat && _fGap > 60.0f && bAt20Wide && _iFirstGroupSize == 1},
        {33, bFlat && _fGap > 60.0f && bAt20Wide},
    };
    for (const auto& roRow : aoRows)
        if (roRow.m_bWhen && m_fn_bSendOnce(roRow.m_iSound, 0))
            return;
}

void IRS2_CSoundEvents::m_fn_vUpdateMountainCommentary(float _fPosition)
{
    const SplineInfo* poZones = m_poRace->m_fn_poGetZoneTable();
    if (!poZones || poZones->m_fn_iGetNumZones() <= 0)
        return;
    eZoneType eType = eZoneType_Unknown;
    float fToEnd = 0.0f;
    int aiAfter[eZoneType_Count] = {};
    poZones->m_fn_vGetZoneAt(_fPosition, &eType, &fToEnd, aiAfter);
    const int iClimbsAfter = aiAfter[eZoneType_Climb];
    const int iDescentsAfter = aiAfter[eZoneType_Descent];
    // The three cases exclude one another. A climb followed by descents but no further climb sends
    // nothing.
    if (eType == eZoneType_Descent && iClimbsAfter == 0 && iDescentsAfter == 0)
        m_fn_bSendOnce(91, 0);
    if (eType == eZoneType_Climb && iClimbsAfter == 0 && iDescentsAfter == 0)
        m_fn_bSendOnce(89, 0);
    if (eType == eZoneType_Climb && iClimbsAfter == 1)
        m_fn_bSendOnce(93, 0);
}

void IRS2_CSoundEvents::m_fn_vResetMainGroupWatch(int _iPlace)
{
    std::fill(std::begin(m_abGapReached), std::end(m_abGapReached), false);
    std::fill(std::begin(m_abGapLost), std::end(m_abGapLost), false);
    m_fRememberedGap = 0.0f;
    m_fGapTimer = 0.0f;
    m_iRememberedPlace = _iPlace;
    m_fRelayEffortSum = 0.0f;
    m_fRelayEffortTimer = 0.0f;
    // The first minute after a reset is compared with 50, as no earlier minute exists.
    m_fRelayEffortMean = 50.0f;
}

void IRS2_CSoundEvents::m_fn_vUpdateGapLadder(float _fDt, bool _bMainIsFirst, float _fGap, int _iPlace)
{
    m_fGapTimer += _fDt;
    // Place numbers fall towards the head, so a main group now in front whose head had a higher
    // number has caught the riders before it. This skips the wait for the minute; storing the new
    // place below keeps the catch from being told twice.
    const bool bCaught = _bMainIsFirst && _iPlace < m_iRememberedPlace;
    if (!(m_fGapTimer >= SOUND_WATCH_PERIOD) && !bCaught)
        return;
    if (_bMainIsFirst)
    {
        if (bCaught)
            m_fn_bSend(SOUND_BREAK_CAUGHT, 0);
        // With the marks and gap cleared, the next break climbs the levels from the start.
        std::fill(std::begin(m_abGapReached), std::end(m_abGapReached), false);
        std::fill(std::begin(m_abGapLost), std::end(m_abGapLost), false);
        m_fRememberedGap = 0.0f;
    }
    else
    {
        if (_fGap > m_fRememberedGap)
        {
            // Finds the highest level below the gap. A gap going from 0 to 130 gives index 1 and
            // sends 35 alone, skipping the 60 level; 320 a minute later gives index 2 and sends
            // 37.
            int iLevel = s_iNumGapLevels - 1;
            while (iLevel >= 0 && !(_fGap > g_afGapLevels[iLevel]))
                --iLevel;
            bool bMarked = false;
            // A mark at this level or higher silences it, so a gap swinging around 120 is not told
            // again. The max keeps the index valid when the gap is under every level and iLevel is
            // -1.
            for (int k = std::max(iLevel, 0); k < s_iNumGapLevels; ++k)
                bMarked = bMarked || m_abGapReached[k];
            if (iLevel >= 0 && !bMarked)
            {
                m_fn_bSend(g_aiGapReachedSound[iLevel], 0);
                m_abGapReached[iLevel] = true;
            }
        }
        else if (_fGap < m_fRememberedGap)
        {
            // The mirror of the rise: the lowest level above the gap, silenced by a mark at that
            // level or lower. From 320 down to 110 gives index 1. At 540 or more iLevel runs off
            // the table, hence the min below.
            int iLevel = 0;
            while (iLevel < s_iNumGapLevels && !(_fGap < g_afGapLevels[iLevel]))
                ++iLevel;
            bool bMarked = false;
            for (int k = 0; k <= std::min(iLevel, s_iNumGapLevels - 1); ++k)
                bMarked = bMarked || m_abGapLost[k];
            if (iLevel < s_iNumGapLevels && !bMarked)
            {
                m_fn_bSend(g_aiGapLostSound[iLevel], 0);
                m_abGapLost[iLevel] = true;
            }
        }
        m_fRememberedGap = _fGap;
    }
    m_iRememberedPlace = _iPlace;
    m_fGapTimer = 0.0f;
}

void IRS2_CSoundEvents::m_fn_vUpdateRelayEffort(float _fDt, bool _bMainIsFirst, float _fEffort)
{
    // Weighting by time makes the sum the minute's mean once the timer is full: 80 for 30 s and
    // then 60 for 30 s give 40 + 30 = 70.
    m_fRelayEffortSum += _fEffort * _fDt / SOUND_WATCH_PERIOD;
    m_fRelayEffortTimer += _fDt;
    if (!(m_fRelayEffortTimer >= SOUND_WATCH_PERIOD))
        return;
    const float fSum = m_fRelayEffortSum;
    // A rise counts only from 75 up. With 50 before and 57 now it falls through to the last case,
    // which can send 47. A drop of 5 or more ends in the middle case even when it sends nothing,
    // as for a chasing main group still above 70.
    if (fSum >= m_fRelayEffortMean + 5.0f && fSum >= 75.0f)
        m_fn_bSend(_bMainIsFirst ? 45 : 46, 0);
    else if (fSum <= m_fRelayEffortMean - 5.0f)
    {
        if (_bMainIsFirst)
            m_fn_bSend(49, 0);
        else if (fSum <= 70.0f)
            m_fn_bSend(50, 0);
    }
    else if ((fSum <= 60.0f || fSum >= 85.0f) && m_fClock - m_fLastRelayCommentTime >= SOUND_QUIET_PERIOD &&
             m_fn_bSend(fSum <= 60.0f ? 47 : 48, 0))
        m_fLastRelayCommentTime = m_fClock;
    // Kept as the baseline for the next minute, whether or not anything was said.
    m_fRelayEffortMean = fSum;
    m_fRelayEffortSum = 0.0f;
    m_fRelayEffortTimer = 0.0f;
}
