// The team time trial: construction (start order, the teams lined up at the start), the team
// starter, the groups' pace and relay turns, and the racing tick.
#include "race/server/kinds/TeamTimeTrialRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/field/Peloton.h"
#include "race/server/kinds/TimeTrialRace.h"

#include <algorithm>

namespace {

// Runs a race in which whole teams leave at intervals and ride in relays. Construction orders the
// teams, lines them up behind the start and leaves the race waiting, or resolves the stage at once
// when it is simulation-only. A racing tick releases the next team when it is due, forms groups,
// sets their pace and turn lengths as roles, then turns roles into actions and actions into power
// or follow wishes. Later steps read the roles, groups and actions that earlier ones wrote, so the
// order of the tick matters. The parts that do not depend on relays come from IRS2_CTimeTrialRace.
constexpr float START_POWER = 50.0f;
// The physiology's state of a rider with green energy left to take turns.
constexpr int PHYSIO_STATE_GREEN_AVAILABLE = 4;
// Relay durations: the longest and shortest turn, the freshness spread that switches the
// turns from speed to freshness, and the speed gap that shortens them.
constexpr float LONGEST_TURN = 40.0f;
constexpr float SHORTEST_TURN = 2.0f;
constexpr float FRESHNESS_SPREAD = 15.0f;
constexpr float SPEED_GAP = 1.0f;
// The group's pace is its fifth-freshest rider's.
constexpr int PACE_RIDER = 4;

float fnRatio(float _fValue, float _fMin, float _fMax)
{
    return Math_fnGetRatio(_fValue, _fMin, _fMax);
}

// A rider without a physiology counts as having no green energy, so he sorts last by freshness.
float fnGreen(const IRS2_CAbstractCyclist* _poCyclist)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    return poPhysio ? poPhysio->m_fn_fGetGreenEnergyPercent() : 0.0f;
}

// Covers both roles a rider holds before his team's start. Giving such a rider the racing role
// would send him off before m_fn_vTeamStarter releases his team.
bool fnIsWaiting(const IRS2_CAbstractCyclist* _poCyclist)
{
    const int eRole = _poCyclist->m_fn_eGetRole();
    return eRole == eAI_Role_RaceNotStarted || eRole == eAI_Role_WaitingForStartRace;
}

} // namespace

// Called while the base class is being built, before the members of the race exist. Only their
// addresses may be taken here; reading or calling any of them would touch an object not yet
// constructed.
IRS2_SRaceParts IRS2_CTeamTimeTrialRace::s_fn_oParts(IRS2_CTeamTimeTrialRace* _poRace)
{
    IRS2_SRaceParts oParts;
    oParts.m_iRaceKind = IRS2_eRaceKind_TeamTimeTrial;
    oParts.m_poCyclistManager = &_poRace->m_oCyclistManager;
    oParts.m_poTeamManager = &_poRace->m_oTeamManager;
    oParts.m_poMotorbikeManager = &_poRace->m_oBikeManager;
    oParts.m_poCarManager = &_poRace->m_oCarManager;
    return oParts;
}

IRS2_CTeamTimeTrialRace::IRS2_CTeamTimeTrialRace(const IRS2_SRaceArguments& _roArguments)
    : IRS2_CAbstractRace(_roArguments, s_fn_oParts(this)),
      m_oCyclistManager(this),
      m_oBikeManager(this, &m_oCyclistManager),
      m_oCarManager(this, &m_oCyclistManager)
{
    // Needed on both paths: the simulation-only path below returns right after resolving, without
    // packets, start list, placing or vehicles.
    m_fn_vInitCyclistsAndTeams();
    if (m_fn_iIsSimulationOnly())
    {
        m_fn_vResolveWithoutView();
        return;
    }
    m_fn_vBuildPackets();
    // Must come before m_fn_vPlaceTeams, which reads the head of the start list to choose the team
    // that waits at the line.
    m_fn_vComputeStartOrder();
    m_fn_vPlaceTeams();
    m_oBikeManager.m_fn_vInit();
    m_oCarManager.m_fn_vInit();
    m_oIncidentGenerator.m_fn_vInit(this);
    // The race still waits: this frame only arms the first start.
    m_fn_vOnFrame(1.0f);
    Log_fnPrintf("[server] team TT server created!\n");
}

IRS2_CTeamTimeTrialRace::~IRS2_CTeamTimeTrialRace()
{
    Log_fnPrintf("[server] destroy team TT server!\n");
    // The teams refer to riders, so they are cleared while the cyclist manager still holds them.
    m_oTeamManager.m_fn_vClear();
    m_oCyclistManager.m_fn_vInit();
    Log_fnPrintf("\tok!\n");
}

// Bounded by the number of teams listed, not by the array: unused entries are 0 and would pass for
// team 0.
int IRS2_CTeamTimeTrialRace::m_fn_iGetStartingTeam(int _iIndex) const
{
    return 0 <= _iIndex && _iIndex < m_iNumStartingTeams ? m_aiStartList[_iIndex] : -1;
}

// A course of exactly s_fShortCourse is still short, and so is the length of 0 reported without a
// spline.
float IRS2_CTeamTimeTrialRace::s_fn_fGetStartInterval(float _fCourseLength)
{
    return _fCourseLength <= IRS2_CTimeTrialRace::s_fShortCourse ? s_fShortInterval : s_fLongInterval;
}

// --- Construction -----------------------------------------------------------------------------------

bool IRS2_CTeamTimeTrialRace::m_fn_bAddStartingTeam(int _iTeam)
{
    // Takes a team in valid-team order. An index out of range, a full list or a team already
    // listed is refused without harm, which lets m_fn_vComputeStartOrder offer the same team
    // twice.
    if (_iTeam < 0 || _iTeam >= m_oTeamManager.m_fn_iGetNumValidTeam() || m_iNumStartingTeams >= IRS2_CTeamManager::s_iMaxTeams)
        return false;
    for (int k = 0; k < m_iNumStartingTeams; ++k)
        if (m_aiStartList[k] == _iTeam)
            return false;
    m_aiStartList[m_iNumStartingTeams++] = _iTeam;
    return true;
}

// Fills the list in two passes: classified teams from last to first, then the teams still absent
// in team order. With four teams and a classification of 2, 0, 3 from the leader down, the start
// order is 3, 0, 2, 1.
void IRS2_CTeamTimeTrialRace::m_fn_vComputeStartOrder()
{
    m_iNumStartingTeams = 0;
    const IRS2_CClassificationTable& roTable = m_fn_roGetClassificationTable();
    const int n = roTable.m_fn_iGetNumEntries(IRS2_eClassificationKind_Team);
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (n >= 1 && poDatabase)
    {
        // The classification from its last team to its leader: only teams of this race count,
        // each once.
        DBS_CAccessor* poSlot = poDatabase->Join(DYN_team_prerace_i_team);
        for (int k = 0; k < n; ++k)
        {
            const int iKey = roTable.m_fn_iGetCyclistID(IRS2_eClassificationKind_Team, n - 1 - k);
            // A classified team that is not in the pre-race table gets -1 and is skipped by the
            // range test below.
            const int iSlot = poSlot->IsKey(iKey) ? poSlot->iGet(EROW_Key, iKey) : -1;
            if (iSlot < 0 || iSlot >= IRS2_CTeamManager::s_iMaxTeams)
                continue;
            const IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetTeam(iSlot);
            // The slot found above and the index listed here are different numberings: the start
            // list holds valid-team indices, which m_fn_vTeamStarter passes to
            // m_fn_poGetValidTeam. Teams without riders are left out.
            if (poTeam->m_fn_iGetNumCyclists() > 0)
                m_fn_bAddStartingTeam(poTeam->m_fn_iGetTeamIndex());
        }
    }
    // Teams the classification does not hold (every team without one) in the team order.
    for (int t = 0; t < m_oTeamManager.m_fn_iGetNumValidTeam(); ++t)
        m_fn_bAddStartingTeam(t);
}

// Puts the riders of a team in single file in member order and marks them all as relay riders
// until s_fn_vPaceGroup judges them by their physiology.
void IRS2_CTeamTimeTrialRace::m_fn_vPlaceTeams()
{
    const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    for (int t = 0; t < m_oTeamManager.m_fn_iGetNumValidTeam(); ++t)
    {
        const IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(t);
        const bool bFirst = m_iNumStartingTeams > 0 && m_aiStartList[0] == t;
        // Every team lines up on the same spots; the positions may lie before the spline's
        // start, the packets clamp what they write.
        for (int j = 0; j < poTeam->m_fn_iGetNumCyclists(); ++j)
        {
            IRS2_CAbstractCyclist* poCyclist = poTeam->m_fn_poGetMember(j);
            // Member 0 stands 2.5 units behind the start, member 1 stands 5 and member 2 stands
            // 7.5. The first team gets the waiting role at once, the others the not-started role.
            IRS2_CTimeTrialRace::s_fn_vPlaceAtStart(poCyclist, fStart - s_fStartSpacing - s_fStartSpacing * static_cast<float>(j),
                                                    bFirst);
            poCyclist->m_fn_vSetProperty(ePropertyType_TeamTTRelayer, 1);
        }
    }
}

// --- Pace and relays --------------------------------------------------------------------------------

void IRS2_CTeamTimeTrialRace::s_fn_vPaceGroup(IRS2_CPeloton& _roGroup)
{
    // A group holds one team's riders, but the shared group of finished riders may hold more.
    const int n = std::min(_roGroup.m_fn_iGetNumCyclists(), IRS2_CPeloton::s_iMaxCyclists);
    // A group led by a player's rider is left wholly alone, including its computer riders and
    // their relayer marks. The test for an empty group must come first, as the head is read after
    // it.
    if (n <= 0 || _roGroup.m_fn_poGetHead()->m_fn_bIsControllable())
        return;
    // The local arrays have room for s_iMaxCyclists riders, which is why the group size is capped
    // above.
    IRS2_CAbstractCyclist* apoMembers[IRS2_CPeloton::s_iMaxCyclists];
    float afSpeeds[IRS2_CPeloton::s_iMaxCyclists];
    float fMaxSpeed = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = _roGroup.m_fn_poGetCyclist(i);
        apoMembers[i] = poCyclist;
        AbstractCyclistPhysio* poPhysio = poCyclist->m_fn_poGetPhysio();
        const bool bRelayer = poPhysio && poPhysio->m_fn_bGetState(PHYSIO_STATE_GREEN_AVAILABLE);
        poCyclist->m_fn_vSetProperty(ePropertyType_TeamTTRelayer, bRelayer ? 1 : 0);
        // A rider who no longer takes turns counts as the slowest: his turns, if any, are the
        // shortest.
        afSpeeds[i] = bRelayer ? poCyclist->m_fn_fGetSpeedForPowerHere(IRS2_CAbstractCyclist_MAX_POWER) : 0.0f;
        // Only riders who take turns set the reference speed, so a tired but quick rider does not
        // shorten the turns of the others.
        if (bRelayer)
            fMaxSpeed = std::max(fMaxSpeed, afSpeeds[i]);
    }

    IRS2_CAbstractCyclist* apoFreshest[IRS2_CPeloton::s_iMaxCyclists];
    std::copy(apoMembers, apoMembers + n, apoFreshest);
    // Sorts a copy, because apoMembers must keep matching afSpeeds by index. The stable sort keeps
    // equally fresh riders in group order, so the pace rider does not change arbitrarily between
    // ticks.
    std::stable_sort(apoFreshest, apoFreshest + n,
                     [](const IRS2_CAbstractCyclist* _poA, const IRS2_CAbstractCyclist* _poB) { return fnGreen(_poA) > fnGreen(_poB); });

    float fPower = IRS2_CAbstractCyclist_MAX_POWER;
    // Indexing the fifth rider needs at least five, which the size test ensures. In a group of
    // exactly five the pace is that of the least fresh rider; with eight, the three most tired do
    // not hold it back.
    if (n > s_iFullPowerGroupSize)
        fPower = IRS2_fnGetPacingPower(apoFreshest[PACE_RIDER]);
    VZ_ASSERT(IRS2_fnIsPacingPower(fPower), "power de merde");

    const float fHigh = fnGreen(apoFreshest[0]);
    const float fLow = fnGreen(apoFreshest[std::min(n - 1, PACE_RIDER)]);
    // The freshness scale starts at the fifth-freshest rider but never reaches more than
    // FRESHNESS_SPREAD below the freshest. With 80 and 70 it runs from 70 to 80; with 80 and 50 it
    // runs from 65 to 80.
    const float fFloor = std::max(fLow, fHigh - FRESHNESS_SPREAD);
    // Weight of freshness against speed: 0 when the leading riders are equally fresh, 1 from a
    // spread of 15 on.
    const float s = fnRatio(fHigh - fLow, 0.0f, FRESHNESS_SPREAD);
    for (int i = 0; i < n; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = apoMembers[i];
        // Player's riders still counted in the speeds and freshness above, but their role is not
        // touched. Riders waiting for their start keep their waiting role.
        if (poCyclist->m_fn_bIsControllable() || fnIsWaiting(poCyclist))
            continue;
        // By speed while the team is evenly fresh, by freshness when it is not.
        const float A = LONGEST_TURN - (LONGEST_TURN - SHORTEST_TURN) * fnRatio(fMaxSpeed - afSpeeds[i], 0.0f, SPEED_GAP);
        // For example, a rider half a unit slower than the fastest has A = 40 - 38 * 0.5 = 21. If
        // he is also the freshest, B is 40, and with green energy from 80 down to 70 the weight is
        // 10 / 15, giving a turn of about 33.7.
        const float B = SHORTEST_TURN + (LONGEST_TURN - SHORTEST_TURN) * fnRatio(fnGreen(poCyclist), fFloor, fHigh);
        poCyclist->m_fn_bSetRole(eAI_Role_TeamTimeTrial, nullptr, fPower, A + (B - A) * s, 1.0f);
    }
}

// --- Update -----------------------------------------------------------------------------------------

float IRS2_CTeamTimeTrialRace::m_fn_fGetRaceProgress()
{
    return IRS2_CTimeTrialRace::s_fn_fGetProgress(*this, m_oCyclistManager);
}

// A step of zero changes nothing, not even the clock. Otherwise the clock advances in whatever
// mode the race is, so it also runs while the race waits.
void IRS2_CTeamTimeTrialRace::m_fn_vUpdate(float _fDt)
{
    if (_fDt == 0.0f)
        return;
    const float fScaledDt = _fDt * m_fn_fGetTimeScale();
    m_fRaceClock += fScaledDt;
    switch (m_fn_eGetRunningMode())
    {
    // Rearmed on each waiting frame, so the first countdown is measured from the moment the race
    // starts running, however long it waited.
    case InRaceServer_C_eRunningMode_Waiting:
        m_iNextTeam = 0;
        m_fStartCountdown = s_fFirstStartCountdown;
        return;
    case InRaceServer_C_eRunningMode_Stopping:
        IRS2_CTimeTrialRace::s_fn_vRunStopping(*this, &m_fStoppingCountdown, fScaledDt);
        return;
    case InRaceServer_C_eRunningMode_Running:
        m_fn_vRacingTick(fScaledDt);
        return;
    default:
        return;
    }
}

// Handles one team at a time: it counts down, holds the team at the start for the last seconds,
// then releases it and arms the next interval. The tick that brings the countdown to zero does not
// release; the following one does.
void IRS2_CTeamTimeTrialRace::m_fn_vTeamStarter(float _fScaledDt)
{
    if (m_iNextTeam >= m_iNumStartingTeams)
        return;
    IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(m_aiStartList[m_iNextTeam]);
    if (!poTeam)
        return;
    if (m_fStartCountdown > 0.0f)
    {
        // A team waits at the start only for its last seconds.
        if (m_fStartCountdown < s_fWaitingTime)
            for (int j = 0; j < poTeam->m_fn_iGetNumCyclists(); ++j)
            {
                IRS2_CAbstractCyclist* poCyclist = poTeam->m_fn_poGetMember(j);
                // Overwritten on each waiting tick, so the start time that stays is the clock of
                // the last tick before the release, the same for the whole team.
                poCyclist->m_fn_vSetStartTime(m_fRaceClock);
                poCyclist->m_fn_bSetRole(eAI_Role_WaitingForStartRace, nullptr, IRS2_CAbstractCyclist_STOP_POWER,
                                         IRS2_CYCLIST_FOREVER, 1.0f);
            }
        m_fStartCountdown -= _fScaledDt;
        return;
    }
    m_fn_bQueueTeamStartEvent(poTeam);
    // START_POWER is only a first effort: later in the same tick s_fn_vPaceGroup sets a paced one
    // for the computer riders of groups it handles.
    for (int j = 0; j < poTeam->m_fn_iGetNumCyclists(); ++j)
        poTeam->m_fn_poGetMember(j)->m_fn_bSetRole(eAI_Role_TeamTimeTrial, nullptr, START_POWER, IRS2_CYCLIST_FOREVER, 1.0f);
    ++m_iNextTeam;
    // Assigned rather than added, so whatever the last step overshot below zero is not carried
    // into the next interval.
    m_fStartCountdown = s_fn_fGetStartInterval(IRS2_CTimeTrialRace::s_fn_fGetCourseLength());
}

// Positions are sorted and groups formed before neighbours, drafting and pace, which all depend on
// them. Roles must be final before they become actions, and actions before steering; s_fn_vEndTick
// then updates the riders.
void IRS2_CTeamTimeTrialRace::m_fn_vRacingTick(float _fScaledDt)
{
    m_fn_vTeamStarter(_fScaledDt);
    m_fn_poGetActorTable()->m_fn_vClearRelativePositionCache();
    IRS2_CTimeTrialRace::s_fn_vSortAndRecordHead(m_oCyclistManager, m_fRaceClock);
    m_oCyclistManager.m_fn_iFormGroups(_fScaledDt);
    // The null generator stands for both the falls and the flat tyres.
    m_oIncidentGenerator.m_fn_vUpdate(_fScaledDt);
    m_oIncidentGenerator.m_fn_vUpdate(_fScaledDt);
    m_oCyclistManager.m_fn_vFindNeighboursInGroups(&m_fn_roGetLeftEdge(), &m_fn_roGetRightEdge());
    IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(_fScaledDt);
    // Runs after m_fn_vTeamStarter, so a team released in this tick no longer counts as waiting
    // and is paced at once.
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
        s_fn_vPaceGroup(*m_oCyclistManager.m_fn_poGetGroup(g));
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        if (poCyclist->m_fn_bIsControllable())
            poCyclist->m_fn_roGetOrderControllers().m_fn_vUpdate(poCyclist, _fScaledDt);
    }
    // Must follow the pacing, which asks for the racing role for computer riders past the finish
    // as well; the other order would put them back to racing.
    IRS2_CTimeTrialRace::s_fn_vApplyEndOfRaceRoles(m_oCyclistManager);
    m_fn_vRolesToActions(_fScaledDt);
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
        m_fn_bSteer(m_oCyclistManager.m_fn_poGetManagedCyclist(i));
    IRS2_CTimeTrialRace::s_fn_vEndTick(*this, m_oCyclistManager, m_oBikeManager, m_oCarManager, &m_fStoppingCountdown, _fScaledDt);
}

// Riders in relays get their action from their group, so the second loop passes over them and
// copies power and duration from the role for the rest.
void IRS2_CTeamTimeTrialRace::m_fn_vRolesToActions(float _fScaledDt)
{
    // The relay riders' actions come from their group's rotation.
    for (int g = 0; g < m_oCyclistManager.m_fn_iGetNumGroups(); ++g)
        m_oCyclistManager.m_fn_poGetGroup(g)->m_fn_vUpdateRoles(eAI_Role_TeamTimeTrial, _fScaledDt);
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        const int eRole = poCyclist->m_fn_eGetRole();
        if (eRole == eAI_Role_TeamTimeTrial)
            continue;
        // The shared table knows the individual time-trial role, but m_fn_bSteer here has no
        // handling for its action, so the role is reported as uncoded and the rider keeps his
        // former action.
        const int eAction = eRole == eAI_Role_TimeTrial ? -1 : IRS2_CTimeTrialRace::s_fn_iGetActionForRole(eRole);
        if (!VZ_CHECK(eAction >= 0, Basic_fnFormat("uncoded role case %d", eRole)))
            continue;
        poCyclist->m_fn_vSetAction(eAction, poCyclist->m_fn_poGetRoleTarget(), poCyclist->m_fn_fGetEffortPower(), 0.0f, 0.0f,
                                   0.0f, 0.0f, poCyclist->m_fn_fGetEffortDuration(), _fScaledDt);
    }
}

// Turns the action into a wish for the physics. The same action value serves as the power of a
// rider alone or as the first argument of a follow call; following in the line passes four action
// parameters, leaving it passes two.
bool IRS2_CTeamTimeTrialRace::m_fn_bSteer(IRS2_CAbstractCyclist* _poCyclist)
{
    const float fValue = _poCyclist->m_fn_fGetActionValue();
    IRS2_CAbstractCyclist* poTarget = _poCyclist->m_fn_poGetActionTarget();
    switch (_poCyclist->m_fn_eGetAction())
    {
    case eAI_Action_RelayAscend:
    case eAI_Action_RelayDescend:
    case eAI_Action_RelayFollow:
        // A relay rider without anyone to follow rides his pace alone.
        if (!poTarget)
            _poCyclist->m_fn_vSetWishPower(fValue);
        else
            _poCyclist->m_fn_vSetFollowTarget(fValue, poTarget, _poCyclist->m_fn_fGetActionParam(0), _poCyclist->m_fn_fGetActionParam(1),
                                              _poCyclist->m_fn_fGetActionParam(2), _poCyclist->m_fn_fGetActionParam(3));
        return true;
    case eAI_Action_RelayExit:
        if (!poTarget)
            _poCyclist->m_fn_vSetWishPower(fValue);
        else
            _poCyclist->m_fn_vSetFollowWish(fValue, poTarget, _poCyclist->m_fn_fGetActionParam(0), _poCyclist->m_fn_fGetActionParam(1));
        return true;
    case eAI_Action_RelayTake:
        _poCyclist->m_fn_vSetWishPower(fValue);
        return true;
    case eAI_Action_TimeTrial:
        VZ_ASSERT(false, "uncoded action case 21");
        return false;
    default:
        return IRS2_CTimeTrialRace::s_fn_bSteerFreeRide(_poCyclist);
    }
}
