// The road race's field: group formation, the groups' environment and each rider's tick.
#include "race/server/field/NormalCyclistManager.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/cyclist/CyclistNormalPhysio.h"
#include "race/server/field/GroupMemoryGraph.h"
#include "race/server/field/Peloton.h"
#include "race/server/events/RaceEvent.h"
#include "race/server/field/Team.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The split gap: never below this, whatever the echelons.
constexpr float GROUP_MIN_SPLIT_GAP = 3.3333333f;
// Applied before the echelons shorten the gap, so a slow road alone does not bring it below 4.
constexpr float GROUP_MIN_TERRAIN_GAP = 4.0f;
constexpr float GROUP_BASE_GAP = 10.0f;
// A group keeps its riders' sprint order for the finish once its head has done this much.
constexpr float GROUP_SPRINT_ORDER_PERCENT = 80.0f;
} // namespace

// As many groups as rider slots, since a fully strung-out field has one rider per group. The group
// memory is made in m_fn_vInit; until then m_fn_iFormGroups skips storing.
IRS2_CNormalCyclistManager::IRS2_CNormalCyclistManager(IRS2_CAbstractRace* _poRace)
    : IRS2_CAbstractCyclistManager(_poRace),
      m_poCyclists(std::make_unique<IRS2_CNormalCyclist[]>(MAX_MANAGED_CYCLISTS)),
      m_poPhysios(std::make_unique<CyclistNormalPhysio[]>(MAX_MANAGED_CYCLISTS)),
      m_poGroups(std::make_unique<IRS2_CPeloton[]>(MAX_MANAGED_CYCLISTS))
{
}

IRS2_CNormalCyclistManager::~IRS2_CNormalCyclistManager()
{
    // The memory refers to the groups and riders: it goes first.
    m_poGroupMemory.reset();
    m_poGroups.reset();
    m_poPhysios.reset();
    m_poCyclists.reset();
}

void IRS2_CNormalCyclistManager::m_fn_vInit()
{
    IRS2_CAbstractCyclistManager::m_fn_vInit();
    m_iNumGroups = 0;
    for (int i = 0; i < MAX_MANAGED_CYCLISTS; ++i)
    {
        m_poCyclists[i].m_fn_vAttach(nullptr, nullptr);
        m_poCyclists[i].m_fn_vReset();
    }
    m_poGroupMemory = std::make_unique<IRS2_CGroupMemoryGraph>();
}

IRS2_CAbstractCyclist* IRS2_CNormalCyclistManager::m_fn_poGetCyclist(int _iIndex)
{
    return m_fn_poGetNormalCyclist(_iIndex);
}

IRS2_CNormalCyclist* IRS2_CNormalCyclistManager::m_fn_poGetNormalCyclist(int _iIndex)
{
    if (!VZ_CHECK(0 <= _iIndex && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return &m_poCyclists[_iIndex];
}

AbstractCyclistPhysio* IRS2_CNormalCyclistManager::m_fn_poGetPhysio(int _iIndex)
{
    return m_fn_poGetNormalPhysio(_iIndex);
}

CyclistNormalPhysio* IRS2_CNormalCyclistManager::m_fn_poGetNormalPhysio(int _iIndex)
{
    if (!VZ_CHECK(0 <= _iIndex && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return &m_poPhysios[_iIndex];
}

// The check is against the slots, not m_iNumGroups: a group past the count can be fetched and may
// still hold the riders of an earlier formation, so loops must stop at m_fn_iGetNumGroups.
IRS2_CPeloton* IRS2_CNormalCyclistManager::m_fn_poGetGroup(int _iIndex)
{
    if (!VZ_CHECK(0 <= _iIndex && _iIndex < MAX_MANAGED_CYCLISTS, "invalid index"))
        return nullptr;
    return &m_poGroups[_iIndex];
}

float IRS2_CNormalCyclistManager::s_fn_fGetSplitGap(int _iSampleTag, float _fSlope, float _fEchelonIntensity)
{
    float fMin = 0.0f;
    float fMax = 0.0f;
    float fFlatMin = 0.0f;
    float fFlatMax = 0.0f;
    IRS2_fnGetTerrainSpeedRange(0, _iSampleTag, _fSlope, &fMin, &fMax);
    IRS2_fnGetTerrainSpeedRange(0, _iSampleTag, 0.0f, &fFlatMin, &fFlatMax);
    // Slower roads keep riders together over shorter gaps; echelons split them sooner.
    float J = GROUP_BASE_GAP * (fMin + fMax) / (fFlatMin + fFlatMax);
    // On a road half as fast as the flat, J is 10 * 0.5 = 5; an intensity of 0.5 divides it by
    // 1.5, which gives about 3.33. Up to an intensity of one third the divisor stays 1.
    J = std::max(J, GROUP_MIN_TERRAIN_GAP) / std::max(3.0f * _fEchelonIntensity, 1.0f);
    return std::max(J, GROUP_MIN_SPLIT_GAP);
}

// Works in two passes over m_apoSortedCyclists, which must run from the front of the race to the
// back. The first cuts the field into groups and picks the main one; the second fills in what
// needs whole groups and the main group's index. The memory comes last.
int IRS2_CNormalCyclistManager::m_fn_iFormGroups(float _fDt)
{
    m_iFormationValue = 0;
    m_iNumActiveCyclists = 0;
    m_iNumGroups = 0;
    m_iMainGroup = 0;
    // With no riders the groups keep their old content, and the group memory gets no call, so its
    // clock stands still.
    if (m_iNumCyclists <= 0)
        return 0;
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;

    int iGroup = 0;
    int iBestSize = 0;
    // The split gap of the last place asked about (sample tag, slope and echelons as bits):
    // neighbours in the field mostly ride the same sample.
    std::uint32_t auiLastGapKey[3] = {};
    // Negative means no gap is known yet; without it the zeroed key would match a flat place with
    // tag 0 and no echelons.
    float fLastGap = -1.0f;
    m_poGroups[0].m_fn_vClear();
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        IRS2_CPeloton& roGroup = m_poGroups[iGroup];
        // Distance and head place are passed back unchanged, because the main group isn't settled
        // until the whole field is walked; the second pass sets them.
        poCyclist->m_fn_vSetGroup(&roGroup, poCyclist->m_fn_iGetGroupDistance(), poCyclist->m_fn_iGetGroupHeadPlace());
        roGroup.m_fn_vAddCyclist(poCyclist);
        poCyclist->m_fn_vSetAttackTimer(poCyclist->m_fn_fGetAttackTimer() - _fDt);
        poCyclist->m_fn_vSetSprintTimer(poCyclist->m_fn_fGetSprintTimer() - _fDt);
        const int eAction = poCyclist->m_fn_eGetAction();
        if (eAction != eAI_Action_TBB && eAction != eAI_Action_EndOfRace)
            ++m_iNumActiveCyclists;
        // Tested after each rider added. The largest group wins, the front one on a tie, but the
        // search ends once a group reaches 40: with groups of 12, 45 and 60 the second is taken
        // and the third is not considered.
        if (iBestSize < s_iMainGroupSize && roGroup.m_fn_iGetNumCyclists() > iBestSize &&
            roGroup.m_fn_poGetHead()->m_fn_iGetPlace() <= s_iMainGroupHeadPlace)
        {
            m_iMainGroup = iGroup;
            iBestSize = roGroup.m_fn_iGetNumCyclists();
        }
        if (i + 1 < m_iNumCyclists)
        {
            const float fPosition = poCyclist->m_fn_fGetSplinePosition();
            const float fNext = m_apoSortedCyclists[i + 1]->m_fn_fGetSplinePosition();
            // The split gap is never below its floor (or is not a number, which splits
            // nothing): a pair no farther apart stays together without asking the road.
            if (!(fPosition - fNext > GROUP_MIN_SPLIT_GAP))
                continue;
            const float fMiddle = 0.5f * (fPosition + fNext);
            const int iTag = poSpline ? poSpline->fnGetSampleTag(fMiddle) : 0;
            const float fSlope = poSpline ? poSpline->fnGetAverageSlopeBehind(fMiddle) : 0.0f;
            // The intensity comes from the last time this group slot was worked out, as
            // m_fn_vClear leaves it alone and the new value needs the finished group.
            const std::uint32_t auiGapKey[3] = {static_cast<std::uint32_t>(iTag), std::bit_cast<std::uint32_t>(fSlope),
                                                std::bit_cast<std::uint32_t>(roGroup.m_fEchelonIntensity)};
            if (fLastGap < 0.0f || !std::equal(auiGapKey, auiGapKey + 3, auiLastGapKey))
            {
                fLastGap = s_fn_fGetSplitGap(iTag, fSlope, roGroup.m_fEchelonIntensity);
                std::copy(auiGapKey, auiGapKey + 3, auiLastGapKey);
            }
            // Riders at 1000 and 994 stay together on a flat road without echelons, where the gap
            // is 10, and split at an intensity of 1, where it is about 3.33.
            if (fPosition - fNext > fLastGap && iGroup + 1 < MAX_MANAGED_CYCLISTS)
            {
                ++iGroup;
                m_poGroups[iGroup].m_fn_vClear();
            }
        }
    }
    m_iNumGroups = iGroup + 1;

    for (int k = 0; k < m_iNumGroups; ++k)
    {
        IRS2_CPeloton& roGroup = m_poGroups[k];
        roGroup.m_iIndex = k;
        // Positive ahead of the main group, negative behind: with main group 2, groups 0 to 3 get
        // 2, 1, 0 and -1.
        roGroup.m_iPlaceToPeloton = m_iMainGroup - k;
        roGroup.m_fn_vSummariseTeams();
        m_fn_vComputeGroupEnvironment(roGroup);
        IRS2_CAbstractCyclist* poHead = roGroup.m_fn_poGetHead();
        if (poSpline && poHead->m_fn_fGetRacePercentage() >= GROUP_SPRINT_ORDER_PERCENT)
            roGroup.m_fn_vBuildSprintOrder();
        const int iHeadPlace = poHead->m_fn_iGetPlace();
        for (int i = 0; i < roGroup.m_fn_iGetNumCyclists(); ++i)
        {
            IRS2_CAbstractCyclist* poCyclist = roGroup.m_fn_poGetCyclist(i);
            poCyclist->m_fn_vSetPlaceInGroup(poCyclist->m_fn_iGetPlace() - iHeadPlace);
            poCyclist->m_fn_vSetGroup(&roGroup, roGroup.m_iPlaceToPeloton, iHeadPlace);
        }
    }

    if (m_poGroupMemory)
    {
        // Passed front to back, so the previous group in a memory state is the one ahead.
        IRS2_CPeloton* apoGroups[MAX_MANAGED_CYCLISTS];
        for (int k = 0; k < m_iNumGroups; ++k)
            apoGroups[k] = &m_poGroups[k];
        m_poGroupMemory->m_fn_vStoreGroups(apoGroups, m_iNumGroups, _fDt);
    }
    return m_iNumGroups;
}

void IRS2_CNormalCyclistManager::m_fn_vComputeGroupEnvironment(IRS2_CPeloton& _roGroup) const
{
    IRS2_CAbstractCyclist* poHead = _roGroup.m_fn_poGetHead();
    if (!poHead)
        return;
    const float n = static_cast<float>(_roGroup.m_fn_iGetNumCyclists());
    const float g = IRS2_CSplineActor::s_poSpline ? poHead->m_fn_fGetHalfSlope() : 0.0f;
    const float v = _roGroup.m_fSpeedSum / n;

    // Thirty riders are halfway from 20 to 40, which gives 1 - 0.9 * 0.5 = 0.55.
    _roGroup.m_fLineFactor = 1.0f - 0.9f * Math_fnGetRatio(n, 20.0f, 40.0f);
    // Descents reach a spread of 4 at -0.04 and climbs at 0.06; it is 1 at -0.02 and at 0.01.
    _roGroup.m_fSlopeSpread = g < 0.0f ? Math_fnInterpolate(Math_fnGetRatio(g, -0.04f, -0.02f), 4.0f, 1.0f) : Math_fnInterpolate(Math_fnGetRatio(g, 0.01f, 0.06f), 1.0f, 4.0f);
    _roGroup.m_fLineDepth = static_cast<float>(std::clamp(_roGroup.m_aiRoleCounts[eAI_Role_RelayRelayer], 0, 10));

    float w = 0.0f;
    float fRacePercent = 0.0f;
    if (IRS2_CSplineActor::s_poSpline)
    {
        int iSide = 0;
        float fAngle = 0.0f;
        float fWindSpeed = 0.0f;
        poHead->m_fn_vGetWindAngle(poHead->m_fn_fGetSplinePosition(), &iSide, &fAngle, &fWindSpeed);
        // Angle and wind speed each give a factor from 0.1 to 1 and are multiplied, so both must
        // be high: an angle of 0.6 and a wind of 11 are halfway, 0.55 * 0.55, about 0.3.
        w = Math_fnInterpolate(Math_fnGetRatio(std::fabs(fAngle), 0.0f, 1.2f), 0.1f, 1.0f) * Math_fnInterpolate(Math_fnGetRatio(fWindSpeed, 7.0f, 15.0f), 0.1f, 1.0f);
        fRacePercent = poHead->m_fn_fGetRacePercentage();
    }
    _roGroup.m_fCrosswind = w;
    const float fAbsSlope = std::fabs(g);
    // Slope weakens echelons in two steps: the first term is down to 0.5 at 0.025, where the
    // second starts from 0 and takes off another 0.5 by 0.03.
    const float f = Math_fnInterpolate(Math_fnGetRatio(fAbsSlope, 0.01f, 0.025f), 1.0f, 0.5f) - Math_fnInterpolate(Math_fnGetRatio(fAbsSlope, 0.025f, 0.03f), 0.0f, 0.5f);
    // A product, so one zero factor means no echelons, as at the start of the race or without a
    // spline. Crosswind moves the speed band from 12 to 20 at w = 0 down to 5 to 13 at w = 1. The
    // next formation uses the result in its split gap.
    _roGroup.m_fEchelonIntensity = Math_fnGetRatio(fRacePercent, 0.0f, 5.0f) * Math_fnGetRatio(v, 12.0f - 7.0f * w, 20.0f - 7.0f * w) * f;
}

// A train is linked from both sides: the sprinter holds his pilot, the pilot his follower. The
// first pass checks from the sprinter, the second from the pilot for links the first didn't clear,
// and the last asserts the order of what is left.
void IRS2_CNormalCyclistManager::m_fn_vCheckSprintTrains()
{
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        IRS2_CAbstractCyclist* poPilot = poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
        if (!poPilot || !poCyclist->m_fn_poGetCyclistProperty(ePropertyType_WantedPilote))
            continue;
        // Level counts as lost: the pilot must be strictly ahead, as the last pass asserts.
        if (!(poPilot->m_fn_fGetSplinePosition() > poCyclist->m_fn_fGetSplinePosition()))
        {
            poPilot->m_fn_vSetProperty(ePropertyType_FollowingSprinter, static_cast<IRS2_CAbstractCyclist*>(nullptr));
            poCyclist->m_fn_vSetProperty(ePropertyType_WantedPilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
            poCyclist->m_fn_vSetProperty(ePropertyType_Pilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
            // The lead-out is lost: the game hears of it.
            poCyclist->m_fn_vQueueEvent(IRS2_eEventType_LeadOutLost, -1, poCyclist->m_fn_iGetID());
        }
    }
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        IRS2_CAbstractCyclist* poFollower = poCyclist->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter);
        // No event is sent here; only the first pass reports a lost lead-out.
        if (poFollower && !(poFollower->m_fn_fGetSplinePosition() < poCyclist->m_fn_fGetSplinePosition()))
        {
            poFollower->m_fn_vSetProperty(ePropertyType_WantedPilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
            poFollower->m_fn_vSetProperty(ePropertyType_Pilote, static_cast<IRS2_CAbstractCyclist*>(nullptr));
            poCyclist->m_fn_vSetProperty(ePropertyType_FollowingSprinter, static_cast<IRS2_CAbstractCyclist*>(nullptr));
        }
    }
    for (int i = 0; i < m_iNumCyclists; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_apoSortedCyclists[i];
        if (IRS2_CAbstractCyclist* poPilot = poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote))
            VZ_ASSERT(poCyclist->m_fn_fGetSplinePosition() < poPilot->m_fn_fGetSplinePosition(), "bad sprint positions");
        if (IRS2_CAbstractCyclist* poFollower = poCyclist->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter))
            VZ_ASSERT(poCyclist->m_fn_fGetSplinePosition() > poFollower->m_fn_fGetSplinePosition(), "bad sprint positions");
    }
}
