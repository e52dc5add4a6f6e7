// What a road group learns of its riders: the statistics gathered while the cyclist manager
// refills it, the attacker mark, the sprint order and the sprint effort of its riders.
#include "race/server/field/Peloton.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Team.h"
#include "stage/RaceSpline.h"

#include <algorithm>

namespace {

// The physiology's value kind of the heart rate.
constexpr int PHYSIO_VALUE_HEART_RATE = 3;
// How long a rider a rule sends into an attack counts as attacking.
constexpr float PELOTON_ATTACK_MARK_TIME = 5.0f;
// A cobbled sample narrows the road the riders really use.
constexpr float PELOTON_COBBLE_WIDTH = 0.7f;
// The line gap fades by this factor from one rider to the next unless the road ahead opens it.
constexpr float PELOTON_LINE_GAP_FADE = 0.9f;

} // namespace

// Every figure here builds up one rider at a time, so the accumulators must hold their empty
// values before a refill starts. The order of adding matters as well: it decides the averages a
// rider is given, the first rider of each action and role, and the previous attacker and sprinter.
void IRS2_CPeloton::m_fn_vAddCyclist(IRS2_CAbstractCyclist* _poCyclist)
{
    if (!VZ_CHECK(_poCyclist != nullptr, "a null rider added to a group"))
        return;
    if (!VZ_CHECK(m_iNumCyclists < s_iMaxCyclists, "a group of more than 200 riders"))
        return;
    IRS2_CAbstractCyclist* r = _poCyclist;
    IRS2_CGroup::m_fn_vAddCyclist(r);

    const float fPosition = r->m_fn_fGetSplinePosition();
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    m_fSpeedSum += r->m_fn_fGetSplineSpeed();
    // Half the slope goes into the sum, so the mean taken in m_fn_fGetSprintEffortFactor is half
    // the mean slope: riders all on 0.04 add 0.02 each, which is the upper bound used there.
    if (poSpline)
        m_fHalfSlopeSum += r->m_fn_fGetSlopeAt(fPosition) * 0.5f;
    if (const AbstractCyclistPhysio* poPhysio = r->m_fn_poGetPhysio())
        m_fHeartRateSum += poPhysio->m_fn_fGetValue(PHYSIO_VALUE_HEART_RATE);

    if (poSpline)
    {
        float fWidth = r->m_fn_fGetRoadWidthAt(fPosition);
        // Tag 1 marks the cobbled sample: a road 10 wide counts as 7.
        if (r->m_fn_iGetSampleTagAt(fPosition) == 1)
            fWidth *= PELOTON_COBBLE_WIDTH;
        m_fWidthSum += fWidth;
        // The rider gets the mean over himself and those added before him, not over the finished
        // group. Widths of 10 and then 7 give the second rider 8.5.
        r->m_fn_vSetAverageWidth(m_fWidthSum / static_cast<float>(m_iNumCyclists));
        const float fAhead = poSpline->fnGetValueAhead(fPosition);
        // The larger of the road's value and the faded gap wins. From a gap of 2.0, a value of 1.0
        // gives 1.8, while a value of 3.0 opens it to 3.0 at once.
        m_fLineGap = fAhead > PELOTON_LINE_GAP_FADE * m_fLineGap ? fAhead : PELOTON_LINE_GAP_FADE * m_fLineGap;
        r->m_fn_vSetLineGap(m_fLineGap);
    }

    const int iMask = r->m_fn_iGetLeaderTypeMask();
    if (IRS2_CAbstractRace* poRace = r->m_fn_poGetRace())
    {
        if (poRace->m_fn_iGetProperty(ePropertyType_LeadersBitField) & iMask)
            ++m_iNumLeaders;
        if ((poRace->m_fn_iGetProperty(ePropertyType_BordureLeadersBitField) & iMask) && m_iNumEchelonLeaders < s_iMaxCyclists)
            m_apoEchelonLeaders[m_iNumEchelonLeaders++] = r;
    }
    const IRS2_CStrategicGroup* poStrategic = r->m_fn_roGetStrategicGroupMember().m_poGroup;
    if (poStrategic && poStrategic->m_fn_eGetTactic() == eAI_Tactic_Grupetto)
        ++m_iNumGrupetto;

    const IRS2_CTeam* poTeam = r->m_fn_poGetTeam();
    // A rider without a team gets -1, which the range tests here and below keep out of the
    // per-team arrays.
    const int iTeam = poTeam ? poTeam->m_fn_iGetTeamIndex() : -1;
    if (iTeam >= 0 && iTeam < s_iMaxTeams)
    {
        m_aiTeamMasks[iTeam] |= iMask;
        // The team's count is raised before the comparison, so the maximum already includes this
        // rider.
        m_iLargestTeamCount = std::max(m_iLargestTeamCount, ++m_aiTeamCounts[iTeam]);
    }

    const float fCapacity = r->m_fn_fGetCurrentCapacity();
    m_fMinCapacity = std::min(m_fMinCapacity, fCapacity);
    m_fMaxCapacity = std::max(m_fMaxCapacity, fCapacity);
    const float fSprint = r->m_fn_roGetCharacs().m_fSprint;
    m_fMinSprint = std::min(m_fMinSprint, fSprint);
    m_fMaxSprint = std::max(m_fMaxSprint, fSprint);

    const int eAction = r->m_fn_eGetAction();
    const int eRole = r->m_fn_eGetRole();
    // Only an empty slot is filled, so the earliest rider added with this action keeps it.
    if (eAction >= 0 && eAction < eAI_Action_Count && !m_apoFirstByAction[eAction])
        m_apoFirstByAction[eAction] = r;
    if (eRole >= 0 && eRole < eAI_Role_Count)
    {
        if (!m_apoFirstByRole[eRole])
            m_apoFirstByRole[eRole] = r;
        ++m_aiRoleCounts[eRole];
    }

    // The previous attacker and sprinter are those added before this rider.
    r->m_fn_vSetProperty(ePropertyType_PreviousAttacker, m_poLastAttacker);
    r->m_fn_vSetProperty(ePropertyType_PreviousSprinter, m_poLastSprinter);
    // A running timer is enough, whatever the action. That is how a rider marked by
    // m_fn_vMarkAttacker still counts when the group is refilled.
    if (r->m_fn_fGetAttackTimer() > 0.0f || eAction == eAI_Action_Attack || eAction == eAI_Action_AttackCounter)
    {
        // This moves on only after the properties above are written; the other way round, an
        // attacker would be given himself as the previous attacker.
        m_poLastAttacker = r;
        if (iTeam >= 0 && iTeam < s_iMaxTeams)
            ++m_aiTeamAttackers[iTeam];
        ++m_iNumAttackers;
    }
    if (r->m_fn_fGetSprintTimer() > 0.0f || eAction == eAI_Action_Sprint || eAction == eAI_Action_SprintAndFollow)
    {
        ++m_iNumSprinters;
        m_poLastSprinter = r;
    }

    // Six ranks, every rider of every group each tick: written out rather than looped.
#pragma GCC unroll 6
    for (int i = 0; i < s_iNumRanks; ++i)
        m_aiBestRanks[i] = std::min(m_aiBestRanks[i], r->m_fn_iGetRatingRank(i));
    m_iGroupMask |= iMask;
}

// Takes the place of the first rider in the list without searching for the smallest, so it is the
// front of the group only if the riders were added in race order. An empty group is reported and
// yields 0.
int IRS2_CPeloton::m_fn_iGetFirstPosition() const
{
    if (!VZ_CHECK(m_iNumCyclists > 0, "no cyclists in group"))
        return 0;
    return m_apoRiders[0]->m_fn_iGetPlace();
}

// Raises the counters at once, so the mark shows before the next refill, and starts the timer that
// m_fn_vAddCyclist tests later. The counters rise on each call without a look at the rider's
// earlier state.
void IRS2_CPeloton::m_fn_vMarkAttacker(IRS2_CAbstractCyclist* _poCyclist)
{
    if (!VZ_CHECK(_poCyclist != nullptr, "no rider to mark as attacker"))
        return;
    _poCyclist->m_fn_vSetAttackTimer(PELOTON_ATTACK_MARK_TIME);
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const int iTeam = poTeam ? poTeam->m_fn_iGetTeamIndex() : -1;
    if (iTeam >= 0 && iTeam < s_iMaxTeams)
        ++m_aiTeamAttackers[iTeam];
    ++m_iNumAttackers;
}

// Sorts a copy, because m_apoRiders has to keep the order in which the riders were added.
void IRS2_CPeloton::m_fn_vBuildSprintOrder()
{
    std::copy(m_apoRiders, m_apoRiders + m_iNumCyclists, m_apoSprintOrder);
    // Clears the tail, where riders of an earlier, larger group could otherwise remain.
    std::fill(m_apoSprintOrder + m_iNumCyclists, m_apoSprintOrder + s_iMaxCyclists, nullptr);
    // Best sprinter first, with equals kept in list order: 70, 82, 70 becomes 82, the first 70,
    // the second 70.
    std::stable_sort(m_apoSprintOrder, m_apoSprintOrder + m_iNumCyclists, [](const auto* _poA, const auto* _poB) {
        return _poA->m_fn_roGetCharacs().m_fSprint > _poB->m_fn_roGetCharacs().m_fSprint;
    });
}

float IRS2_CPeloton::m_fn_fGetSprintEffortFactor(const IRS2_CAbstractCyclist* _poCyclist)
{
    // A negative value means not yet worked out. The result is kept for the later calls, so it
    // must be made negative again whenever the riders or their slopes change.
    if (m_fBunchFactor < 0.0f)
    {
        const float fMeanGradient = m_iNumCyclists > 0 ? m_fHalfSlopeSum / static_cast<float>(m_iNumCyclists) : 0.0f;
        m_fBunchFactor = Math_fnGetRatio(static_cast<float>(m_iNumCyclists), 10.0f, 30.0f) *
                         (1.0f - Math_fnGetRatio(fMeanGradient, 0.0f, 0.02f));
    }
    // The best sprinter has a gap of 0; with a best of 80, a rider of 65 has 15, inside the middle
    // band. The three weights add up to 1, and most of it lies beyond a gap of 20.
    const float fGap = m_fMaxSprint - _poCyclist->m_fn_roGetCharacs().m_fSprint;
    return m_fBunchFactor * (0.05f * Math_fnGetRatio(fGap, 0.0f, 5.0f) + 0.1f * Math_fnGetRatio(fGap, 5.0f, 20.0f) +
                             0.85f * Math_fnGetRatio(fGap, 20.0f, 40.0f));
}

// Needs the masks of the whole group, so it runs after the last rider is added. Masks 1, 2, 4
// leave 0, 1, 3 after the first pass and 6, 5, 3 after the second. Removing a team's bits from the
// full union would not do, as another team may share them.
void IRS2_CPeloton::m_fn_vSummariseTeams()
{
    // The union of all but one, from the unions before and after it.
    int iBefore = 0;
    for (int t = 0; t < s_iMaxTeams; ++t)
    {
        m_aiTeamSideValues[t] = iBefore;
        iBefore |= m_aiTeamMasks[t];
    }
    int iAfter = 0;
    for (int t = s_iMaxTeams - 1; t >= 0; --t)
    {
        m_aiTeamSideValues[t] |= iAfter;
        iAfter |= m_aiTeamMasks[t];
    }
}
