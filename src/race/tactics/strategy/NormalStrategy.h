// IRS2_CNormalStrategy: the tactics of a road race: the rule containers of one-day races (by
// eLeaderType) and of stage races (by eRaceLeaderType), the decision step that evaluates them
// for the leaders of a team's strategic groups, and the team's default effort after its
// tactics. The race owns it through the strategy seam of the race server.
#pragma once

#include "race/server/field/Strategy.h"
#include "race/tactics/common/RulesContainer.h"

class IRS2_CAbstractCyclist;
class IRS2_CAbstractRace;
class IRS2_CStrategicGroup;

// What a team's leader knows of the riders ahead of his group, as the last refresh for his team
// left it: per team the riders ahead; for his own team's riders ahead and for the others their
// combined leader types and best rating ranks (32767 for none); the others' best virtual
// classification time. The key is the race position of the group head it was counted for.
struct IRS2_SSituation
{
    static constexpr int s_iMaxTeams = 25;
    static constexpr int s_iNumRanks = 6;
    static constexpr int s_iNoRank = 32767;

    const IRS2_CTeam* m_apoTeams[s_iMaxTeams] = {};
    int m_aiRidersAhead[s_iMaxTeams] = {};
    int m_aiOwnMask[s_iMaxTeams] = {};
    int m_aiOtherMask[s_iMaxTeams] = {};
    int m_aaiOwnBestRanks[s_iMaxTeams][s_iNumRanks] = {};
    int m_aaiOtherBestRanks[s_iMaxTeams][s_iNumRanks] = {};
    float m_afBestOtherVirtualTime[s_iMaxTeams] = {};
    int m_aiCacheKey[s_iMaxTeams] = {};

    // A team's index in the tables, given on first sight; -1 (reported) once they are full.
    int m_fn_iGetTeamIndex(const IRS2_CTeam* _poTeam);
};

// The rating kinds of the day; rating r is ranked with the manager's sort criterion r + 1.
enum eRatingType
{
    eRatingType_Leader = 0,
    eRatingType_Puncher = 1,
    eRatingType_Sprinter = 2,
    eRatingType_AttackPosition = 3,
    eRatingType_Random = 4,
    eRatingType_None = 5,
};

// How the one-day set-up finds each leader type: the rating it ranks by, the band of ranks (as
// fractions of the field, both ends included) and the weight of its share of domestiques.
// A type of rating none, or of band 0 to 0, is never found.
struct IRS2_SLeaderFinder
{
    int m_aiRatingType[eLeaderType_Number];
    float m_afBandLow[eLeaderType_Number] = {};
    float m_afBandHigh[eLeaderType_Number] = {};
    float m_afWeight[eLeaderType_Number] = {};

    IRS2_SLeaderFinder();
};

// The leader-type tables the strategic groups consult, for the 18 types of either race: the
// share of the race in which a type may lead and the types it needs beside it; the distance to
// a checkpoint of a kind under which it stops leading, and the types it needs for that.
void IRS2_fnResetLeaderTypeTables();
void IRS2_fnSetLeaderTypeProgressWindow(int _eLeaderType, int _iCompanionMask, float _fLow, float _fHigh);
void IRS2_fnSetLeaderTypeCheckpointRule(int _eLeaderType, int _iCompanionMask, float _fDistance, int _bMountain);
// True when every type a rider's mask holds (below the number of types) is inside its window at
// a race progress (0..1) and finds one of its companions in a group's mask: the rider then works
// for them. A window whose high end is below its low end wraps around.
bool IRS2_fnCheckLeaderTypeProgressWindow(int _iRiderMask, int _iTeamMask, float _fProgress, int _iNumTypes);
// True when no type he holds is nearer than its distance to a checkpoint of its kind and every
// one finds one of its second companions in the group's mask.
bool IRS2_fnCheckLeaderTypeCheckpointRule(int _iRiderMask, int _iTeamMask, float _fDistance, int _bMountain, int _iNumTypes);

// The ratings a stage race assigns its leader types by (values 0..100 or so; a negative value
// never qualifies).
enum eStageRating
{
    eStageRating_None = 0,
    eStageRating_General = 1,
    eStageRating_GeneralReversed = 2,
    eStageRating_RaceLeader = 3,
    eStageRating_MountainJersey = 4,
    eStageRating_PointsJersey = 5,
    eStageRating_Sprinter = 6,
    eStageRating_Rouleur = 7,
    eStageRating_Climber = 8,
    eStageRating_Profile = 9,
    eStageRating_Domestique = 10,
    eStageRating_Number = 11,
};

// One row of a stage race's assignment table: the leader type it gives to the riders whose
// race-wide rank by rating A lies in [A min, A max) and whose rank inside their team by rating B
// lies in [B min, B max). A rating of none always passes.
struct IRS2_SStageCriterion
{
    int m_eLeaderType;
    int m_eRatingA;
    int m_iAMin;
    int m_iAMax;
    int m_eRatingB;
    int m_iBMin;
    int m_iBMax;
};

// Where the classifications stand before a stage: the leaders' time (seconds) and points; a
// classification nobody is ranked in has none (m_bHas... false).
struct IRS2_SStageStandings
{
    float m_fLeaderTime = 0.0f;
    float m_fLeaderMountainPoints = 0.0f;
    float m_fLeaderPoints = 0.0f;
    bool m_bHasTime = false;
    bool m_bHasMountain = false;
    bool m_bHasPoints = false;
};

// A rider's rating for the day, 0..1.
using IRS2_tdfnRating = float (*)(const IRS2_CAbstractCyclist& _roCyclist);

class IRS2_CNormalStrategy : public IRS2_CStrategy
{
public:
    explicit IRS2_CNormalStrategy(IRS2_CAbstractRace& _roRace);

    // IRS2_CStrategy.
    void m_fn_vDecideTeam(IRS2_CTeam& _roTeam, float _fElapsed) override;
    void m_fn_vApplyTeamEfforts(IRS2_CTeam& _roTeam, float _fElapsed) override;
    void m_fn_vUpdateTactics(IRS2_CTeam& _roTeam, float _fElapsed) override;
    void m_fn_vSetUp() override { m_fn_vInitRatings(); }
    void m_fn_vSetUpStageRace() override { m_fn_vComputeStageStrategies(); }
    // The team's riders who are not in a locked group, road group by road group: the leaders
    // each lead a free group and share the domestiques by the weights of their types; without
    // leaders every domestique leads a group of his own. A rider no free group is left for
    // joins the last group led with room, so no search runs past the nine groups.
    void m_fn_vBuildStrategicGroups(IRS2_CTeam& _roTeam) override;
    // Whether a breakaway rider refuses to relay, by the rule of the race's kind (one-day or
    // stage race).
    bool m_fn_bRefusesRelay(IRS2_CAbstractCyclist& _roCyclist) override;

    // Brings the situation tables up to date for a leader before its rules run.
    void m_fn_vRefreshSituation(IRS2_CAbstractCyclist* _poCyclist);

    // The containers a rider's leader-type mask selects in the race's rule set, its five lowest
    // types at most; the rest of the list is null.
    void m_fn_vGetContainers(int _iLeaderTypeMask, const IRS2_CRulesContainer* (&_apoContainers)[DEF_MAX_MERGED_CONTAINERS]);

    // A rider's one-day leader type from his rating ranks: the first type whose band holds his
    // rank; eLeaderType_None when none does, and always in a stage race.
    int m_fn_eGetLeaderType(IRS2_CAbstractCyclist* _poCyclist);
    // Takes leader types away from a team's riders in roster order: n leaders (electrons first,
    // then outsiders, then leaders), or the first n of one type; they keep eLeaderType_None.
    void m_fn_vRemoveLeaders(IRS2_CTeam& _roTeam, int _iNumToRemove);
    void m_fn_vRemoveLeaderType(IRS2_CTeam& _roTeam, int _eLeaderType, int _iNumToRemove);
    IRS2_SLeaderFinder& m_fn_roGetLeaderFinder() { return m_oLeaderFinder; }

    // The one-day race's set-up before the start: ratings and ranks for the day's terrain,
    // leader types and how many each team keeps, the race-wide categories, the riders who do
    // not follow, the strong teams, the train-return window and the echelon zones. A stage
    // race sets itself up elsewhere, so this does nothing there.
    void m_fn_vInitRatings();
    // Rates every rider with a function (0..1), stores it as his rating of an index, sorts the
    // field by a criterion and gives each rider his place as his rank for that index. One-day
    // races only.
    void m_fn_vComputeRating(IRS2_tdfnRating _fnRating, int _eSortCriterium, int _eRatingType);
    // Gives each team with good flat riders stretches of road where it tries to split the field
    // in the crosswind; more and easier ones for the best teams and for a team racing at home.
    void m_fn_vDrawEchelonZones();
    // Fills the one-day rule containers for the day's relief, once, at the end of the one-day
    // set-up, and stores in the race whether the computer teams share its control (several
    // players). Does nothing in a stage race.
    void m_fn_vBuildClassicRules();

    // --- Stage races ---------------------------------------------------------------------------
    // The most rows an assignment table holds.
    static constexpr int s_iMaxStageCriteria = 32;
    // The riders a stage rating holds values for: as many as the cyclist manager holds.
    static constexpr int s_iMaxStageRiders = 200;

    // The stage race's set-up before a stage: the stages still to come, the train return and
    // the distance to come back from, the race-wide categories, then each rider's leader types
    // by the assignment table of the day's relief, each team's mask and the weights of the
    // types, the echelon zones on the flat and the best leader's time. Nothing in a one-day race.
    void m_fn_vComputeStageStrategies();
    // Fills the stage race's rule containers for the day's relief and the stage's place in the
    // race, once, at the end of the stage strategies, and stores in the race whether the
    // computer teams share its control. Does nothing in a one-day race.
    void m_fn_vBuildTourRules();
    // The stages of the race not earlier than a stage, in date order, with their kind and
    // relief code; the nearest ones only when there are more than the race keeps (reported).
    void m_fn_vLoadNextStages(int _iStageID);
    // The train return of a stage: its window, whether it is given up this late in the race,
    // and how far from the finish a dropped leader can still come back.
    void m_fn_vSetStageTrainReturn();
    // A rider's ability over the stages to come: the mean of the characteristic each one asks,
    // weighted by how much it weighs in the general classification.
    float m_fn_fGetProfileValue(IRS2_CAbstractCyclist* _poCyclist);
    // A rider's value for a stage rating, with the classifications as they stand.
    float m_fn_fGetStageRating(int _eStageRating, IRS2_CAbstractCyclist* _poCyclist);
    // Each managed rider's value for a rating (by manager index) and his rank, 0 the best:
    // highest value first and, on equal values, the higher manager index first; in the whole
    // race, or inside his own team.
    void m_fn_vRankRidersInRace(int _eStageRating, float (&_afValues)[s_iMaxStageRiders], int (&_aiRanks)[s_iMaxStageRiders]);
    void m_fn_vRankRidersInTeams(int _eStageRating, float (&_afValues)[s_iMaxStageRiders], int (&_aiRanks)[s_iMaxStageRiders]);
    // The assignment table of a stage for its relief, in the order it is applied; the first
    // stage of a race names no team leader yet. Returns the number of rows.
    static int s_fn_iGetStageCriteria(int _eStageRuleType, bool _bFirstStage,
                                      IRS2_SStageCriterion (&_aoCriteria)[s_iMaxStageCriteria]);
    // Reads where the classifications stand from the riders.
    void m_fn_vReadStageStandings();
    const IRS2_SStageStandings& m_fn_roGetStageStandings() const { return m_oStandings; }

    IRS2_SSituation& m_fn_roGetSituation() { return m_oSituation; }
    IRS2_CAbstractRace& m_fn_roGetRace() const { return m_roRace; }
    IRS2_CRulesContainer& m_fn_roGetClassicRules(int _eLeaderType) { return m_aoClassicRules[_eLeaderType]; }
    IRS2_CRulesContainer& m_fn_roGetTourRules(int _eRaceLeaderType) { return m_aoTourRules[_eRaceLeaderType]; }

    // The race's attack factor (0..1): how many attacks its groups may launch early in the race.
    // Drawn once from the race's generator when a rule first needs it.
    float m_fn_fGetAttackFactor();
    void m_fn_vSetAttackFactor(float _fFactor) { m_fAttackFactor = _fFactor; }

    // The AI debug switch: while it is on the rules get the explanation buffer.
    void m_fn_vSetAIDebug(bool _bOn) { m_bAIDebug = _bOn; }
    IRS2_CRuleExplanation* m_fn_poGetExplanation() { return m_bAIDebug ? &m_oExplanation : nullptr; }

private:
    // The leader finder, weights and progress windows of a one-day relief.
    void m_fn_vSetRanks(int _eStageRuleType);
    // The race-wide leader-type categories of a one-day relief.
    void m_fn_vSetCategories(int _eStageRuleType);
    void m_fn_vSetTrainReturn();
    // The remaining length of the flat and climbing road from the start (A) and from the finish
    // (B) that the train return is placed on; false (reported) without a zone table.
    bool m_fn_bGetTrainReturnRoad(float* _pfFromStart, float* _pfFromFinish);
    // The stage race's leader types from the assignment table, given the feeding zones of the
    // previous stage.
    void m_fn_vAssignStageLeaderTypes(int _iNumFeedingZones);
    // The feeding zones of the stage before this one in the race, 0 on the first stage.
    int m_fn_iGetPreviousFeedingZones(int _iStageNumber);
    // The number of this stage in its race (1 the first), 0 when the stage table lacks it.
    int m_fn_iReadStageNumber();
    // Whether this stage is the last of its race (false when the tables lack it).
    bool m_fn_bIsLastStage();
    // Each rider's leader type, then the leaders and Marlous a team has too many of, and the
    // pilots left without a sprinter; then each team's combined mask.
    void m_fn_vSetLeaderTypes();

    // A team's rider in team order: the roster once the start grid has ordered it, before that
    // (the set-up runs first) the order the riders joined the team in. Null for an empty place.
    static IRS2_CAbstractCyclist* s_fn_poGetTeamRider(const IRS2_CTeam& _roTeam, int _iIndex);
    // The relief of the race's stage (1 flat, 2 and 4 mountainous), read once.
    int m_fn_iGetStageRelief();
    // Whether the game setting has remaining domestiques join groups already led, read once.
    bool m_fn_bSharesDomestiques();

    // Whether the rules and tactics steer a rider: always in a race nobody watches, else only
    // the riders the player does not control.
    bool m_fn_bIsRunByComputer(IRS2_CAbstractCyclist* _poCyclist);
    // One strategic group's tactic turned into roles for its leader and teammates.
    void m_fn_vApplyGroupTactic(IRS2_CStrategicGroup& _roGroup, float _fElapsed);
    void m_fn_vSetTrainReturnRole(IRS2_CAbstractCyclist* _poLeader, int _iNumTeammates, float _fFactor);
    void m_fn_vSetHardenRole(IRS2_CAbstractCyclist* _poLeader, int _iNumTeammates, float _fFactor);
    void m_fn_vSetWaitingTeammates(IRS2_CStrategicGroup& _roGroup, float _fFactor);
    void m_fn_vSetFollowingLeader(IRS2_CAbstractCyclist* _poLeader, IRS2_CAbstractCyclist* _poTarget, float _fFactor);
    void m_fn_vSetProtection(IRS2_CStrategicGroup& _roGroup, float _fElapsed, float _fFactor);

    // The power a rider left without a role rides at, as a percentage of what he sustains.
    float m_fn_fGetIdlePower(IRS2_CAbstractCyclist* _poCyclist);

    IRS2_CAbstractRace& m_roRace;
    IRS2_CRulesContainer m_aoClassicRules[eLeaderType_Number];
    IRS2_CRulesContainer m_aoTourRules[eRaceLeaderType_Number];
    IRS2_SSituation m_oSituation;
    IRS2_SLeaderFinder m_oLeaderFinder;
    bool m_bAIDebug = false;
    // Negative until drawn.
    float m_fAttackFactor = -1.0f;
    // Negative until read.
    int m_iStageRelief = -1;
    int m_iSharesDomestiques = -1;
    IRS2_CRuleExplanation m_oExplanation;
    IRS2_SStageStandings m_oStandings;
};
