// The individual time trial: construction (start order, the bodies' tuning by the course, the
// riders' pacing), the starter and the racing tick.
#include "race/server/kinds/TimeTrialRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/basic/Options.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/server/cyclist/CyclistTimeTrialPhysio.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs a race in which riders start one by one, and supplies the static steps that the team time
// trial shares. Construction sets the start order, tunes the physiology to the course, places the
// riders and draws their pacing coefficients, then leaves the race waiting; a simulation-only race
// is resolved at once instead. A racing tick releases the next rider when due, gives efforts as
// roles, maps roles to actions and actions to wished power, then updates riders, vehicles and
// weather. Once no rider is active, a countdown leads through Stopping to Stopped.
constexpr int STAGE_RELIEF_FLAT = 1;
constexpr int STAGE_RELIEF_HILLY = 2;
constexpr int FIRST_STAGE_NUMBER = 1;
constexpr int MAX_TEAM_WAVES = 20;
// Riders end their race this far past the line, plus a little per rider still racing.
constexpr float END_OF_RACE_MARGIN = 20.0f;
constexpr float END_OF_RACE_PER_ACTIVE = 0.6f;
constexpr float START_LINE = 0.5f;
constexpr float START_POWER = 50.0f;

// The bodies' tuning of one relief, from the length of the course in hundreds of units.
struct STimeTrialTuning
{
    int m_iRelief; // 0 for every relief not listed before it
    // Course lengths over which the threshold falls from 75 to 50.
    float m_afThresholdRange[2];
    // Lengths in falling order that separate the bands; m_fn_vComputeTuning depends on that order
    // when it blends neighbours.
    float m_afBounds[7];
    // One duration for each bound, used with the reference effort of the same index.
    float m_afDurations[7];
    // Course lengths over which the end-of-race range below moves from its base to its full value.
    float m_afFatigueRange[2];
    // A base and the amount added at full weight, not a minimum and a maximum; m_afHigh is laid
    // out the same way.
    float m_afLow[2];
    float m_afHigh[2];
};

// The entry for relief 0 must stay at index 2, since m_fn_vComputeTuning starts from it when no
// other entry matches.
const STimeTrialTuning s_aoTunings[] = {
    {STAGE_RELIEF_FLAT, {4.0f, 69.0f}, {69, 45, 27, 15, 9, 6, 4}, {81, 52, 31, 17, 10, 6.5f, 4.3f}, {6, 60}, {45, 30}, {50, 50}},
    {STAGE_RELIEF_HILLY, {2.0f, 57.0f}, {57, 37, 22, 12, 7, 4, 2}, {81.2f, 51.6f, 30, 16.3f, 9.3f, 5.3f, 2.6f}, {4, 40}, {45, 30}, {50, 50}},
    {0, {2.0f, 45.0f}, {45, 29, 17, 9, 5, 3, 2}, {122, 75.6f, 42.5f, 21.6f, 11.5f, 6.6f, 4.4f}, {3, 15}, {60, 25}, {75, 25}},
};

// The reference efforts of the seven bands (the last two alike).
const float s_afReferenceEfforts[7] = {80.0f, 83.3f, 86.7f, 90.0f, 93.3f, 96.7f, 96.7f};

// The action of each role a time-trial rider can hold; -1 where none is coded.
struct SRoleAction
{
    int m_eRole;
    int m_eAction;
};
// A role missing here gets no action and its rider keeps the former one. A new role needs an
// entry, and its action a case in the steering.
const SRoleAction s_aoRoleActions[] = {
    {eAI_Role_TimeTrial, eAI_Action_TimeTrial},
    {eAI_Role_EndOfRace, eAI_Action_EndOfRace},
    {eAI_Role_EndingRace, eAI_Action_EndingRace},
    {eAI_Role_RaceNotStarted, eAI_Action_RaceNotStarted},
    {eAI_Role_WaitingForStartRace, eAI_Action_WaitingForStartRace},
    {eAI_Role_Stopping, eAI_Action_Stopping},
    {eAI_Role_WFB, eAI_Action_WFB},
    {eAI_Role_TBB, eAI_Action_TBB},
    {eAI_Role_FRWFB, eAI_Action_FRWFB},
    {eAI_Role_FLWFB, eAI_Action_FLWFB},
    {eAI_Role_FlatTire, eAI_Action_FlatTire},
    {eAI_Role_FallRGood, eAI_Action_FallRGood},
    {eAI_Role_FallLGood, eAI_Action_FallLGood},
    {eAI_Role_FallRBad, eAI_Action_FallRBad},
    {eAI_Role_FallLBad, eAI_Action_FallLBad},
    {eAI_Role_FallRGoodUp, eAI_Action_FallRGoodUp},
    {eAI_Role_FallLGoodUp, eAI_Action_FallLGoodUp},
};

float fnRatio(float _fValue, float _fMin, float _fMax)
{
    return Math_fnGetRatio(_fValue, _fMin, _fMax);
}

float fnRandom(IRS2_CAbstractRace& _roRace)
{
    return _roRace.m_fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
}

} // namespace

// Evaluated before the members are constructed, so it may take their addresses but not use them.
IRS2_SRaceParts IRS2_CTimeTrialRace::s_fn_oParts(IRS2_CTimeTrialRace* _poRace)
{
    IRS2_SRaceParts oParts;
    oParts.m_iRaceKind = IRS2_eRaceKind_TimeTrial;
    oParts.m_poCyclistManager = &_poRace->m_oCyclistManager;
    oParts.m_poTeamManager = &_poRace->m_oTeamManager;
    oParts.m_poMotorbikeManager = &_poRace->m_oBikeManager;
    oParts.m_poCarManager = &_poRace->m_oCarManager;
    return oParts;
}

IRS2_CTimeTrialRace::IRS2_CTimeTrialRace(const IRS2_SRaceArguments& _roArguments)
    : IRS2_CAbstractRace(_roArguments, s_fn_oParts(this)),
      m_oCyclistManager(this),
      m_oBikeManager(this, &m_oCyclistManager),
      m_oCarManager(this, &m_oCyclistManager)
{
    // Comes before the simulation-only branch because both ways of running the race need the
    // riders and teams.
    m_fn_vInitCyclistsAndTeams();
    if (m_fn_iIsSimulationOnly())
    {
        m_fn_vResolveWithoutView();
        return;
    }

    m_fn_vDrawContendersForm();
    m_fn_vBuildPackets();
    // The placing below looks at the head of this list to decide which rider waits at the line and
    // which have not started.
    m_fn_vComputeStartOrder();
    m_fn_vComputeTuning();
    const float fStart = IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        s_fn_vPlaceAtStart(poCyclist, fStart, m_iNumStarters > 0 && m_aiStartList[0] == poCyclist->m_fn_iGetRaceIndex());
    }
    // Draws from the race's random generator, so moving it relative to other draws changes the
    // numbers those receive.
    m_fn_vComputePacingCoefficients();

    m_oBikeManager.m_fn_vInit();
    m_oCarManager.m_fn_vInit();
    m_oIncidentGenerator.m_fn_vInit(this);
    // The race still waits: this frame only arms the first start.
    m_fn_vOnFrame(1.0f);
    Log_fnPrintf("[server] time trial server created!\n");
}

IRS2_CTimeTrialRace::~IRS2_CTimeTrialRace()
{
    Log_fnPrintf("[server] destroy time trial server!\n");
    // Teams are cleared first, while the riders they refer to are still in the cyclist manager.
    m_oTeamManager.m_fn_vClear();
    m_oCyclistManager.m_fn_vInit();
    Log_fnPrintf("\tok!\n");
}

// Entries beyond the number of starters are not part of the list, hence the -1 instead of a stale
// index.
int IRS2_CTimeTrialRace::m_fn_iGetStarter(int _iIndex) const
{
    return 0 <= _iIndex && _iIndex < m_iNumStarters ? m_aiStartList[_iIndex] : -1;
}

// --- Construction -----------------------------------------------------------------------------------

bool IRS2_CTimeTrialRace::m_fn_bAddStarter(int _iRaceIndex)
{
    // Guards only against a full list. Duplicates are not looked for, so m_fn_vComputeStartOrder
    // has to offer each rider once.
    if (m_iNumStarters >= IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS)
        return false;
    m_aiStartList[m_iNumStarters++] = _iRaceIndex;
    return true;
}

// Chooses between two orders: reversed general classification, or waves by team. The stage number
// falls back to the first stage when the database or the stage's row is absent, which selects the
// waves.
void IRS2_CTimeTrialRace::m_fn_vComputeStartOrder()
{
    m_iNumStarters = 0;
    const int c = m_oCyclistManager.m_fn_iGetNumCyclists();
    const IRS2_CClassificationTable& roTable = m_fn_roGetClassificationTable();
    const int n = roTable.m_fn_iGetNumEntries(IRS2_eClassificationKind_Time);
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    const int iStageNumber = poDatabase && poDatabase->Join(STA_stage_gene_i_stage_number)->IsKey(m_fn_iGetStageID())
                                 ? poDatabase->Join(STA_stage_gene_i_stage_number)->iGet(EROW_Key, m_fn_iGetStageID())
                                 : FIRST_STAGE_NUMBER;

    // The classification is used only after the first stage and when it has at least as many
    // entries as the race has riders.
    if (n >= c && iStageNumber != FIRST_STAGE_NUMBER && poDatabase)
    {
        // The classification is read from its last rider to its leader; only riders of this
        // race count, each once.
        bool abListed[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS] = {};
        int aiOrder[IRS2_CAbstractCyclistManager::MAX_MANAGED_CYCLISTS];
        int iNumOrdered = 0;
        DBS_CAccessor* poIndex = poDatabase->Join(DYN_cyclist_prerace_i_cyclist);
        // Stops early once all riders of the race are found. With riders 0 to 3 and a
        // classification of 2, an outsider, 0, 3, this collects 3, 0, 2; rider 1 is unlisted and
        // starts ahead of them, giving 1, 3, 0, 2.
        for (int k = 0; k < n && iNumOrdered < c; ++k)
        {
            const int iID = roTable.m_fn_iGetCyclistID(IRS2_eClassificationKind_Time, n - 1 - k);
            const int iIndex = poIndex->IsKey(iID) ? poIndex->iGet(EROW_Key, iID) : -1;
            // The range test also protects abListed, which is indexed by the value read from the
            // database.
            if (iIndex < 0 || iIndex >= c || abListed[iIndex])
                continue;
            abListed[iIndex] = true;
            aiOrder[iNumOrdered++] = iIndex;
        }
        // Riders the classification does not hold start first, before its last rider.
        for (int i = 0; i < c; ++i)
            if (!abListed[i])
                m_fn_bAddStarter(i);
        for (int k = 0; k < iNumOrdered; ++k)
            m_fn_bAddStarter(aiOrder[k]);
        return;
    }

    // Waves: each team's last rider in the first wave, its first rider in the last.
    for (int r = MAX_TEAM_WAVES - 1; r >= 0; --r)
        for (int t = 0; t < m_oTeamManager.m_fn_iGetNumValidTeam(); ++t)
        {
            const IRS2_CTeam* poTeam = m_oTeamManager.m_fn_poGetValidTeam(t);
            // Smaller teams sit out the early waves. With teams of three and two riders, the first
            // wave holds one rider, the other two waves two each.
            if (poTeam->m_fn_iGetNumCyclists() <= r)
                continue;
            const int iIndex = poTeam->m_fn_poGetMember(r)->m_fn_iGetRaceIndex();
            VZ_ASSERT(iIndex < m_oCyclistManager.m_fn_iGetNumCyclists(), "Error in computation of starting cyclists.");
            m_fn_bAddStarter(iIndex);
        }
    // Riders beyond the twentieth of a team, or without a valid team, would not be listed; the
    // count reveals it.
    VZ_ASSERT(m_iNumStarters == m_oCyclistManager.m_fn_iGetNumCyclists(), "Error in computation of starting cyclists.");
}

// Derives one tuning for the whole field from the length and relief of the course and hands it to
// the physiology through static setters, so it is not specific to a rider.
void IRS2_CTimeTrialRace::m_fn_vComputeTuning()
{
    // The table's lengths are in hundreds of units: a course of 3300 units gives D = 33.
    const float D = s_fn_fGetCourseLength() / 100.0f;
    VZ_ASSERT(D > 0.0f, "bad TimeTrial distance");
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    const int iRelief = poDatabase && poDatabase->Join(STA_stage_fkIDrelief)->IsKey(m_fn_iGetStageID())
                            ? poDatabase->Join(STA_stage_fkIDrelief)->iGet(EROW_Key, m_fn_iGetStageID())
                            : 0;
    const STimeTrialTuning* poTuning = &s_aoTunings[2];
    for (const STimeTrialTuning& roTuning : s_aoTunings)
        if (roTuning.m_iRelief == iRelief)
        {
            poTuning = &roTuning;
            break;
        }

    // Falls from 75 on short courses to 50 on long ones. On the flat, D = 36.5 is halfway from 4
    // to 69 and gives 62.5. It has to stay below 80, the smallest reference effort, or the divisor
    // below would reach zero or turn negative.
    const float T = 75.0f - 25.0f * fnRatio(D, poTuning->m_afThresholdRange[0], poTuning->m_afThresholdRange[1]);
    float X[7];
    for (int i = 0; i < 7; ++i)
        X[i] = 530.0f / (6.0f * (s_afReferenceEfforts[i] - T) * poTuning->m_afDurations[i]);
    const float* B = poTuning->m_afBounds;
    float R = 0.0f;
    // From the longest bound up and from the shortest down there is no neighbour to blend with, so
    // the end value applies.
    if (D >= B[0])
        R = X[0];
    else if (D <= B[6])
        R = X[6];
    else
    {
        // Blends linearly between the values of the two bounds around D. On the flat, D = 36 lies
        // halfway between 45 and 27: the first term gives X[1], the step for i = 1 adds half of
        // X[2] - X[1], and the remaining steps add nothing.
        R = X[1] + (X[0] - X[1]) * fnRatio(D, B[1], B[0]);
        for (int i = 1; i <= 5; ++i)
            R += (X[i + 1] - X[i]) * (1.0f - fnRatio(D, B[i + 1], B[i]));
    }
    // On the flat, D = 33 is halfway from 6 to 60, so r is 0.5 and the end-of-race range becomes
    // 45 + 15 = 60 to 50 + 25 = 75.
    const float r = fnRatio(D, poTuning->m_afFatigueRange[0], poTuning->m_afFatigueRange[1]);
    CyclistTimeTrialPhysio::s_fn_vSetReserveTuning(T, R * 0.25f);
    CyclistTimeTrialPhysio::s_fn_vSetEndOfRaceRange(poTuning->m_afLow[0] + poTuning->m_afLow[1] * r,
                                                    poTuning->m_afHigh[0] + poTuning->m_afHigh[1] * r);
}

// Sets a coefficient for riders of player teams in any race, and for other riders only under tour
// rules and only when they have little to gain. The rest keep the coefficient they had.
void IRS2_CTimeTrialRace::m_fn_vComputePacingCoefficients()
{
    const int c = m_oCyclistManager.m_fn_iGetNumCyclists();
    // Starts at the lowest float so that the first rider's value replaces it.
    float fBest = -3.4028235e38f;
    for (int i = 0; i < c; ++i)
        fBest = std::max(fBest, m_oCyclistManager.m_fn_poGetManagedCyclist(i)->m_fn_roGetCharacs().m_fTimeTrial);
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    const float fLeaderTime = m_fn_roGetClassificationTable().m_fn_fGetValue(IRS2_eClassificationKind_Time, 0);
    for (int i = 0; i < c; ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        const IRS2_CTeam* poTeam = poCyclist->m_fn_poGetTeam();
        // A rider without a team looks up key 0, and the key test keeps a missing row from being
        // read.
        const int iTeamKey = poTeam ? poTeam->m_fn_iGetRowKey() : 0;
        const bool bPlayerTeam = poDatabase && poDatabase->Join(DYN_team_fkIDuser)->IsKey(iTeamKey) &&
                                 poDatabase->Join(DYN_team_fkIDuser)->iGet(EROW_Key, iTeamKey) != 0;
        if (bPlayerTeam)
        {
            // Spread evenly from 0.8 to 1.2.
            poCyclist->m_fn_vSetPacingCoefficient(0.8f + 0.4f * fnRandom(*this));
            continue;
        }
        if (m_fn_iGetRaceRuleType() != eAIRuleType_Race_Tour)
            continue;
        // All four numbers are drawn before the test, so the count of draws does not depend on how
        // a rider stands, and the riders after him get the same numbers either way.
        const float u1 = fnRandom(*this);
        const float u2 = fnRandom(*this);
        const float u3 = fnRandom(*this);
        const float u4 = fnRandom(*this);
        // The limits vary from rider to rider: a gap of 600 to 1200 and a rank of 20 to 40. With
        // all draws at 0.5 a rider needs a gap above 900, a rank above 30 and a rating more than
        // 12.5 below the best, and gets 1.12.
        const float t = 600.0f + 600.0f * u1;
        const int v = static_cast<int>(20.0f + 20.0f * u2);
        const IRS2_SClassificationValues* poGeneral = poCyclist->m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
        // Without a classification entry the gap and rank are 0, which never pass the limits, so
        // the rider keeps his coefficient.
        const float fGap = poGeneral ? poGeneral->m_fValue - fLeaderTime : 0.0f;
        const int iRank = poGeneral ? poGeneral->m_iRank : 0;
        // A rider far behind who is no time-trial specialist takes it easy.
        if (fGap > t && iRank > v && poCyclist->m_fn_roGetCharacs().m_fTimeTrial < fBest - (10.0f + 5.0f * u4))
            poCyclist->m_fn_vSetPacingCoefficient(1.08f + 0.08f * u3);
    }
}

// Leaves the rider standing still on the given spot. The environment is refreshed only after the
// position is set, and the role holds him at stop power until a starter changes it.
void IRS2_CTimeTrialRace::s_fn_vPlaceAtStart(IRS2_CAbstractCyclist* _poCyclist, float _fPosition, bool _bFirstToStart)
{
    _poCyclist->m_fn_vSetSplineActorPosition(_fPosition);
    _poCyclist->m_fn_vSetSplineActorSpeed(0.0f);
    _poCyclist->m_fn_vSetSplineActorAcceleration(0.0f);
    // The qualified name calls the spline actor's own version, even if a rider class overrides it.
    _poCyclist->IRS2_CSplineActor::m_fn_vSetLine(START_LINE);
    _poCyclist->m_fn_vUpdateEnvironment(_fPosition);
    _poCyclist->m_fn_bSetRole(_bFirstToStart ? eAI_Role_WaitingForStartRace : eAI_Role_RaceNotStarted, nullptr,
                              IRS2_CAbstractCyclist_STOP_POWER, IRS2_CYCLIST_FOREVER, 1.0f);
}

// --- Shared with the team time trial ----------------------------------------------------------------

float IRS2_CTimeTrialRace::s_fn_fGetCourseLength()
{
    // Without a spline the length is 0, which the start intervals treat as a short course.
    if (!IRS2_CSplineActor::s_poSpline)
        return 0.0f;
    return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
}

// Returns -1 for a role without an entry, so callers must check before using the result as an
// action.
int IRS2_CTimeTrialRace::s_fn_iGetActionForRole(int _eRole)
{
    for (const SRoleAction& roEntry : s_aoRoleActions)
        if (roEntry.m_eRole == _eRole)
            return roEntry.m_eAction;
    return -1;
}

// Works in two stages past the finish: first the ending role, then the ended one further on. A
// rider exactly on the line is still racing. Both races call it after their pacing, which would
// otherwise overwrite these roles.
void IRS2_CTimeTrialRace::s_fn_vApplyEndOfRaceRoles(IRS2_CAbstractCyclistManager& _roManager)
{
    if (!IRS2_CSplineActor::s_poSpline)
        return;
    const float F = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    // The distance shrinks as riders finish: with 30 active it is 20 + 18 = 38 units past the
    // line, with none it is 20.
    const float fEnded = F + END_OF_RACE_MARGIN + END_OF_RACE_PER_ACTIVE * static_cast<float>(_roManager.m_fn_iGetNumActiveCyclists());
    for (int i = 0; i < _roManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = _roManager.m_fn_poGetManagedCyclist(i);
        const float x = poCyclist->m_fn_fGetSplinePosition();
        if (x > fEnded)
            poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_EndOfRace, nullptr, 0.0f, IRS2_CYCLIST_FOREVER, 1.0f);
        else if (x > F)
            poCyclist->m_fn_bSetRoleWithSlider(eAI_Role_EndingRace, nullptr, 0.0f, IRS2_CYCLIST_FOREVER, 1.0f);
    }
}

// Returns false, leaving the wished power as it was, for an action it does not know.
bool IRS2_CTimeTrialRace::s_fn_bSteerFreeRide(IRS2_CAbstractCyclist* _poCyclist)
{
    const int eAction = _poCyclist->m_fn_eGetAction();
    switch (eAction)
    {
    case eAI_Action_TimeTrial:
    case eAI_Action_FallRGoodUp:
    case eAI_Action_FallLGoodUp:
        _poCyclist->m_fn_vSetWishPower(_poCyclist->m_fn_fGetActionValue());
        return true;
    case eAI_Action_EndingRace:
        _poCyclist->m_fn_vSetWishPower(0.0f);
        return true;
    default:
        // Relies on the order of the action values: whatever lies from Stopping to EndOfRace stops
        // the rider, unless a case above has already taken it. Inserting an action in that range
        // makes it a stopping one.
        if (eAction >= eAI_Action_Stopping && eAction <= eAI_Action_EndOfRace)
        {
            _poCyclist->m_fn_vSetWishPower(IRS2_CAbstractCyclist_STOP_POWER);
            return true;
        }
        VZ_ASSERT(false, Basic_fnFormat("uncoded action case %d", eAction));
        return false;
    }
}

// Counts finished riders plus the leader's own share of the course. Only a Stopped race reports
// 100; until then the result stays at 99 or below.
float IRS2_CTimeTrialRace::s_fn_fGetProgress(const IRS2_CAbstractRace& _roRace, IRS2_CAbstractCyclistManager& _roManager)
{
    if (_roRace.m_fn_eGetRunningMode() == InRaceServer_C_eRunningMode_Stopped)
        return 100.0f;
    const int c = _roManager.m_fn_iGetNumCyclists();
    if (c <= 0)
        return 99.0f;
    const float a = static_cast<float>(_roManager.m_fn_iGetNumActiveCyclists());
    const IRS2_CAbstractCyclist* poHead = _roManager.m_fn_poGetSortedCyclist(0);
    const float p = poHead && IRS2_CSplineActor::s_poSpline ? poHead->m_fn_fGetRacePercentage() / 100.0f : 0.0f;
    // With 10 riders, 4 of them active and the head at 50 percent, this is 99 * 6.5 / 10, about
    // 64. The clamp matters at the end: no active rider and a head at 100 percent would give
    // 108.9.
    return std::clamp(99.0f * (static_cast<float>(c) - a + p) / static_cast<float>(c), 0.0f, 99.0f);
}

// Sorts first, because the head is read from the sorted order; s_fn_fGetProgress uses that order
// too.
void IRS2_CTimeTrialRace::s_fn_vSortAndRecordHead(IRS2_CAbstractCyclistManager& _roManager, float _fRaceClock)
{
    _roManager.m_fn_vSort(eSortCriterium_Position, 0);
    CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    if (!poSpline || _roManager.m_fn_iGetNumCyclists() <= 0)
        return;
    const float fHead = _roManager.m_fn_poGetSortedCyclist(0)->m_fn_fGetSplinePosition();
    // Stores the clock against the head's position in row 1 of the spline. Positions before the
    // spline's start or at its end and beyond have no place there and are not written.
    if (fHead >= 0.0f && fHead < poSpline->fnGetLength())
        poSpline->fnFillRowLinear(1, fHead, _fRaceClock);
}

// The countdown comes in by pointer because each race keeps its own. Riders are updated first, so
// the count of active ones tested below is that of this tick.
void IRS2_CTimeTrialRace::s_fn_vEndTick(IRS2_CAbstractRace& _roRace, IRS2_CAbstractCyclistManager& _roManager,
                                        IRS2_CAbstractVehiculeManager& _roBikes, IRS2_CAbstractVehiculeManager& _roCars,
                                        float* _pfStoppingCountdown, float _fScaledDt)
{
    _roManager.m_fn_vUpdate(_fScaledDt);
    _roBikes.m_fn_vUpdate(_fScaledDt);
    _roCars.m_fn_vUpdate(_fScaledDt);
    // Arms the countdown along with the change of mode; from the next update on, s_fn_vRunStopping
    // takes over from the racing tick. The weather still gets its update in this tick.
    if (_roManager.m_fn_iGetNumActiveCyclists() == 0)
    {
        *_pfStoppingCountdown = s_fStoppingCountdown;
        _roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopping);
    }
    _roRace.m_fn_poGetWind()->m_fn_vUpdate(_fScaledDt);
    _roRace.m_fn_poGetRain()->m_fn_vUpdate(_fScaledDt);
    _roRace.m_fn_poGetSnow()->m_fn_vUpdate(_fScaledDt);
}

// The step that brings the countdown to zero does not end the race; the next call does. Leaving
// the Stopping mode there means the recuperation is written once.
void IRS2_CTimeTrialRace::s_fn_vRunStopping(IRS2_CAbstractRace& _roRace, float* _pfStoppingCountdown, float _fScaledDt)
{
    if (*_pfStoppingCountdown <= 0.0f)
    {
        _roRace.m_fn_vSetRunningMode(InRaceServer_C_eRunningMode_Stopped);
        _roRace.m_fn_vWriteRecuperation();
    }
    else
        *_pfStoppingCountdown -= _fScaledDt;
}

// --- Update -----------------------------------------------------------------------------------------

float IRS2_CTimeTrialRace::m_fn_fGetRaceProgress()
{
    return s_fn_fGetProgress(*this, m_oCyclistManager);
}

// A zero step returns before the clock or any countdown moves. In other modes than Running no
// rider is simulated here, though the clock still advances.
void IRS2_CTimeTrialRace::m_fn_vUpdate(float _fDt)
{
    if (_fDt == 0.0f)
        return;
    const float fScaledDt = _fDt * m_fn_fGetTimeScale();
    m_fRaceClock += fScaledDt;
    switch (m_fn_eGetRunningMode())
    {
    // Repeated while the race waits, so the countdown is full when running begins.
    case InRaceServer_C_eRunningMode_Waiting:
        m_iNextStarter = 0;
        m_fStartCountdown = s_fFirstStartCountdown;
        return;
    case InRaceServer_C_eRunningMode_Stopping:
        s_fn_vRunStopping(*this, &m_fStoppingCountdown, fScaledDt);
        return;
    case InRaceServer_C_eRunningMode_Running:
        m_fn_vRacingTick(fScaledDt);
        return;
    default:
        return;
    }
}

// Treats only the head of the remaining list: the rider waits while the countdown runs and is
// released on the first tick that finds it at zero or below. With 1.0 left and steps of 0.25 he
// waits four ticks and leaves on the fifth.
void IRS2_CTimeTrialRace::m_fn_vStarter(float _fScaledDt)
{
    if (m_iNextStarter >= m_iNumStarters)
        return;
    IRS2_CAbstractCyclist* poStarter = m_oCyclistManager.m_fn_poGetCyclist(m_aiStartList[m_iNextStarter]);
    if (!poStarter)
        return;
    if (m_fStartCountdown > 0.0f)
    {
        // The clock of a waiting rider's last tick is his start time.
        poStarter->m_fn_vSetStartTime(m_fRaceClock);
        poStarter->m_fn_bSetRole(eAI_Role_WaitingForStartRace, nullptr, IRS2_CAbstractCyclist_STOP_POWER, IRS2_CYCLIST_FOREVER, 1.0f);
        // True only on the step that crosses the event time, so the event is queued once per
        // countdown. A countdown that begins at or below that time queues none.
        if (m_fStartCountdown > s_fCountdownEventTime && m_fStartCountdown - _fScaledDt <= s_fCountdownEventTime)
            m_fn_bQueueCountdownEvent();
        m_fStartCountdown -= _fScaledDt;
        return;
    }
    m_fn_bQueueStartEvent(poStarter);
    // For a computer rider m_fn_vApplyPacing replaces this effort later in the same tick.
    poStarter->m_fn_bSetRole(eAI_Role_TimeTrial, nullptr, START_POWER, IRS2_CYCLIST_FOREVER, 1.0f);
    ++m_iNextStarter;
    // Set afresh, so the overshoot of the finished countdown is dropped.
    m_fStartCountdown = s_fn_fGetStartInterval(s_fn_fGetCourseLength(), Basic_fnIsDebug());
}

// The debug interval wins over the length of the course. A course of exactly s_fShortCourse takes
// the short interval.
float IRS2_CTimeTrialRace::s_fn_fGetStartInterval(float _fCourseLength, bool _bDebug)
{
    if (_bDebug)
        return s_fDebugInterval;
    return _fCourseLength <= s_fShortCourse ? s_fShortInterval : s_fLongInterval;
}

// The starter comes first so that a released rider is paced in the same tick. Sorting and grouping
// precede neighbours and drafting, and roles have to be settled before they become actions and
// then wished power.
void IRS2_CTimeTrialRace::m_fn_vRacingTick(float _fScaledDt)
{
    m_fn_vStarter(_fScaledDt);
    m_fn_poGetActorTable()->m_fn_vClearRelativePositionCache();
    s_fn_vSortAndRecordHead(m_oCyclistManager, m_fRaceClock);
    m_oCyclistManager.m_fn_iFormGroups(_fScaledDt);
    // The null generator stands for both the falls and the flat tyres.
    m_oIncidentGenerator.m_fn_vUpdate(_fScaledDt);
    m_oIncidentGenerator.m_fn_vUpdate(_fScaledDt);
    m_oCyclistManager.m_fn_vFindNeighboursInGroups(&m_fn_roGetLeftEdge(), &m_fn_roGetRightEdge());
    IRS2_CSplineActor::s_fn_vUpdateAllDraftFactors(_fScaledDt);
    m_fn_vApplyPacing();
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        // Follows the pacing, so orders act on the role it set. The team race updates these
        // controllers only for controllable riders, here they run for all.
        poCyclist->m_fn_roGetOrderControllers().m_fn_vUpdate(poCyclist, _fScaledDt);
    }
    // Has to follow m_fn_vApplyPacing, which requests the racing role for computer riders beyond
    // the line too.
    s_fn_vApplyEndOfRaceRoles(m_oCyclistManager);
    m_fn_vRolesToActions(_fScaledDt);
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
        s_fn_bSteerFreeRide(m_oCyclistManager.m_fn_poGetManagedCyclist(i));
    s_fn_vEndTick(*this, m_oCyclistManager, m_oBikeManager, m_oCarManager, &m_fStoppingCountdown, _fScaledDt);
}

// Renews the effort of each computer rider on each tick. Riders before their start are skipped, as
// the racing role would set them off without m_fn_vStarter.
void IRS2_CTimeTrialRace::m_fn_vApplyPacing()
{
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        const int eRole = poCyclist->m_fn_eGetRole();
        // A player's rider rides the effort his player gives.
        if (poCyclist->m_fn_bIsControllable() || eRole == eAI_Role_WaitingForStartRace || eRole == eAI_Role_RaceNotStarted)
            continue;
        const float fPower = IRS2_fnGetPacingPower(poCyclist);
        VZ_ASSERT(IRS2_fnIsPacingPower(fPower), "power de merde");
        poCyclist->m_fn_bSetRole(eAI_Role_TimeTrial, nullptr, fPower, IRS2_CYCLIST_FOREVER, 1.0f);
    }
}

// Copies the power and duration of the role into the action and leaves the other parameters at
// zero, which a rider alone does not need.
void IRS2_CTimeTrialRace::m_fn_vRolesToActions(float _fScaledDt)
{
    for (int i = 0; i < m_oCyclistManager.m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_oCyclistManager.m_fn_poGetManagedCyclist(i);
        const int eAction = s_fn_iGetActionForRole(poCyclist->m_fn_eGetRole());
        // An uncoded role is reported and the rider keeps his former action instead of receiving
        // -1.
        if (!VZ_CHECK(eAction >= 0, Basic_fnFormat("uncoded role case %d", poCyclist->m_fn_eGetRole())))
            continue;
        poCyclist->m_fn_vSetAction(eAction, poCyclist->m_fn_poGetRoleTarget(), poCyclist->m_fn_fGetEffortPower(), 0.0f, 0.0f,
                                   0.0f, 0.0f, poCyclist->m_fn_fGetEffortDuration(), _fScaledDt);
    }
}
