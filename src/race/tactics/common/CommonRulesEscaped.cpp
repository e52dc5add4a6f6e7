// The common rules of the breakaways heading for the line and of the crosswind: whom a good
// sprinter follows to the finish, why a rider does not chase a good teammate up the road, and
// how a team splits the field in its echelon zones and keeps another team's leaders behind.
#include "race/tactics/common/CommonRules.h"
#include "race/tactics/common/CommonRuleTerms.h"

#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"
#include "race/server/vehicles/Weather.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "stage/RaceSpline.h"

#include <algorithm>
#include <cmath>

using namespace IRS2_CommonRuleTerms;

namespace {

// A breakaway of more riders than this has no lead-out of its own.
constexpr int RULES_PILOTE_MAX_GROUP = 50;
// How far back in his group a pilote still leads out, and how long the teammate made pilote
// keeps that decision (s).
constexpr int RULES_PILOTE_MAX_PLACE = 15;
constexpr int RULES_OWN_PILOTE_MAX_PLACE = 12;
constexpr float RULES_PILOTE_LOCK_TIME = 100.0f;
// A sprinter with nobody to follow moves up from a place below this one, else goes.
constexpr int RULES_FRONT_PLACES = 3;
constexpr float RULES_NOBODY_TO_FOLLOW_EFFORT = 1.39f;

// The crosswind split: the wind, the riders of the team, the flat road ahead (m) and how much
// of it may run along the wind (the mean absolute cosine between road and wind).
constexpr float RULES_BORDURE_EFFORT = 1.1f;
constexpr float RULES_BORDURE_MIN_CROSSWIND = 0.7f;
constexpr int RULES_BORDURE_MIN_TEAM_RIDERS = 5;
constexpr float RULES_BORDURE_MAX_SLOPE = 0.03f;
constexpr float RULES_BORDURE_LOOK_AHEAD = 1500.0f;
constexpr float RULES_BORDURE_MIN_FLAT = 1300.0f;
constexpr float RULES_BORDURE_SAMPLE_STEP = 100.0f;
constexpr float RULES_BORDURE_MAX_ALONG_WIND = 0.7f;
// The team goes on splitting between 500 and 1500 m further.
constexpr float RULES_BORDURE_MIN_STRETCH = 500.0f;
constexpr float RULES_BORDURE_STRETCH_SPREAD = 1000.0f;

bool fnIsCrosswindRelief(int _eRelief)
{
    return _eRelief == eAIRuleType_Stage_Flat || _eRelief == eAIRuleType_Stage_Cobble_Flat;
}

// The rider's team's slot in the per-team values of the road groups; -1 without one.
int fnGroupTeamSlot(const IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const int iTeam = poTeam ? poTeam->m_fn_iGetTeamIndex() : -1;
    return iTeam >= 0 && iTeam < IRS2_CPeloton::s_iMaxTeams ? iTeam : -1;
}

// The rider's team's riders in a road group, and their leader types together.
int fnTeamRidersInGroup(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    const int iTeam = fnGroupTeamSlot(_poCyclist);
    return iTeam >= 0 ? _poGroup->m_aiTeamCounts[iTeam] : 0;
}

int fnTeamMaskInGroup(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    const int iTeam = fnGroupTeamSlot(_poCyclist);
    return iTeam >= 0 ? _poGroup->m_aiTeamMasks[iTeam] : 0;
}

// The cyclist manager of the rider's race: its last position sort gives the race places.
IRS2_CAbstractCyclistManager* fnGetManager(const IRS2_CAbstractCyclist* _poCyclist)
{
    IRS2_CAbstractRace* poRace = _poCyclist->m_fn_poGetRace();
    return poRace ? poRace->m_fn_poGetCyclistManager() : nullptr;
}

// The first teammate of the rider's strategic group leads him out from now on, whatever he had
// decided: he locks on the pilote's tactic and holds the lead-out man's type alone.
void fnMakeFirstTeammatePilote(IRS2_CAbstractCyclist* _poCyclist, int _ePiloteType)
{
    const IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    const IRS2_SStrategicGroupMember* poMember =
        poStrategic && poStrategic->m_fn_iGetNumTeammates() > 0 ? poStrategic->m_fn_poGetTeammate(0) : nullptr;
    IRS2_CAbstractCyclist* poTeammate = poMember ? poMember->m_poCyclist : nullptr;
    if (!poTeammate)
        return;
    poTeammate->m_fn_vSetDecisionLocked(1);
    poTeammate->m_fn_vSetDecisionLockTime(RULES_PILOTE_LOCK_TIME);
    poTeammate->m_fn_vSetTactic(eAI_Tactic_Pilote);
    poTeammate->m_fn_vSetLeaderTypeMask(1 << _ePiloteType);
}

// The mean absolute cosine between the road and the wind, sampled every 100 m after a position
// up to an end; above 1 (never accepted) without wind or samples.
float fnRoadAlongWind(const IRS2_CAbstractRace& _roRace, float _fPosition, float _fEnd)
{
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    const IRS2_CWind* poWind = _roRace.m_fn_poGetWind();
    if (!poSpline || !poWind)
        return 2.0f;
    const InRacePacket_SVector3& roWind = poWind->m_fn_roGetDirection();
    const float fWindLength = std::hypot(roWind.x, roWind.y);
    if (!(fWindLength > 0.0f))
        return 2.0f;
    float fSum = 0.0f;
    int iNumSamples = 0;
    for (float x = _fPosition + RULES_BORDURE_SAMPLE_STEP; x <= _fEnd; x += RULES_BORDURE_SAMPLE_STEP)
    {
        Scene_CPoint3 oDirection;
        poSpline->fnGetBorderDirections(x, &oDirection, nullptr, false);
        const float fRoadLength = std::hypot(oDirection.x, oDirection.y);
        if (!(fRoadLength > 0.0f))
            continue;
        fSum += std::fabs(oDirection.x * roWind.x + oDirection.y * roWind.y) / (fRoadLength * fWindLength);
        ++iNumSamples;
    }
    return iNumSamples > 0 ? fSum / static_cast<float>(iNumSamples) : 2.0f;
}

} // namespace

int IRS2_fnFollowPiloteWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, int _ePiloteType)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !_poCyclist->m_fn_bIsNextCheckpointArrival() || poGroup->m_iPlaceToPeloton < 0 ||
        fnHasSmallTimeGap(_poStrategy->m_fn_roGetRace()) ||
        !_poCyclist->m_fn_bIsNearNextCheckpoint2() || poGroup->m_fn_iGetNumCyclists() > RULES_PILOTE_MAX_GROUP ||
        !IRS2_fnIsAmongBestSprinters(_poCyclist, poGroup))
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* p = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (!p || p->m_fn_poGetTeam() != _poCyclist->m_fn_poGetTeam() || IRS2_fnIsPiloteDown(p))
    {
        p = nullptr;
        // A teammate who leads out ahead of him in the window will do.
        IRS2_CAbstractCyclistManager* poManager = fnGetManager(_poCyclist);
        int iFirst = 0;
        int iEnd = 0;
        IRS2_CAbstractCyclist* poSeen = nullptr;
        if (poManager && IRS2_fnGetSprintSearchWindow(_poCyclist, &iFirst, &iEnd))
            for (int i = std::max(iFirst, 0); i < std::min(iEnd, poManager->m_fn_iGetNumCyclists()); ++i)
            {
                IRS2_CAbstractCyclist* poRider = poManager->m_fn_poGetSortedCyclist(i);
                if (poRider && poRider != _poCyclist && poRider->m_fn_poGetTeam() == _poCyclist->m_fn_poGetTeam() &&
                    (poRider->m_fn_iGetLeaderTypeMask() & (1 << _ePiloteType)))
                    poSeen = poRider;
            }
        if (poSeen)
            return poSeen->m_fn_iGetPlaceInGroup() <= RULES_PILOTE_MAX_PLACE
                       ? fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, poSeen, eAI_Tactic_FollowSprinter)
                       : RULES_DECLINE;
    }
    fnMakeFirstTeammatePilote(_poCyclist, _ePiloteType);
    if (p && p->m_fn_iGetPlaceInGroup() <= RULES_PILOTE_MAX_PLACE)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, p, eAI_Tactic_FollowSprinter);
    return RULES_DECLINE;
}

int IRS2_fnRuleFollowPiloteWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return IRS2_fnFollowPiloteWhenEscaped(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, eLeaderType_SprinterPilote);
}

int IRS2_fnRuleFollowSprinterWhenEscaped(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                         float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !_poCyclist->m_fn_bIsNextCheckpointArrival())
        return RULES_DECLINE;
    // Small gaps off the flat: the finish splits the groups anyway.
    if (fnHasSmallTimeGap(roRace) && roRace.m_fn_iGetStageRuleType() != eAIRuleType_Stage_Flat)
        return RULES_DECLINE;
    if (poGroup->m_iPlaceToPeloton < 0 || !_poCyclist->m_fn_bIsNearNextCheckpoint2())
        return RULES_DECLINE;
    const IRS2_CAbstractCyclist* r = IRS2_fnGetBestSprintersReference(poGroup);
    if (!r || r->m_fn_roGetCharacs().m_fSprint > _poCyclist->m_fn_roGetCharacs().m_fSprint)
        return RULES_DECLINE;
    IRS2_CAbstractCyclist* p = _poCyclist->m_fn_poGetCyclistProperty(ePropertyType_Pilote);
    if (p && !IRS2_fnIsPiloteDown(p) &&
        (p->m_fn_poGetCyclistProperty(ePropertyType_Pilote) || p->m_fn_iGetPlaceInGroup() <= RULES_OWN_PILOTE_MAX_PLACE))
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, p, eAI_Tactic_FollowSprinter);
    // A sprinter ahead as good as the group's best, one nobody follows yet if possible.
    IRS2_CAbstractCyclistManager* poManager = fnGetManager(_poCyclist);
    int iFirst = 0;
    int iEnd = 0;
    IRS2_CAbstractCyclist* poLast = nullptr;
    IRS2_CAbstractCyclist* poLastFree = nullptr;
    if (poManager && IRS2_fnGetSprintSearchWindow(_poCyclist, &iFirst, &iEnd))
        for (int i = std::max(iFirst, 0); i < std::min(iEnd, poManager->m_fn_iGetNumCyclists()); ++i)
        {
            IRS2_CAbstractCyclist* poRider = poManager->m_fn_poGetSortedCyclist(i);
            if (!poRider || poRider == _poCyclist || poRider->m_fn_roGetCharacs().m_fSprint < r->m_fn_roGetCharacs().m_fSprint)
                continue;
            poLast = poRider;
            if (!poRider->m_fn_poGetCyclistProperty(ePropertyType_FollowingSprinter))
                poLastFree = poRider;
        }
    if (poLastFree || poLast)
        return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, poLastFree ? poLastFree : poLast, eAI_Tactic_FollowSprinter);
    return fnDecide(_pfEffortFactor, _ppoTarget, RULES_NOBODY_TO_FOLLOW_EFFORT, nullptr,
                    _poCyclist->m_fn_iGetPlaceInGroup() < RULES_FRONT_PLACES ? eAI_Tactic_AttackPosition : eAI_Tactic_Escape);
}

int IRS2_fnRuleDontRunAfterAGoodTeammate(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_SSituation& roSituation = _poStrategy->m_fn_roGetSituation();
    const int t = poGroup && _poCyclist->m_fn_poGetTeam() ? roSituation.m_fn_iGetTeamIndex(_poCyclist->m_fn_poGetTeam()) : -1;
    bool bApplies = t >= 0 && poGroup->m_iIndex != 0 && poGroup->m_iPlaceToPeloton >= 0 && roSituation.m_aiRidersAhead[t] > 0;
    if (bApplies)
    {
        // A teammate ahead at least nearly as good as the rider, or as the best of the others
        // ahead (when they are far better than the rider, within half their rank again).
        const int a = roSituation.m_aaiOwnBestRanks[t][eRatingType_Leader];
        const int b = roSituation.m_aaiOtherBestRanks[t][eRatingType_Leader];
        const int c = _poCyclist->m_fn_iGetRatingRank(eRatingType_Leader);
        const bool bGoodTeammate = c + 3 >= a ||
                                   (b >= c + 20 && static_cast<float>(a) <= std::max(1.5f * static_cast<float>(b), static_cast<float>(b + 15))) ||
                                   (b < c + 20 && b + 5 >= a);
        // ... and the team does not make up more than half of the group.
        bApplies = bGoodTeammate && poGroup->m_fn_iGetNumCyclists() / 2 >= fnTeamRidersInGroup(_poCyclist, poGroup);
    }
    if (!bApplies)
    {
        _poCyclist->m_fn_vSetRelayVerdict(false);
        return RULES_DECLINE;
    }
    if (fnCounterMarkedLeader(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget) == eAI_Tactic_AttackCounter)
        return eAI_Tactic_AttackCounter;
    const bool bAlone = _poCyclist->m_fn_fGetRacePercentage() > 70.0f &&
                        fnIsOfCategory(_poStrategy->m_fn_roGetRace(), _poCyclist, ePropertyType_LeadersBitField);
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, bAlone ? eAI_Tactic_AttackPositionAlone : eAI_Tactic_ProtectCyclist);
}

int IRS2_fnRuleBordure(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                       IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const SplineInfo* poZones = roRace.m_fn_poGetZoneTable();
    if (!fnIsCrosswindRelief(roRace.m_fn_iGetStageRuleType()) || !poGroup || !poTeam || !poZones || poTeam->m_fn_iGetNumZones() == 0 ||
        poGroup->m_fCrosswind < RULES_BORDURE_MIN_CROSSWIND)
        return RULES_DECLINE;
    const int iTeamRiders = fnTeamRidersInGroup(_poCyclist, poGroup);
    if (iTeamRiders < RULES_BORDURE_MIN_TEAM_RIDERS || std::fabs(fnSlope(_poCyclist)) > RULES_BORDURE_MAX_SLOPE)
        return RULES_DECLINE;
    const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
    const float fEnd = std::min(fPosition + RULES_BORDURE_LOOK_AHEAD, IRS2_CSplineActor::m_fn_fGetEndOfRacePosition());
    const float fFlat = poZones->m_fn_fGetRemainingZoneLength(fPosition, ZONE_MASK_FLAT) -
                        poZones->m_fn_fGetRemainingZoneLength(fEnd, ZONE_MASK_FLAT);
    if (fFlat < RULES_BORDURE_MIN_FLAT || fnRoadAlongWind(roRace, fPosition, fEnd) > RULES_BORDURE_MAX_ALONG_WIND)
        return RULES_DECLINE;
    // The stronger the wind, the more riders and the longer the flat, the harder the zones
    // the team dares to split in.
    const float x = 40.0f * poGroup->m_fCrosswind + 20.0f * Math_fnGetRatio(static_cast<float>(iTeamRiders), 4.0f, 9.0f) +
                    20.0f * Math_fnGetRatio(fFlat, 1000.0f, 1500.0f);
    if (!_poCyclist->m_fn_bIsInTeamZone(x))
        return RULES_DECLINE;
    CRandomUnique* poRandom = roRace.m_fn_poGetRandom();
    poTeam->m_fn_vSetProperty(ePropertyType_BorduringTeam, poRandom->m_fn_fGetFloatRange(0.0f, 1.0f) * RULES_BORDURE_STRETCH_SPREAD +
                                                               fPosition + RULES_BORDURE_MIN_STRETCH);
    return fnDecide(_pfEffortFactor, _ppoTarget, RULES_BORDURE_EFFORT, nullptr, eAI_Tactic_Harden);
}

int IRS2_fnRuleDontLetLeaderComeBack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    IRS2_CAbstractCyclistManager* poManager = roRace.m_fn_poGetCyclistManager();
    if (!fnIsCrosswindRelief(roRace.m_fn_iGetStageRuleType()) || !poGroup || !poTeam || !poManager || poTeam->m_fn_iGetNumZones() == 0 ||
        !poGroup->m_fn_poGetHead())
        return RULES_DECLINE;
    // Late in the race a few riders of the team in a small group are enough.
    const float t = Math_fnGetRatio(_poCyclist->m_fn_fGetRacePercentage(), 40.0f, 80.0f);
    if (static_cast<float>(fnTeamRidersInGroup(_poCyclist, poGroup)) < 4.0f - 3.0f * t ||
        static_cast<float>(poGroup->m_fn_iGetNumCyclists()) < 12.0f - 8.0f * t)
        return RULES_DECLINE;
    return IRS2_fnKeepEchelonLeadersBehind(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnKeepEchelonLeadersBehind(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                    IRS2_CAbstractCyclist** _ppoTarget)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    IRS2_CAbstractCyclistManager* poManager = roRace.m_fn_poGetCyclistManager();
    if (!poGroup || !poManager || !poGroup->m_fn_poGetHead())
        return RULES_DECLINE;
    const int iNumGroups = poManager->m_fn_iGetNumGroups();
    if (poGroup->m_iIndex + 1 >= iNumGroups)
        return RULES_DECLINE;
    const int iBordureLeaders = roRace.m_fn_iGetProperty(ePropertyType_BordureLeadersBitField);
    int iNumEchelonLeaders = 0;
    const IRS2_CPeloton* poNearest = nullptr;
    for (int g = iNumGroups - 1; g > poGroup->m_iIndex; --g)
    {
        const IRS2_CPeloton* poBehind = poManager->m_fn_poGetGroup(g);
        // The team's own echelon leader is back there: the team waits for him instead.
        if (!poBehind || (fnTeamMaskInGroup(_poCyclist, poBehind) & iBordureLeaders))
            return RULES_DECLINE;
        iNumEchelonLeaders += poBehind->m_iNumEchelonLeaders;
        if (poBehind->m_iNumEchelonLeaders > 0)
            poNearest = poBehind;
    }
    if (iNumEchelonLeaders <= 3 || !poNearest || !poNearest->m_fn_poGetHead())
        return RULES_DECLINE;
    // The further behind they already are, the less it takes.
    const float fGap = poNearest->m_fn_poGetHead()->m_fn_fGetTimeGapToHead() - poGroup->m_fn_poGetHead()->m_fn_fGetTimeGapToHead();
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f - 0.2f * Math_fnGetRatio(fGap, 9.0f, 24.0f), nullptr, eAI_Tactic_Harden);
}
