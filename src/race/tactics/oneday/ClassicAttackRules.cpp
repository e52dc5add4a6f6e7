// The one-day race's attacks and counter-attacks, each a row of one table of parameters run
// through a shared core, and the late-race rules of the leaders on hilly, mountain and cobbled
// races (see ClassicAttackRules.h).
#include "race/tactics/oneday/ClassicAttackRules.h"

#include "race/common/SplineInfo.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"
#include "race/server/field/AbstractCyclistManager.h"
#include "race/server/field/Peloton.h"
#include "race/server/field/StrategicGroup.h"
#include "race/server/field/Team.h"
#include "race/tactics/strategy/NormalStrategy.h"
#include "race/tactics/common/RuleTests.h"
#include "stage/RaceSpline.h"

#include <algorithm>

namespace {

constexpr int RULES_DECLINE = eAI_Tactic_NotInitialized;
constexpr float RULES_ANY_SLOPE = 3.4028235e38f;
constexpr float RULES_COUNTER_RANGE = 12.8f;
constexpr int RULES_ANY_LEADER_TYPE = (1 << 18) - 1;
// Sensation masks: normal or on fire, on fire only.
constexpr int ANY_FEEL = 3;
constexpr int FIRE = 2;
// A race shorter than this is a short one, whose late-race windows open earlier.
constexpr float RULES_SHORT_RACE_LENGTH = 13500.0f;
// The rating a climber's or a cobble rider's characteristic must reach to attack alone.
constexpr float RULES_SPECIALIST_LEVEL = 67.0f;
// Climbs: the slope of a real climb, and the slope on which a leader's teammates are sent away
// in a leading group.
constexpr float RULES_CLIMB_SLOPE = 0.05f;
constexpr float RULES_RISE_SLOPE = 0.01f;
// A teammate sent to attack keeps to it for this long, as a Marlou.
constexpr float RULES_LAUNCH_LOCK_SECONDS = 60.0f;
constexpr int RULES_STEPS_HARDEN = 4;

// A threshold that is lower on short races: the first value there, the second otherwise.
struct SByLength
{
    float m_fShort;
    float m_fNormal;
};

float fnRaceLength()
{
    return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - IRS2_CSplineActor::m_fn_fGetStartOfRacePosition();
}

float fnPick(const SByLength& _roThreshold)
{
    return fnRaceLength() < RULES_SHORT_RACE_LENGTH ? _roThreshold.m_fShort : _roThreshold.m_fNormal;
}

float fnRemaining(const IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_CSplineActor::m_fn_fGetEndOfRacePosition() - _poCyclist->m_fn_fGetSplinePosition();
}

// The length of the zones of a mask between two places (0 without a zone table).
float fnZoneLength(const IRS2_CNormalStrategy* _poStrategy, float _fFrom, float _fTo, int _iZoneMask)
{
    const SplineInfo* poZones = _poStrategy->m_fn_roGetRace().m_fn_poGetZoneTable();
    if (!poZones)
        return 0.0f;
    return poZones->m_fn_fGetRemainingZoneLength(_fFrom, _iZoneMask) - poZones->m_fn_fGetRemainingZoneLength(_fTo, _iZoneMask);
}

// The climbing left to the finish from the rider, and how much of it lies in the next stretch of
// a length: a leader attacks where the last climb starts in earnest.
void fnClimbToFinish(const IRS2_CNormalStrategy* _poStrategy, const IRS2_CAbstractCyclist* _poCyclist, float _fStretch,
                     float* _pfToFinish, float* _pfInStretch)
{
    const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
    const float fEnd = IRS2_CSplineActor::m_fn_fGetEndOfRacePosition();
    *_pfToFinish = fnZoneLength(_poStrategy, fPosition, fEnd, ZONE_MASK_CLIMB);
    *_pfInStretch = *_pfToFinish - fnZoneLength(_poStrategy, std::min(fPosition + _fStretch, fEnd), fEnd, ZONE_MASK_CLIMB);
}

bool fnIsOnFire(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist->m_fn_iGetShownSensation() == eSensationType_OnFire;
}

bool fnIsOnCobbles(const IRS2_CAbstractCyclist* _poCyclist)
{
    const CRaceSpline* poSpline = IRS2_CSplineActor::s_poSpline;
    return poSpline && poSpline->fnGetSampleTag(_poCyclist->m_fn_fGetSplinePosition()) == 1;
}

float fnSlope(const IRS2_CAbstractCyclist* _poCyclist)
{
    return IRS2_CSplineActor::s_poSpline ? _poCyclist->m_fn_fGetHalfSlope() : 0.0f;
}

float fnEnergy(const IRS2_CAbstractCyclist* _poCyclist)
{
    const AbstractCyclistPhysio* poPhysio = _poCyclist->m_fn_poGetPhysio();
    return poPhysio ? poPhysio->m_fn_fGetBlueEnergyPercent() : 0.0f;
}

// The lowest leader type a mask holds, 0 for none.
int fnPrimaryLeaderType(int _iMask)
{
    for (int t = 0; t < 18; ++t)
        if (_iMask & (1 << t))
            return t;
    return 0;
}

bool fnPullsRelay(const IRS2_CAbstractCyclist* _poCyclist)
{
    return _poCyclist && _poCyclist->m_fn_eGetRole() == eAI_Role_RelayRelayer && _poCyclist->m_fn_eGetAction() != eAI_Action_RelayFollow;
}

// --- The attack and counter-attack rows -------------------------------------------------------

// What a row asks of the race before its attack or counter-attack test.
enum : unsigned
{
    PRE_FEW_ATTACKS = 1u << 0,           // the group launched at most 2 attacks
    PRE_NEAR_GROUP_HEAD = 1u << 1,       // within 24 of the group's head
    PRE_ROAD_LEFT = 1u << 2,             // at least 50 to the finish
    PRE_EASY_PACE = 1u << 3,             // the group rides easy for him
    PRE_FEW_WORKING_TEAMMATES = 1u << 4, // at most 2 teammates of other strategic groups pull here
    PRE_NOT_DANGEROUS_TEAM = 1u << 5,    // his team holds no dangerous sprinter's type
    PRE_ON_COBBLES = 1u << 6,            // on a cobbled section
    PRE_LITTLE_FLAT_AHEAD = 1u << 7,     // at most 500 of flat in the next 1500
    PRE_LAST_CLIMB = 1u << 8,            // before the very end, on the last climb's steep start
    PRE_GAP_UNLESS_LEADING = 1u << 9,    // the time-gap limit does not hold in the leading group
};

// The leader types an attacker ahead must have for a counter-attack, by his kind of control.
enum ECounterMask
{
    COUNTER_NONE,      // an attack row
    COUNTER_ANY,
    COUNTER_TACHES,    // the race's outsiders to watch
    COUNTER_MARKED,    // the marked leaders
    COUNTER_DANGEROUS, // the dangerous leaders
};

enum ECharacteristic
{
    CHARAC_NONE,
    CHARAC_MOUNTAIN,
    CHARAC_COBBLE,
};

// The minimum slope of the flat-race punchers: a rider who climbs better than he rides the flat
// waits for a rise.
constexpr float SLOPE_BY_RIDER = -1.0f;

struct SAttackRow
{
    SByLength m_oLowPercent;
    SByLength m_oHighPercent;
    int m_iSensations;
    float m_fMinSlope;
    float m_fMaxTimeGap; // 0: no limit
    ECharacteristic m_eCharacteristic;
    ECounterMask m_ePlayerMask;
    ECounterMask m_eComputerMask;
    unsigned m_uPreconditions;
};

enum EAttackRow
{
    ROW_A1, ROW_C1, ROW_A2, ROW_C2, ROW_A3, ROW_C3, ROW_A4, ROW_C4, ROW_A5, ROW_A6, ROW_A7,
    ROW_C5, ROW_C6, ROW_C7, ROW_A8, ROW_A9, ROW_A10, ROW_A11, ROW_A12, ROW_A13, ROW_C8,
    ROW_COUNT
};

// One row per rule: A attacks, C counters; a threshold {a, b} takes a on short races. "On fire"
// is the sensation mask FIRE (the rows that ask for it have that mask and nothing more). Every
// row has no upper slope, a counter range of 12.8 and marks the rider as attacking.
// clang-format off
constexpr SAttackRow s_aoAttackRows[ROW_COUNT] = {
    //            pct from        pct to            feel      min slope       gap    charac           player             computer           preconditions
    /* A1  */ {{ 0.0f,  0.0f}, { 30.0f,  30.0f}, FIRE,     -0.01f,         15.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_FEW_ATTACKS | PRE_NEAR_GROUP_HEAD | PRE_GAP_UNLESS_LEADING | PRE_EASY_PACE | PRE_FEW_WORKING_TEAMMATES},
    /* C1  */ {{ 0.0f,  0.0f}, { 30.0f,  30.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_ANY,       COUNTER_ANY,       PRE_FEW_WORKING_TEAMMATES},
    /* A2  */ {{88.0f, 88.0f}, {100.0f, 100.0f}, FIRE,     SLOPE_BY_RIDER,  0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_NOT_DANGEROUS_TEAM},
    /* C2  */ {{85.0f, 85.0f}, {100.0f, 100.0f}, ANY_FEEL, SLOPE_BY_RIDER,  0.0f, CHARAC_NONE,     COUNTER_ANY,       COUNTER_ANY,       0},
    /* A3  */ {{70.0f, 70.0f}, { 90.0f,  90.0f}, FIRE,     SLOPE_BY_RIDER,  0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_NOT_DANGEROUS_TEAM},
    /* C3  */ {{70.0f, 70.0f}, {100.0f, 100.0f}, ANY_FEEL, SLOPE_BY_RIDER,  0.0f, CHARAC_NONE,     COUNTER_ANY,       COUNTER_ANY,       PRE_NOT_DANGEROUS_TEAM},
    /* A4  */ {{30.0f, 30.0f}, { 70.0f,  70.0f}, FIRE,     -0.01f,         18.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_NOT_DANGEROUS_TEAM},
    /* C4  */ {{30.0f, 30.0f}, { 70.0f,  70.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_ANY,       COUNTER_ANY,       PRE_NOT_DANGEROUS_TEAM},
    /* A5  */ {{65.0f, 75.0f}, {100.0f, 100.0f}, FIRE,     -0.01f,          0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_NEAR_GROUP_HEAD},
    /* A6  */ {{75.0f, 85.0f}, {100.0f, 100.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_NEAR_GROUP_HEAD | PRE_ROAD_LEFT},
    /* A7  */ {{40.0f, 40.0f}, { 60.0f,  70.0f}, FIRE,     -0.01f,         36.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_FEW_ATTACKS},
    /* C5  */ {{65.0f, 75.0f}, {100.0f, 100.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_ANY,       COUNTER_ANY,       0},
    /* C6  */ {{40.0f, 40.0f}, { 60.0f,  70.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_TACHES,    COUNTER_ANY,       0},
    /* C7  */ {{50.0f, 60.0f}, { 70.0f,  80.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_MARKED,    COUNTER_MARKED,    0},
    /* A8  */ {{60.0f, 70.0f}, {100.0f, 100.0f}, FIRE,      0.05f,          0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_LITTLE_FLAT_AHEAD | PRE_NEAR_GROUP_HEAD},
    /* A9  */ {{72.0f, 80.0f}, {100.0f, 100.0f}, ANY_FEEL,  0.05f,          0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_FEW_ATTACKS | PRE_NEAR_GROUP_HEAD | PRE_ROAD_LEFT | PRE_LAST_CLIMB},
    /* A10 */ {{30.0f, 30.0f}, { 60.0f,  60.0f}, FIRE,      0.05f,          0.0f, CHARAC_MOUNTAIN, COUNTER_NONE,      COUNTER_NONE,      PRE_FEW_ATTACKS},
    /* A11 */ {{85.0f, 85.0f}, {100.0f, 100.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_ON_COBBLES},
    /* A12 */ {{30.0f, 30.0f}, { 60.0f,  60.0f}, FIRE,      0.05f,         36.0f, CHARAC_COBBLE,   COUNTER_NONE,      COUNTER_NONE,      PRE_FEW_ATTACKS},
    /* A13 */ {{80.0f, 80.0f}, {100.0f, 100.0f}, FIRE,     -0.01f,          0.0f, CHARAC_NONE,     COUNTER_NONE,      COUNTER_NONE,      PRE_ON_COBBLES},
    /* C8  */ {{80.0f, 80.0f}, {100.0f, 100.0f}, ANY_FEEL, -0.01f,          0.0f, CHARAC_NONE,     COUNTER_MARKED,    COUNTER_DANGEROUS, PRE_ON_COBBLES},
};
// clang-format on

// The last climb: past 85 % of a short race (93 % of a longer one) anywhere, before that only
// where the climbing left and the climbing of the next 500 are within the rule's limits.
constexpr SByLength LAST_CLIMB_ANYWHERE = {85.0f, 93.0f};
constexpr float LAST_CLIMB_STRETCH = 500.0f;

// Rule A9's limits: at most 1000 of climbing left, 400 of it in the next 500.
struct SLastClimb
{
    float m_fMaxClimbLeft;
    float m_fMinClimbAhead;
};
constexpr SLastClimb A9_LAST_CLIMB = {1000.0f, 400.0f};

int fnCounterMask(IRS2_CAbstractRace& _roRace, ECounterMask _eMask)
{
    switch (_eMask)
    {
    case COUNTER_ANY:
        return RULES_ANY_LEADER_TYPE;
    case COUNTER_TACHES:
        return _roRace.m_fn_iGetProperty(ePropertyType_TachesBitField);
    case COUNTER_MARKED:
        return _roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField);
    case COUNTER_DANGEROUS:
        return _roRace.m_fn_iGetProperty(ePropertyType_DangerousLeadersBitField);
    case COUNTER_NONE:
        break;
    }
    return 0;
}

bool fnMeetsPreconditions(const SAttackRow& _roRow, const SLastClimb& _roLastClimb, IRS2_CNormalStrategy* _poStrategy,
                          IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    const unsigned u = _roRow.m_uPreconditions;
    if ((u & PRE_FEW_ATTACKS) && _poGroup->m_iNumAttackers > 2)
        return false;
    if ((u & PRE_NEAR_GROUP_HEAD) && _poCyclist->m_fn_fGetGapToGroupHead() > 24.0f)
        return false;
    if ((u & PRE_ROAD_LEFT) && fnRemaining(_poCyclist) < 50.0f)
        return false;
    if (_roRow.m_fMaxTimeGap > 0.0f && _poCyclist->m_fn_fGetTimeGapToHead() > _roRow.m_fMaxTimeGap &&
        !((u & PRE_GAP_UNLESS_LEADING) && _poGroup->m_iIndex == 0))
        return false;
    if ((u & PRE_EASY_PACE) && !IRS2_fnGroupRidesEasy(_poCyclist, _poGroup))
        return false;
    if ((u & PRE_FEW_WORKING_TEAMMATES) && IRS2_fnCountWorkingTeammates(_poCyclist, _poGroup) > 2)
        return false;
    if (u & PRE_NOT_DANGEROUS_TEAM)
    {
        const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
        if (poTeam && (poTeam->m_fn_iGetLeaderTypeMask() & roRace.m_fn_iGetProperty(ePropertyType_DangerousSprintersBitField)))
            return false;
    }
    if ((u & PRE_ON_COBBLES) && !fnIsOnCobbles(_poCyclist))
        return false;
    if (u & PRE_LITTLE_FLAT_AHEAD)
    {
        const float fPosition = _poCyclist->m_fn_fGetSplinePosition();
        const float fAhead = std::min(fPosition + 1500.0f, IRS2_CSplineActor::m_fn_fGetEndOfRacePosition());
        if (fnZoneLength(_poStrategy, fPosition, fAhead, ZONE_MASK_FLAT) > 500.0f)
            return false;
    }
    if ((u & PRE_LAST_CLIMB) && _poCyclist->m_fn_fGetRacePercentage() < fnPick(LAST_CLIMB_ANYWHERE))
    {
        float d = 0.0f;
        float fSteep = 0.0f;
        fnClimbToFinish(_poStrategy, _poCyclist, LAST_CLIMB_STRETCH, &d, &fSteep);
        if (d > _roLastClimb.m_fMaxClimbLeft || fSteep < _roLastClimb.m_fMinClimbAhead)
            return false;
    }
    const IRS2_SCyclistCharacs& roCharacs = _poCyclist->m_fn_roGetCharacs();
    if (_roRow.m_eCharacteristic == CHARAC_MOUNTAIN && roCharacs.m_fMountain < RULES_SPECIALIST_LEVEL)
        return false;
    if (_roRow.m_eCharacteristic == CHARAC_COBBLE && roCharacs.m_fCobble < RULES_SPECIALIST_LEVEL)
        return false;
    return true;
}

// The shared core of the attack and counter-attack rules: the row's preconditions, then the
// attack test, or the counter-attack test against the attackers its masks name.
int fnRunAttackRow(const SAttackRow& _roRow, const SLastClimb& _roLastClimb, IRS2_CNormalStrategy* _poStrategy,
                   IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    if (!poGroup || !fnMeetsPreconditions(_roRow, _roLastClimb, _poStrategy, _poCyclist, poGroup))
        return RULES_DECLINE;
    float fMinSlope = _roRow.m_fMinSlope;
    if (fMinSlope == SLOPE_BY_RIDER)
    {
        const IRS2_SCyclistCharacs& roCharacs = _poCyclist->m_fn_roGetCharacs();
        fMinSlope = roCharacs.m_fHill < roCharacs.m_fPlain ? -0.01f : 0.035f;
    }
    float fEffort = 1.0f;
    IRS2_CAbstractCyclist* poTarget = nullptr;
    int eTactic = RULES_DECLINE;
    const float fLow = fnPick(_roRow.m_oLowPercent);
    const float fHigh = fnPick(_roRow.m_oHighPercent);
    if (_roRow.m_ePlayerMask == COUNTER_NONE)
    {
        eTactic = IRS2_fnRuleTryAttack(&fEffort, &poTarget, _poCyclist, _poStrategy, fLow, fHigh, _roRow.m_iSensations, fMinSlope,
                                       RULES_ANY_SLOPE, true);
    }
    else
    {
        IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
        eTactic = IRS2_fnRuleTryCounterAttack(&fEffort, _poStrategy, _poCyclist, &poTarget, fLow, fHigh, _roRow.m_iSensations, fMinSlope,
                                              RULES_ANY_SLOPE, fnCounterMask(roRace, _roRow.m_ePlayerMask),
                                              fnCounterMask(roRace, _roRow.m_eComputerMask), RULES_COUNTER_RANGE, true);
    }
    if (eTactic == RULES_DECLINE)
        return RULES_DECLINE;
    *_pfEffortFactor = fEffort;
    *_ppoTarget = poTarget;
    return eTactic;
}

int fnRunAttackRow(EAttackRow _eRow, IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                   IRS2_CAbstractCyclist** _ppoTarget)
{
    return fnRunAttackRow(s_aoAttackRows[_eRow], A9_LAST_CLIMB, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

// --- The late-race rules of the leaders ------------------------------------------------------

void fnActivate(IRS2_CAbstractCyclist* _poCyclist, int _iSteps)
{
    IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    if (poStrategic && !poStrategic->m_fn_bIsLocked())
        poStrategic->m_fn_vActivate(_iSteps, 0);
}

// "Mets Le Feu": the best leader of a small group sends a teammate up the road, the one already
// attacking if any, as soon as two of them have the legs for it (one in a group under 8).
int fnSetTheRaceAlight(IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    if (!poGroup || !poStrategic || poGroup->m_aiBestRanks[eRatingType_Leader] < _poCyclist->m_fn_iGetRatingRank(eRatingType_Leader))
        return RULES_DECLINE;
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (fPercent < fnPick({60.0f, 70.0f}) || fPercent > 95.0f || poGroup->m_fn_iGetNumCyclists() > 15 ||
        poStrategic->m_fn_iGetNumTeammates() <= 0)
        return RULES_DECLINE;
    int iWithEnergy = 0;
    IRS2_CAbstractCyclist* poLastWithEnergy = nullptr;
    IRS2_CAbstractCyclist* poAttacking = nullptr;
    for (int i = 0; i < poStrategic->m_fn_iGetNumTeammates(); ++i)
    {
        const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
        IRS2_CAbstractCyclist* poTeammate = poMember ? poMember->m_poCyclist : nullptr;
        if (!poTeammate)
            continue;
        if (poTeammate->m_fn_bHasEnergyToAttack())
        {
            ++iWithEnergy;
            poLastWithEnergy = poTeammate;
        }
        const int eRole = poTeammate->m_fn_eGetRole();
        if (!poAttacking && (eRole == eAI_Role_Attacker || eRole == eAI_Role_AttackCounter))
            poAttacking = poTeammate;
    }
    if (iWithEnergy < 2 && !(iWithEnergy == 1 && poGroup->m_fn_iGetNumCyclists() < 8))
        return RULES_DECLINE;
    *_pfEffortFactor = 1.0f;
    *_ppoTarget = poAttacking ? poAttacking : poLastWithEnergy;
    return eAI_Tactic_MetsLeFeuAuBitume;
}

// The climb rules for teammates: which teammates of the leader's strategic group may be sent.
enum ELaunchKind
{
    LAUNCH_CLIMBERS, // on a real climb, the good climbers
    LAUNCH_ANYONE,   // on any rise, whoever has the legs
};

void fnLaunchTeammates(IRS2_CAbstractCyclist* _poCyclist, ELaunchKind _eKind)
{
    const IRS2_CStrategicGroup* poStrategic = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    if (!poStrategic)
        return;
    const float fMinSlope = _eKind == LAUNCH_CLIMBERS ? RULES_CLIMB_SLOPE : RULES_RISE_SLOPE;
    for (int i = 0; i < poStrategic->m_fn_iGetNumTeammates(); ++i)
    {
        const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
        IRS2_CAbstractCyclist* poTeammate = poMember ? poMember->m_poCyclist : nullptr;
        if (!poTeammate || fnSlope(poTeammate) <= fMinSlope || !poTeammate->m_fn_bHasEnergyToAttack() || !fnIsOnFire(poTeammate))
            continue;
        if (_eKind == LAUNCH_CLIMBERS && poTeammate->m_fn_roGetCharacs().m_fMountain <= RULES_SPECIALIST_LEVEL)
            continue;
        IRS2_fnLaunchTeammateAttack(poTeammate);
    }
}

} // namespace

int IRS2_fnCountWorkingTeammates(IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    if (!poTeam)
        return 0;
    const IRS2_CStrategicGroup* poOwn = _poCyclist->m_fn_roGetStrategicGroupMember().m_poGroup;
    int n = 0;
    for (int g = 0; g < poTeam->m_fn_iGetNumStrategicGroups(); ++g)
    {
        const IRS2_CStrategicGroup* poStrategic = poTeam->m_fn_poGetStrategicGroup(g);
        const IRS2_CAbstractCyclist* poLeader = poStrategic ? poStrategic->m_fn_poGetLeaderCyclist() : nullptr;
        if (poStrategic == poOwn || !poLeader || poLeader->m_fn_poGetGroup() != _poGroup)
            continue;
        n += fnPullsRelay(poLeader) ? 1 : 0;
        for (int i = 0; i < poStrategic->m_fn_iGetNumTeammates(); ++i)
        {
            const IRS2_SStrategicGroupMember* poMember = poStrategic->m_fn_poGetTeammate(i);
            n += poMember && fnPullsRelay(poMember->m_poCyclist) ? 1 : 0;
        }
    }
    return n;
}

bool IRS2_fnGroupRidesEasy(const IRS2_CAbstractCyclist* _poCyclist, const IRS2_CPeloton* _poGroup)
{
    const int n = _poGroup->m_fn_iGetNumCyclists();
    if (n <= 0)
        return false;
    return _poGroup->m_fSpeedSum / static_cast<float>(n) <= _poCyclist->m_fn_fGetSpeedForPowerHere(70.0f);
}


void IRS2_fnLaunchTeammateAttack(IRS2_CAbstractCyclist* _poTeammate)
{
    if (IRS2_CPeloton* poGroup = _poTeammate->m_fn_poGetGroup())
        poGroup->m_fn_vMarkAttacker(_poTeammate);
    else
        _poTeammate->m_fn_vSetAttackTimer(5.0f);
    _poTeammate->m_fn_vSetDecisionLocked(1);
    _poTeammate->m_fn_vSetDecisionLockTime(RULES_LAUNCH_LOCK_SECONDS);
    _poTeammate->m_fn_vSetTactic(eAI_Tactic_Attack);
    _poTeammate->m_fn_vSetLeaderTypeMask(1 << eLeaderType_Marlou);
}

// Each rule below is its row of the table.
int IRS2_fnRuleMarlouAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A1, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleMarlouCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C1, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleFlatPuncherAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                 IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A2, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleFlatPuncherCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C2, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleFlatPuncherOutsiderAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A3, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleFlatPuncherOutsiderCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                          IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C3, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleDemenageurAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A4, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleDemenageurCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                 IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C4, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleHillSeLaDonneAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A5, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleHillAttackAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A6, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleHillElectronAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                  IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A7, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleLeaderCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C5, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleElectronCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                               IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C6, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleLeaderOutsiderCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                     IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C7, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleMountainSeLaDonneAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                         IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A8, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleMountainAttackAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A9, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleAttackOnTheLastClimb(const IRS2_SLastClimbAttack& _roLimits, IRS2_CNormalStrategy* _poStrategy,
                                    IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    SAttackRow oRow = s_aoAttackRows[ROW_A9];
    oRow.m_oLowPercent = {_roLimits.m_fFromShort, _roLimits.m_fFromLong};
    if (!_roLimits.m_bFewAttacks)
        oRow.m_uPreconditions &= ~PRE_FEW_ATTACKS;
    return fnRunAttackRow(oRow, {_roLimits.m_fMaxClimbLeft, _roLimits.m_fMinClimbAhead}, _poStrategy, _poCyclist, _pfEffortFactor,
                          _ppoTarget);
}

int IRS2_fnRuleMountainElectronAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                      IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A10, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleCobbleAttackAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                    IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A11, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleCobbleElectronAttack(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                    IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A12, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleCobbleOutsiderAttackAtTheEnd(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                            IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_A13, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleCobbleCounter(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnRunAttackRow(ROW_C8, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleMetsLeFeuHill(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    return fnSetTheRaceAlight(_poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleMetsLeFeuMountain(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                 IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    if (fnSlope(_poCyclist) < RULES_CLIMB_SLOPE)
        return RULES_DECLINE;
    return fnSetTheRaceAlight(_poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleAttackAtTheEndToCatchUpLeader(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                             IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    // From 60 % (70 % on a longer race), on the last 2000 of climbing where it climbs at least
    // 250 of the next 300, after a marked leader.
    constexpr IRS2_SCatchUpLeaderAttack ONE_DAY_CATCH_UP = {60.0f, 70.0f, 300.0f, 250.0f, 0};
    return IRS2_fnRuleAttackToCatchUpLeader(ONE_DAY_CATCH_UP, _poStrategy, _poCyclist, _pfEffortFactor, _ppoTarget);
}

int IRS2_fnRuleAttackToCatchUpLeader(const IRS2_SCatchUpLeaderAttack& _roLimits, IRS2_CNormalStrategy* _poStrategy,
                                     IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor, IRS2_CAbstractCyclist** _ppoTarget)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const float fFrom = fnPick({_roLimits.m_fFromShort, _roLimits.m_fFromLong});
    if (!poGroup || _poCyclist->m_fn_fGetRacePercentage() < fFrom || poGroup->m_iNumAttackers > 2 ||
        _poCyclist->m_fn_fGetGapToGroupHead() > 24.0f || fnRemaining(_poCyclist) < 50.0f)
        return RULES_DECLINE;
    // On the last 2000 of climbing, where the stretch ahead climbs enough.
    float d = 0.0f;
    float fSteep = 0.0f;
    fnClimbToFinish(_poStrategy, _poCyclist, _roLimits.m_fStretch, &d, &fSteep);
    if (d > 2000.0f || fSteep < _roLimits.m_fMinClimbInStretch)
        return RULES_DECLINE;
    // The gap to the first group up the road holding a marked leader (or a rider of the other
    // types sought): the nearer the summit, the smaller a gap is worth the effort.
    IRS2_CAbstractRace& roRace = _poStrategy->m_fn_roGetRace();
    IRS2_CAbstractCyclistManager* poManager = roRace.m_fn_poGetCyclistManager();
    const int iSought = roRace.m_fn_iGetProperty(ePropertyType_LeadersBitField) | _roLimits.m_iLeaderTypes;
    float a = -1.0f;
    for (int g = 0; poManager && g < poManager->m_fn_iGetNumGroups(); ++g)
    {
        const IRS2_CPeloton* poAhead = poManager->m_fn_poGetGroup(g);
        if (!poAhead || poAhead->m_iIndex >= poGroup->m_iIndex || !poAhead->m_fn_poGetHead() || !(poAhead->m_iGroupMask & iSought))
            continue;
        a = _poCyclist->m_fn_fGetTimeGapToHead() - poAhead->m_fn_poGetHead()->m_fn_fGetTimeGapToHead();
        break;
    }
    if (a < 0.5f + 23.5f * std::clamp((d - 100.0f) / 1900.0f, 0.0f, 1.0f) || fnEnergy(_poCyclist) < 30.0f)
        return RULES_DECLINE;
    return IRS2_fnRuleTryAttack(_pfEffortFactor, _ppoTarget, _poCyclist, _poStrategy, fFrom, 100.0f, ANY_FEEL,
                                RULES_CLIMB_SLOPE, RULES_ANY_SLOPE, true);
}

int IRS2_fnRuleTeammatesAttackOnClimbs(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float*, IRS2_CAbstractCyclist**,
                                       IRS2_CRuleExplanation*)
{
    fnLaunchTeammates(_poCyclist, LAUNCH_CLIMBERS);
    return RULES_DECLINE;
}

int IRS2_fnRuleTeammatesBlowUpTheRace(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float*, IRS2_CAbstractCyclist**,
                                      IRS2_CRuleExplanation*)
{
    const IRS2_CPeloton* poGroup = _poCyclist->m_fn_poGetGroup();
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (!poGroup || poGroup->m_iIndex != 0 || fPercent < 30.0f || fPercent > 70.0f)
        return RULES_DECLINE;
    // Only a team of specialists, none of them a plain leader, blows the race up this early.
    const IRS2_CTeam* poTeam = _poCyclist->m_fn_poGetTeam();
    for (int i = 0; poTeam && i < poTeam->m_fn_iGetNumCyclists(); ++i)
    {
        const IRS2_CAbstractCyclist* poRider = poTeam->m_fn_poGetMember(i);
        const int t = poRider ? fnPrimaryLeaderType(poRider->m_fn_iGetLeaderTypeMask()) : 0;
        if (t < 1 || t > 17)
            return RULES_DECLINE;
    }
    fnLaunchTeammates(_poCyclist, LAUNCH_ANYONE);
    return RULES_DECLINE;
}

int IRS2_fnRuleEcremageSurLesPaves(IRS2_CNormalStrategy*, IRS2_CAbstractCyclist* _poCyclist, float* _pfEffortFactor,
                                   IRS2_CAbstractCyclist** _ppoTarget, IRS2_CRuleExplanation*)
{
    const float fPercent = _poCyclist->m_fn_fGetRacePercentage();
    if (fPercent < 30.0f || fPercent > 60.0f || !fnIsOnCobbles(_poCyclist))
        return RULES_DECLINE;
    fnActivate(_poCyclist, RULES_STEPS_HARDEN);
    *_pfEffortFactor = 1.0f;
    *_ppoTarget = nullptr;
    return eAI_Tactic_Harden;
}
