// The stage race's relay refusal, the attacks and counter-attacks of its outsiders and free
// electrons and the leaders' late rules of its flat, hilly and mountain stages (see
// TourAttackRules.h). The attacks and counters are rows of one table run through a shared core,
// as the one-day race's are. The escapes are in TourAttackRulesEscape.cpp, the mountain
// classification's rules in TourAttackRulesMountain.cpp, the rules after a checkpoint in
// TourAttackRulesNoEscape.cpp.
#include "race/tactics/stagerace/TourAttackRules.h"

#include "core/tools/MathTool.h"
#include "race/common/SplineInfo.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/Team.h"
#include "race/tactics/oneday/ClassicAttackRules.h"
#include "race/tactics/oneday/ClassicRulesSupport.h"
#include "race/tactics/common/CommonRuleTerms.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/common/RuleTests.h"
#include "race/tactics/stagerace/TourAttackTerms.h"

#include <algorithm>

using namespace IRS2_TourAttackTerms;
using IRS2_CommonRuleTerms::fnDecide;
using IRS2_CommonRuleTerms::fnIsOfCategory;
using IRS2_CommonRuleTerms::fnSlope;
using IRS2_CommonRuleTerms::RULES_ANY_LEADER_TYPE;
using IRS2_CommonRuleTerms::RULES_ANY_SLOPE;
using IRS2_CommonRuleTerms::RULES_COUNTER_RANGE;
using IRS2_CommonRuleTerms::RULES_DECLINE;

namespace {

// Sensation masks: normal or on fire, on fire only.
constexpr int TOUR_FEEL_ANY = 3;
constexpr int TOUR_FEEL_FIRE = 2;

// --- The relay refusal --------------------------------------------------------------------------

// The types whose riders a rider does not tow: the team leader (LDEO), the outsiders (LCO1,
// LCO2), the climbers (LACF) and the free leaders (LELI).
constexpr int TOUR_RIVAL_TYPES = 0x1b1;
// The types of a team that leads the race or rides for the sprint: LTEM and SDEO.
constexpr int TOUR_LEADING_TYPES = fnTypeBit(eRaceLeaderType_LTEM) | fnTypeBit(eRaceLeaderType_SDEO);
// A mountain-prize hunter this far behind the best leader's time is no rival (s).
constexpr float TOUR_HARMLESS_GAP = 240.0f;
// A group of more than this, where another team outnumbers the rider's, is not worked for.
constexpr int TOUR_OUTNUMBERED_MIN_GROUP = 5;
// The climb on which a rival's company is reason enough to sit on.
constexpr float TOUR_RIVAL_CLIMB_SLOPE = 0.035f;

// Whether a rider of another team in the group is a rival the rider does not tow.
bool fnIsRival(IRS2_CAbstractRace& _roRace, IRS2_CAbstractCyclist* _poOther)
{
    const int iMask = _poOther->m_fn_iGetLeaderTypeMask();
    // A marked mountain-prize hunter far down the classification, and no dangerous leader.
    const bool bHarmless = (iMask & fnTypeBit(eRaceLeaderType_CAMG)) && fnIsOfCategory(_roRace, _poOther, ePropertyType_LeadersBitField) &&
                           !fnIsOfCategory(_roRace, _poOther, ePropertyType_DangerousLeadersBitField) &&
                           fnGeneralTime(_poOther) > _roRace.m_fn_fGetProperty(ePropertyType_BestLeaderTime) + TOUR_HARMLESS_GAP;
    return !bHarmless && (iMask & TOUR_RIVAL_TYPES);
}

// --- The attack and counter-attack rows ---------------------------------------------------------

// What a row asks of the race before its attack or counter-attack test.
enum : unsigned
{
    PRE_NOT_ESTABLISHED = 1u << 0,       // the breakaway is not established yet
    PRE_NO_LTEM_TEAM = 1u << 1,          // his team does not lead the race (holds no LTEM)
    PRE_FEW_ATTACKS = 1u << 2,           // the group launched at most 2 attacks
    PRE_NEAR_GROUP_HEAD = 1u << 3,       // within 24 of the group's head
    PRE_GAP_UNLESS_LEADING = 1u << 4,    // the row's time-gap limit does not hold in the leading group
    PRE_EASY_PACE = 1u << 5,             // the group rides easy for him
    PRE_FEW_WORKING_TEAMMATES = 1u << 6, // at most 2 teammates of other strategic groups pull here,
                                         // unless he hunts the mountain prize just below a summit
    PRE_ROULEUR = 1u << 7,               // he holds RDEO or RABO
    PRE_ROULEUR_DEO = 1u << 8,           // he holds RDEO
    PRE_ROAD_FOR_GAP = 1u << 9,          // the road left (km) is not below his time gap / 6
    PRE_BY_RELIEF = 1u << 10,            // the time gap and minimum slope of the day's relief
};

// The leader types an attacker ahead must have for a counter-attack (of either control).
enum ETourCounter
{
    TOUR_ATTACK,               // an attack row
    TOUR_COUNTER_ANY,
    TOUR_COUNTER_LATE_LEADERS, // LDEO, LTEM, LCO1, LCO2 and LACF
};
constexpr int TOUR_LATE_LEADER_TYPES = fnTypeBit(eRaceLeaderType_LDEO) | fnTypeBit(eRaceLeaderType_LTEM) |
                                       fnTypeBit(eRaceLeaderType_LCO1) | fnTypeBit(eRaceLeaderType_LCO2) |
                                       fnTypeBit(eRaceLeaderType_LACF);

// A threshold that is lower on short stages: the first value there, the second otherwise.
struct SByStageLength
{
    float m_fShort;
    float m_fLong;
};

struct STourAttackRow
{
    SByStageLength m_oLowPercent;
    SByStageLength m_oHighPercent;
    int m_iSensations;
    float m_fMinSlope;
    float m_fMaxTimeGap;   // 0: no limit
    float m_fMaxFlatAhead; // of the next 1500; 0: no limit
    ETourCounter m_eCounter;
    unsigned m_uPreconditions;
};

enum ETourAttackRow
{
    ROW_T1_COUNTER, ROW_T1_ATTACK, ROW_T2_COUNTER, ROW_T2_ATTACK,
    ROW_FLAT_COUNTER_AT_THE_END, ROW_HILL_COUNTER_AT_THE_END, ROW_MOUNTAIN_COUNTER_AT_THE_END,
    ROW_HILL_SE_LA_DONNE, ROW_MOUNTAIN_SE_LA_DONNE,
    TOUR_ROW_COUNT
};

// One row per rule; a threshold {a, b} takes a on short stages. "On fire" is the sensation mask
// TOUR_FEEL_FIRE. Every row has no upper slope, a counter range of 12.8 and marks the rider as
// attacking.
// clang-format off
constexpr STourAttackRow s_aoTourAttackRows[TOUR_ROW_COUNT] = {
    //                          pct from        pct to            feel            min slope  gap    flat    counter                    preconditions
    /* T1 counter (AMAR) */    {{ 0.0f,  0.0f}, { 30.0f,  30.0f}, TOUR_FEEL_ANY,  -0.01f,    0.0f,   0.0f, TOUR_COUNTER_ANY,          PRE_NOT_ESTABLISHED | PRE_FEW_WORKING_TEAMMATES},
    /* T1 attack (AMAR) */     {{ 0.0f,  0.0f}, { 30.0f,  30.0f}, TOUR_FEEL_FIRE, -0.01f,   15.0f,   0.0f, TOUR_ATTACK,               PRE_NO_LTEM_TEAM | PRE_FEW_ATTACKS | PRE_NEAR_GROUP_HEAD | PRE_GAP_UNLESS_LEADING | PRE_EASY_PACE | PRE_FEW_WORKING_TEAMMATES},
    /* T2 counter (AELI) */    {{40.0f, 40.0f}, { 60.0f,  70.0f}, TOUR_FEEL_ANY,  -0.01f,    0.0f,   0.0f, TOUR_COUNTER_ANY,          0},
    /* T2 attack (AELI) */     {{40.0f, 40.0f}, { 60.0f,  70.0f}, TOUR_FEEL_FIRE, -0.01f,    0.0f,   0.0f, TOUR_ATTACK,               PRE_NO_LTEM_TEAM | PRE_FEW_ATTACKS | PRE_NEAR_GROUP_HEAD | PRE_BY_RELIEF},
    /* flat counter end */     {{70.0f, 80.0f}, {100.0f, 100.0f}, TOUR_FEEL_ANY,   0.025f,   0.0f,   0.0f, TOUR_COUNTER_LATE_LEADERS, 0},
    /* hill counter end */     {{68.0f, 78.0f}, {100.0f, 100.0f}, TOUR_FEEL_ANY,   0.025f,   0.0f,   0.0f, TOUR_COUNTER_ANY,          0},
    /* mountain counter end */ {{60.0f, 70.0f}, {100.0f, 100.0f}, TOUR_FEEL_ANY,   0.05f,    0.0f,   0.0f, TOUR_COUNTER_ANY,          PRE_ROULEUR},
    /* hill se la donne */     {{68.0f, 78.0f}, {100.0f, 100.0f}, TOUR_FEEL_FIRE,  0.05f,    0.0f, 800.0f, TOUR_ATTACK,               PRE_FEW_ATTACKS | PRE_ROAD_FOR_GAP},
    /* mountain se la donne */ {{60.0f, 70.0f}, {100.0f, 100.0f}, TOUR_FEEL_FIRE,  0.05f,    0.0f, 500.0f, TOUR_ATTACK,               PRE_FEW_ATTACKS | PRE_ROULEUR_DEO},
};
// clang-format on

// How far ahead the flat of a late attack is measured (m).
constexpr float TOUR_FLAT_AHEAD_STRETCH = 1500.0f;
// The free electron's attack by relief: a time-gap limit (0 for none) and a minimum slope.
struct SReliefAttack
{
    float m_fMaxTimeGap;
    float m_fMinSlope;
};

SReliefAttack fnElectronAttackByRelief(int _eStageRuleType)
{
    switch (_eStageRuleType)
    {
    case eAIRuleType_Stage_Flat: return {18.0f, -0.01f};
    case eAIRuleType_Stage_Mountain: return {0.0f, 0.03f};
    case eAIRuleType_Stage_Hill:
    case eAIRuleType_Stage_Cobble_Flat:
    case eAIRuleType_Stage_Cobble_Hill: return {36.0f, -0.01f};
    default: return {0.0f, -0.01f};
    }
}

// Whether teammates of other strategic groups pull the relay in the rider's group: more than two
// keep him from attacking, unless he hunts the mountain prize with a summit less than 400 ahead.
bool fnTooManyWorkingTeammates(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    constexpr float TOUR_SUMMIT_NEAR = 400.0f;
    const IRS2_CSprint* poNext = _poCyclist->m_fn_poGetNextCheckpoint();
    if (!poNext)
        return false;
    const bool bSummitHunter = fnHoldsType(_poCyclist, fnTypeBit(eRaceLeaderType_CAMG)) && poNext->m_fn_bIsMountain() &&
                               _poCyclist->m_fn_fGetDistanceToNextCheckpoint() < TOUR_SUMMIT_NEAR;
    return !bSummitHunter && IRS2_fnCountWorkingTeammates(_poCyclist, _poGroup) > 2;
}

bool fnMeetsPreconditions(const STourAttackRow& _roRow, IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                          const IRS2_CPeloton* _poGroup, float* _pfMinSlope)
{
    const IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const unsigned u = _roRow.m_uPreconditions;
    *_pfMinSlope = _roRow.m_fMinSlope;
    float fMaxTimeGap = _roRow.m_fMaxTimeGap;
    if (u & PRE_BY_RELIEF)
    {
        const SReliefAttack oRelief = fnElectronAttackByRelief(roRace.m_fn_iGetStageRuleType());
        fMaxTimeGap = oRelief.m_fMaxTimeGap;
        *_pfMinSlope = oRelief.m_fMinSlope;
    }
    if ((u & PRE_NOT_ESTABLISHED) && IRS2_fnIsEscapeEstablished(_poCyclist, _poStrategy))
        return false;
    if ((u & PRE_NO_LTEM_TEAM) && fnTeamHoldsType(_poCyclist, fnTypeBit(eRaceLeaderType_LTEM)))
        return false;
    if ((u & PRE_FEW_ATTACKS) && _poGroup->m_iNumAttackers > 2)
        return false;
    if ((u & PRE_NEAR_GROUP_HEAD) && _poCyclist->m_fn_fGetGapToGroupHead() > 24.0f)
        return false;
    if (fMaxTimeGap > 0.0f && _poCyclist->m_fn_fGetTimeGapToHead() > fMaxTimeGap &&
        !((u & PRE_GAP_UNLESS_LEADING) && _poGroup->m_iIndex == 0))
        return false;
    if ((u & PRE_EASY_PACE) && !IRS2_fnGroupRidesEasy(_poCyclist, _poGroup))
        return false;
    if ((u & PRE_FEW_WORKING_TEAMMATES) && fnTooManyWorkingTeammates(_poCyclist, _poGroup))
        return false;
    if ((u & PRE_ROULEUR) && !fnHoldsType(_poCyclist, fnTypeBit(eRaceLeaderType_RDEO) | fnTypeBit(eRaceLeaderType_RABO)))
        return false;
    if ((u & PRE_ROULEUR_DEO) && !fnHoldsType(_poCyclist, fnTypeBit(eRaceLeaderType_RDEO)))
        return false;
    // Too little road left to make up his time gap.
    if ((u & PRE_ROAD_FOR_GAP) && fnRemainingDistance(_poCyclist) / 1000.0f < _poCyclist->m_fn_fGetTimeGapToHead() / 6.0f)
        return false;
    if (_roRow.m_fMaxFlatAhead > 0.0f)
    {
        const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
        const float fAhead = std::min(fPosition + TOUR_FLAT_AHEAD_STRETCH, IRS2_CSplineActor::m_fn_fGetEndOfRacePosition());
        if (fnZoneLength(roRace, fPosition, fAhead, ZONE_MASK_FLAT) > _roRow.m_fMaxFlatAhead)
            return false;
    }
    return true;
}

// The shared core of the attack and counter-attack rules: the row's preconditions, then the
// attack test, or the counter-attack test against the attackers its mask names. A decline
// leaves the slots alone.
int fnRunTourAttackRow(ETourAttackRow _eRow, IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                       float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    const STourAttackRow& roRow = s_aoTourAttackRows[_eRow];
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    float fMinSlope = roRow.m_fMinSlope;
    if (!poGroup || !fnMeetsPreconditions(roRow, _poStrategy, _poCyclist, poGroup, &fMinSlope))
        return RULES_DECLINE;
    const float fLow = fnByStageLength(roRow.m_oLowPercent.m_fShort, roRow.m_oLowPercent.m_fLong);
    const float fHigh = fnByStageLength(roRow.m_oHighPercent.m_fShort, roRow.m_oHighPercent.m_fLong);
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    int eTactic = RULES_DECLINE;
    if (roRow.m_eCounter == TOUR_ATTACK)
    {
        eTactic = IRS2_fnRuleTryAttack(&fEffort, &poTarget, _poCyclist, _poStrategy, fLow, fHigh, roRow.m_iSensations, fMinSlope,
                                       RULES_ANY_SLOPE, true);
    }
    else
    {
        const int iMask = roRow.m_eCounter == TOUR_COUNTER_LATE_LEADERS ? TOUR_LATE_LEADER_TYPES : RULES_ANY_LEADER_TYPE;
        eTactic = IRS2_fnRuleTryCounterAttack(&fEffort, _poStrategy, _poCyclist, &poTarget, fLow, fHigh, roRow.m_iSensations, fMinSlope,
                                              RULES_ANY_SLOPE, iMask, iMask, RULES_COUNTER_RANGE, true);
    }
    if (eTactic == RULES_DECLINE)
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, fEffort, poTarget, eTactic);
}

} // namespace

bool IRS2_fnRefusesRelayTour(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    const int iTeam = poTeam ? poTeam->m_fn_iGetTeamIndex() : -1;
    if (!poGroup || iTeam < 0 || iTeam >= IRS2_CPeloton::s_iMaxTeams)
        return false;
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const int iTeamMask = poTeam->m_fn_iGetLeaderTypeMask();
    const int iTeamMaskHere = poGroup->m_aiTeamMasks[iTeam];

    // 1. Another team outnumbers his in a group of some size.
    const int a = poGroup->m_aiTeamCounts[iTeam];
    const int b = poGroup->m_iLargestTeamCount;
    const int c = poGroup->m_fn_iGetNumCyclists();
    if (c > TOUR_OUTNUMBERED_MIN_GROUP && c / 3 < b && 3 * a < 2 * b)
        return true;

    // 2. A rival of another team rides with him: his team has a rival's type to defend but not
    //    here, or, holding none himself, the road climbs.
    for (int i = 0; i < c; ++i)
    {
        IRS2_CAbstractCyclist* poOther = poGroup->m_fn_poGetCyclist(i);
        if (!poOther || poOther->m_fn_poGetTeam() == poTeam || !fnIsRival(roRace, poOther))
            continue;
        if ((iTeamMask & TOUR_RIVAL_TYPES) && !(iTeamMaskHere & TOUR_RIVAL_TYPES))
            return true;
        if (fnHoldsType(_poCyclist, TOUR_RIVAL_TYPES))
            continue;
        if (fnSlope(_poCyclist) > TOUR_RIVAL_CLIMB_SLOPE)
            return true;
    }

    // 3. Only a team leading the race or riding for the sprint, with nobody of those types here...
    if (!(iTeamMask & TOUR_LEADING_TYPES) || (iTeamMaskHere & TOUR_LEADING_TYPES))
        return false;
    // 4. ... leaves its rider up the road to sit on until he has ridden a share of the stage
    //    ahead, the larger the bigger the group.
    const float fStageLength = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
    if (fStageLength <= 0.0f)
        return false;
    const float fShare = 0.25f + 0.15f * Math_fnGetRatio(static_cast<float>(c), 4.0f, 10.0f);
    return _poCyclist->m_fn_fGetEscapeDistance() / fStageLength < fShare;
}

// Each attack or counter-attack below is its row of the table.
int IRS2_fnRuleTourCounterAttackT1(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_T1_COUNTER, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourAttackT1(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_T1_ATTACK, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourCounterAttackT2(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_T2_COUNTER, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourAttackT2(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_T2_ATTACK, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourAttackPositionT(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (fPercent < 40.0f || fPercent > fnByStageLength(60.0f, 70.0f))
        return RULES_DECLINE;
    return fnDecide(_pfEffortFactor, _ppoTarget, 1.0f, nullptr, eAI_Tactic_AttackPositionAlone);
}

int IRS2_fnRuleTourCounterAttackAtTheEndFlat(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_FLAT_COUNTER_AT_THE_END, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourCounterAttackAtTheEndHill(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_HILL_COUNTER_AT_THE_END, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourCounterAttackAtTheEndMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                                 float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_MOUNTAIN_COUNTER_AT_THE_END, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourSeLaDonneAtTheEndHill(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_HILL_SE_LA_DONNE, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourSeLaDonneAtTheEndMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunTourAttackRow(ROW_MOUNTAIN_SE_LA_DONNE, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourAttackAtTheEndHill(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    // The hills' last climbs are short: from 76 % (84 % on a longer stage), at most 500 of
    // climbing left of which 200 in the next 500, however many attacks went.
    constexpr IRS2_SLastClimbAttack TOUR_HILL_LAST_CLIMB = {76.0f, 84.0f, 500.0f, 200.0f, false};
    return IRS2_fnRuleAttackOnTheLastClimb(TOUR_HILL_LAST_CLIMB, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourAttackAtTheEndMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                          IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation* _poExplanation)
{
    // The one-day mountain race's attack as it stands.
    return IRS2_fnRuleMountainAttackAtTheEnd(_poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget, _poExplanation);
}

int IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderHill(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                                     float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    // After a marked leader or the race leader's team leader (LTEM): from 70 % (80 %), where 150
    // of the next 400 climb.
    constexpr IRS2_SCatchUpLeaderAttack TOUR_HILL_CATCH_UP = {70.0f, 80.0f, 400.0f, 150.0f, fnTypeBit(eRaceLeaderType_LTEM)};
    return IRS2_fnRuleAttackToCatchUpLeader(TOUR_HILL_CATCH_UP, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourAttackAtTheEndToCatchUpLeaderMountain(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                                                         float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget,
                                                         IRS2_CRuleExplanation*)
{
    // From 60 % (70 %), where 250 of the next 300 climb.
    constexpr IRS2_SCatchUpLeaderAttack TOUR_MOUNTAIN_CATCH_UP = {60.0f, 70.0f, 300.0f, 250.0f, fnTypeBit(eRaceLeaderType_LTEM)};
    return IRS2_fnRuleAttackToCatchUpLeader(TOUR_MOUNTAIN_CATCH_UP, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleTourHardenAtTheEnd(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    constexpr int TOUR_HARDEN_STEPS = 4;
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (fPercent < 75.0f)
        return RULES_DECLINE;
    classic_rules::fnActivate(_poCyclist, TOUR_HARDEN_STEPS);
    return fnDecide(_pfEffortFactor, _ppoTarget, 0.8f + 0.2f * Math_fnGetRatio(fPercent, 70.0f, 85.0f), nullptr, eAI_Tactic_Harden);
}
