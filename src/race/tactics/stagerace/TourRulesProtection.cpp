// The stage race's rules that protect the general classification: which team controls the
// race, when a team chases a breakaway that would cost its riders their places (the chase
// test), the trains that bring a breakaway back for the stage, and why a rider does not chase a
// teammate up the road.
#include "race/tactics/stagerace/TourRules.h"

#include "core/tools/MathTool.h"
#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/stagerace/TourRuleTerms.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace IRS2_CommonRuleTerms;
using namespace IRS2_TourRuleTerms;

namespace {

constexpr int TOUR_LDEO = 1 << eRaceLeaderType_LDEO;
constexpr int TOUR_LTEM = 1 << eRaceLeaderType_LTEM;
// The leaders a rider does not chase behind a teammate, and the attacks he counters: the
// favourite, the race leader, the first co-leader and the leader of the flat and hills.
constexpr int TOUR_PROTECTED_LEADERS =
    (1 << eRaceLeaderType_LDEO) | (1 << eRaceLeaderType_LTEM) | (1 << eRaceLeaderType_LCO1) | (1 << eRaceLeaderType_LACF);

// The control: the strategic group locked for 6 steps.
constexpr int TOUR_CONTROL_STEPS = 6;
constexpr float TOUR_CONTROL_FIRST_STAGE_EFFORT = 0.95f;
// The chases: the strategic group locked for 10 steps; the lowest effort of a chase.
constexpr int TOUR_CHASE_STEPS = 10;
constexpr float TOUR_CHASE_LOW_EFFORT = 0.7f;
// A classification deficit (s) below which a chase is not needed, and the span over which it
// grows to its full effort.
constexpr float TOUR_TEAMMATE_DEFICIT = -240.0f;
constexpr float TOUR_TEAMMATE_DEFICIT_SPAN = 360.0f;
// The riders of the classification a rider still defends: a place in the first ten against a
// player's race leader, in the first five on the last stage, unless the rider ahead is 2 min up.
constexpr int TOUR_TEAMMATE_MAX_RANK = 10;
constexpr int TOUR_END_TOUR_MAX_RANK = 5;
constexpr float TOUR_END_TOUR_SAFE_GAP = 120.0f;
// Outside the race leader's team a chase rides a little easier.
constexpr float TOUR_CHASE_OTHER_TEAMS = 0.9f;
// The stage's train: the group locked for 50 s; the rider's time ratio to the head above which
// a train given up still rides; the easier train behind a marked leader.
constexpr float TOUR_STAGE_TRAIN_LOCK = 50.0f;
constexpr float TOUR_STAGE_TRAIN_MIN_RATIO = 0.8f;
constexpr float TOUR_STAGE_TRAIN_LEADER_FACTOR = 0.6f;
// A rider this much (s) better placed than the best rival up the road does not chase.
constexpr float TOUR_TEAMMATE_MARGIN = -30.0f;
constexpr float TOUR_LATE_PERCENT = 70.0f;

int fnControl(IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, float _fEffort)
{
    classic_rules::fnActivate(_poCyclist, TOUR_CONTROL_STEPS);
    return fnDecide(_pfEffortFactor, _ppoTarget, _fEffort, nullptr, eAI_Tactic_Control);
}

int fnTeamMask(const IRS2_CTeam* _poTeam)
{
    return _poTeam ? _poTeam->m_fn_iGetLeaderTypeMask() : 0;
}

IRS2_CAbstractCyclistManager* fnManager(const IRS2_CNormalStrategy* _poStrategy)
{
    return _poStrategy->m_fn_roGetRace().m_fn_poGetCyclistManager();
}

} // namespace

int IRS2_fnRuleTourChase(IRS2_CAbstractCyclist* _poCyclist, IRS2_CNormalStrategy* _poStrategy, float* _pfEffortFactor)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    IRS2_SSituation& roSituation = _poStrategy->m_fn_roGetSituation();
    IRS2_CAbstractCyclistManager* poManager = fnManager(_poStrategy);
    const int t = _poCyclist->m_fn_poGetTeam() ? roSituation.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam()) : -1;
    const IRS2_CAbstractCyclist* poFirst = poManager && poManager->m_fn_iGetNumCyclists() > 0 ? poManager->m_fn_poGetSortedCyclist(0) : nullptr;
    if (t < 0 || !poFirst)
        return RULES_DECLINE;
    // What the rider would lose on the best placed rival up the road, against what may be let
    // go with this much of the stage left (the head's kilometres to go).
    const float r = 10.0f * _poCyclist->m_fn_fGetTimeGapToHead() + fnFirstClassificationTime(_poCyclist) -
                    roSituation.m_afBestOtherVirtualTime[t];
    const float m = (IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - poFirst->m_fn_fGetSplinePosition()) * 0.01f;
    const float s = Math_fnGetRatio(m, 50.0f, 200.0f);
    const float v = -240.0f + 1140.0f * s;
    const float C = 120.0f + 1080.0f * s;
    if (r < v || roRace.m_fn_fGetProperty(ePropertyType_DistanceToComeBack) < fnRemainingRoad(roRace, _poCyclist))
        return RULES_DECLINE;
    classic_rules::fnActivate(_poCyclist, TOUR_CHASE_STEPS);
    *_pfEffortFactor = TOUR_CHASE_LOW_EFFORT + (fnNormalPowerEffort(_poCyclist) - TOUR_CHASE_LOW_EFFORT) * Math_fnGetRatio(r, v, C);
    return eAI_Tactic_TrainReturn;
}

int IRS2_fnRuleTourControlLeaderTeam(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnControl(_poCyclist, _pfEffortFactor, _ppoTarget, 1.0f);
}

int IRS2_fnRuleTourControlFirstStage(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnControl(_poCyclist, _pfEffortFactor, _ppoTarget, TOUR_CONTROL_FIRST_STAGE_EFFORT);
}

int IRS2_fnRuleTourTrappedTeamControl(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    if (IRS2_fnRuleTrappedTeamControl(_poStrategy, _poCyclist, &fEffort, &poTarget, _poExplanation) != eAI_Tactic_Control)
        return RULES_DECLINE;
    // The favourite's team leaves the control to a team holding the favourite and the leader.
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const IRS2_CTeamManager* poTeams = _poStrategy->m_fn_roGetRace().m_fn_poGetTeamManager();
    if ((fnTeamMask(poTeam) & TOUR_LDEO) && poTeams)
        for (int i = 0; i < poTeams->m_fn_iGetNumValidTeam(); ++i)
        {
            const IRS2_CTeam* poOther = poTeams->m_fn_poGetValidTeam(i);
            if (poOther != poTeam && (fnTeamMask(poOther) & (TOUR_LDEO | TOUR_LTEM)) == (TOUR_LDEO | TOUR_LTEM))
                return RULES_DECLINE;
        }
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eAI_Tactic_Control);
}

int IRS2_fnRuleTourDontLetGoLeaderTeammate(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                           IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = fnManager(_poStrategy);
    if (!poGroup || !poManager || !poGroup->m_fn_poGetHead() || poGroup->m_iIndex == 0 ||
        (fnTeamMask(_poCyclist->m_fn_poGetTeam()) & TOUR_LTEM) || fnGeneralRank(_poCyclist) > TOUR_TEAMMATE_MAX_RANK)
        return RULES_DECLINE;
    // The best placed rider up the road of a player's team that holds the race leader.
    float b = std::numeric_limits<float>::max();
    bool bFound = false;
    for (int i = 0, n = std::min(poGroup->m_fn_iGetFirstPosition(), poManager->m_fn_iGetNumCyclists()); i < n; ++i)
    {
        IRS2_CAbstractCyclist* poAhead = poManager->m_fn_poGetSortedCyclist(i);
        if (!poAhead || classic_rules::fnIsRunByComputer(poAhead) || !(fnTeamMask(poAhead->m_fn_poGetTeam()) & TOUR_LTEM))
            continue;
        b = std::min(b, fnVirtualClassificationTime(poAhead));
        bFound = true;
    }
    if (!bFound)
        return RULES_DECLINE;
    const float g = fnVirtualClassificationTime(_poCyclist) - b;
    if (g < TOUR_TEAMMATE_DEFICIT || roRace.m_fn_fGetProperty(ePropertyType_DistanceToComeBack) < fnRemainingRoad(roRace, _poCyclist))
        return RULES_DECLINE;
    const float w = fnNormalPowerEffort(_poCyclist);
    const float fEffort = TOUR_CHASE_LOW_EFFORT + (w - TOUR_CHASE_LOW_EFFORT) *
                                                      Math_fnGetRatio(g, TOUR_TEAMMATE_DEFICIT, TOUR_TEAMMATE_DEFICIT + TOUR_TEAMMATE_DEFICIT_SPAN);
    classic_rules::fnActivate(_poCyclist, TOUR_CHASE_STEPS);
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_TrainReturn);
}

int IRS2_fnRuleTourTrainReturn(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                               IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    float fEffort = 1.0f;
    if (IRS2_fnRuleTourChase(_poCyclist, _poStrategy, &fEffort) != eAI_Tactic_TrainReturn)
        return RULES_DECLINE;
    if (!(_poCyclist->m_fn_iGetLeaderTypeMask() & TOUR_LTEM))
        fEffort *= TOUR_CHASE_OTHER_TEAMS;
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_TrainReturn);
}

int IRS2_fnRuleTourEndTourTrainReturn(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const int iRank = fnGeneralRank(_poCyclist);
    if (iRank > TOUR_END_TOUR_MAX_RANK)
        return RULES_DECLINE;
    if (iRank > 1)
    {
        // The classification's entries count from 0: the rider's own at rank - 1, the one ahead
        // of him at rank - 2.
        const IRS2_CClassificationTable& roTable = _poStrategy->m_fn_roGetRace().m_fn_roGetClassificationTable();
        const float fGap = roTable.m_fn_fGetValue(IRS2_eClassificationKind_Time, iRank - 1) -
                           roTable.m_fn_fGetValue(IRS2_eClassificationKind_Time, iRank - 2);
        if (std::fabs(fGap) < TOUR_END_TOUR_SAFE_GAP)
            return RULES_DECLINE;
    }
    float fEffort = 1.0f;
    if (IRS2_fnRuleTourChase(_poCyclist, _poStrategy, &fEffort) != eAI_Tactic_TrainReturn)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, nullptr, eAI_Tactic_TrainReturn);
}

int IRS2_fnRuleTourStageVictoryTrainReturn(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                           IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = fnManager(_poStrategy);
    if (!poGroup || !poManager || poGroup->m_iIndex == 0 || poManager->m_fn_iGetNumGroups() < 1)
        return RULES_DECLINE;
    const float fStart = roRace.m_fn_fGetProperty(ePropertyType_StartTrainReturn);
    // A train given up for this stage still rides when the breakaway is far from the finish and
    // its lead is closing slowly enough.
    if (roRace.m_fn_iGetProperty(ePropertyType_NoTrainReturn) == 1)
    {
        IRS2_CAbstractCyclist* poFirst = poManager->m_fn_iGetNumCyclists() > 0 ? poManager->m_fn_poGetSortedCyclist(0) : nullptr;
        if (!poFirst || fStart < fnRemainingRoad(roRace, _poCyclist) || IRS2_fnGetTimeRatio(_poCyclist, poFirst) < TOUR_STAGE_TRAIN_MIN_RATIO)
            return RULES_DECLINE;
    }
    const IRS2_CPeloton* poLeading = poManager->m_fn_poGetGroup(0);
    const float a = poLeading && (poLeading->m_iGroupMask & roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField))
                        ? TOUR_STAGE_TRAIN_LEADER_FACTOR
                        : 1.0f;
    return IRS2_fnRuleTrainReturn(_ppoTarget, ZONE_MASK_FLAT | ZONE_MASK_CLIMB, _poStrategy, _poCyclist, _pfEffortFactor, TOUR_STAGE_TRAIN_LOCK,
                                  roRace.m_fn_fGetProperty(ePropertyType_EndTrainReturn), fStart, 0.0f, 4.0f * fStart / 1000.0f * a,
                                  0.7f, 1.1f, TOUR_CHASE_LOW_EFFORT, fnNormalPowerEffort(_poCyclist));
}

int IRS2_fnRuleTourDontRunAfterAGoodTeammate(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                             float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_SSituation& roSituation = _poStrategy->m_fn_roGetSituation();
    IRS2_CAbstractCyclistManager* poManager = fnManager(_poStrategy);
    const int t = poGroup && _poCyclist->m_fn_poGetTeam() ? roSituation.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam()) : -1;
    const int iMask = _poCyclist->m_fn_iGetLeaderTypeMask();
    bool bApplies = t >= 0 && poManager && poGroup->m_iIndex != 0 && poGroup->m_iPlaceToPeloton >= 0 && roSituation.m_aiOwnMask[t] != 0;
    if (bApplies)
    {
        // Not for a leader better placed than every rival up the road would leave him.
        const float v = 10.0f * _poCyclist->m_fn_fGetTimeGapToHead() + fnFirstClassificationTime(_poCyclist);
        bApplies = !(iMask & TOUR_PROTECTED_LEADERS) || v - roSituation.m_afBestOtherVirtualTime[t] <= TOUR_TEAMMATE_MARGIN;
    }
    if (bApplies)
    {
        // ... and the team does not make up more than half of the group.
        int iTeammates = 0;
        const int iFirst = poGroup->m_fn_iGetFirstPosition();
        for (int i = iFirst, n = std::min(iFirst + poGroup->m_fn_iGetNumCyclists(), poManager->m_fn_iGetNumCyclists()); i < n; ++i)
        {
            const IRS2_CAbstractCyclist* poRider = poManager->m_fn_poGetSortedCyclist(i);
            iTeammates += poRider && poRider->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam();
        }
        bApplies = poGroup->m_fn_iGetNumCyclists() / 2 >= iTeammates;
    }
    if (!bApplies)
    {
        _poCyclist->m_fn_vSetRelayVerdict(false);
        return RULES_DECLINE;
    }
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    const int eCounter = IRS2_fnRuleTryCounterAttack(&fEffort, _poStrategy, _poCyclist, &poTarget, TOUR_LATE_PERCENT, 100.0f,
                                                     RULES_SENSATIONS_NOT_COLLAPSED, -RULES_ANY_SLOPE, RULES_ANY_SLOPE, RULES_ANY_LEADER_TYPE,
                                                     RULES_ANY_LEADER_TYPE, RULES_COUNTER_RANGE, false);
    if (eCounter == eAI_Tactic_AttackCounter && poTarget && (poTarget->m_fn_iGetLeaderTypeMask() & TOUR_PROTECTED_LEADERS))
    {
        _poCyclist->m_fn_vSetRelayVerdict(true);
        fnMarkAttacker(_poCyclist);
        return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eAI_Tactic_AttackCounter);
    }
    const bool bAlone = _poCyclist->m_fn_fGetRacePercentage() > TOUR_LATE_PERCENT &&
                        (iMask & (roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField) | TOUR_LTEM));
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, bAlone ? eAI_Tactic_AttackPositionAlone : eAI_Tactic_ProtectCyclist);
}

int IRS2_fnRuleTourDontLetLeaderComeBack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (fPercent < 50.0f || !poTeam || poTeam->m_fn_iGetNumZones() == 0 || !poGroup)
        return RULES_DECLINE;
    // From half the stage on, fewer riders of the team in a smaller group are enough.
    const float t = Math_fnGetRatio(fPercent, 50.0f, 90.0f);
    const int iTeam = poTeam->m_fn_iGetTeamIndex();
    const int iTeamRiders = iTeam >= 0 && iTeam < IRS2_CPeloton::s_iMaxTeams ? poGroup->m_aiTeamCounts[iTeam] : 0;
    if (static_cast<float>(iTeamRiders) < 5.0f - 3.0f * t || static_cast<float>(poGroup->m_fn_iGetNumCyclists()) < 25.0f - 15.0f * t)
        return RULES_DECLINE;
    return IRS2_fnKeepEchelonLeadersBehind(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}
