// IRS2_CSimulatedRace: one stage of a normal race resolved statistically from the five formula
// libraries of its relief. It forms the breakaway and the punchers, splits the peloton, ranks
// every group and records the ranking at the finish; the race steps plug in through one
// virtual operation each.
#pragma once

#include "race/quicksim/SimulatedCyclist.h"
#include "race/quicksim/SimulationLog.h"

#include <bitset>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DBS_CDatabaseData;
class IRS2_CSprintList;
struct IRS2_CCheckpointCyclist;
class XmlFunctionLib;

// The path of a stage's description file, "./TQ_Stages/<file>"; empty when the stage has no
// file name.
std::string fn_szGetStageFilePath(DBS_CDatabaseData* _poDatabase, int _iStageID);
// A name made safe as a part of a file name: separators, "..", ':' and control characters
// become '_'.
std::string IRS2_fnSafeFileNamePart(const char* _szName);

// What the simulation decided that the feedback to the player reports.
struct IRS2_SSimulationOutcome
{
    bool m_bBreakAwayCaught = false;
    bool m_bPunchersCaught = false;
    bool m_bNoPunchers = false;
    bool m_bBreakAwaySplit = false;
    bool m_bMassSprint = false;
    bool m_bShirtLost = false;
};

class IRS2_CSimulatedRace : public IRS2_CSimulationLog
{
public:
    // Formula slots, one per formula (or pair of alternatives) the simulation evaluates.
    enum EFormula
    {
        eFormula_AverageSpeed,
        eFormula_PreClassification,
        eFormula_ClassificationStage,
        eFormula_PreClassificationSmallGroups,
        eFormula_ClassificationSprint,
        eFormula_BaroudeurIA,
        eFormula_BreakAwayStartInPercent,
        eFormula_BreakAwayEndInPercent,
        eFormula_ClassificationFlatCheckpoint,
        eFormula_ClassificationMountainCheckpoint,
        eFormula_BreakAwayNumCyclists,
        eFormula_OtherCyclists,
        eFormula_GoodCyclists,
        eFormula_TeamateValue,
        eFormula_ProbaBase,
        eFormula_TeamateWork,
        eFormula_ProbaBaseToKeepLeaderShirt,
        eFormula_TeamateWorkToKeepLeaderShirt,
        eFormula_BreakAwaySplitProbability,
        eFormula_MaxTimeFromWhichLeaderShirtCantBeTaken,
        eFormula_DifferenceGroup1,
        eFormula_DifferenceGroup2,
        eFormula_DifferenceGroup3,
        eFormula_DifferenceShirtTakenGroup1,
        eFormula_DifferenceShirtTakenGroup2,
        eFormula_DifferenceShirtTakenGroup3,
        eFormula_ModifSprint,
        eFormula_PunchersNumCyclists,
        eFormula_PunchersLeaders,
        eFormula_PunchersBaroudeurs,
        eFormula_PunchersLeadersCharac,
        eFormula_PunchersBaroudeursCharac,
        eFormula_PuncherForce,
        eFormula_PuncherSuccessProba,
        eFormula_PunchersDifference,
        eFormula_ModifOnPreClassification,
        eFormula_ModifOnClassificationStage,
        eFormula_FractionInGrupetto,
        eFormula_TimeDiffGrupettoInSec,
        eFormula_FractionInFirstGroup,
        eFormula_NumGroups,
        eFormula_MinScoreDifferenceToCreateNewSmallGroup,
        eFormula_TimeDiffInterGroupSelector,
        eFormula_TimeDiffInterGroupInSec1,
        eFormula_TimeDiffInterGroupInSec2,
        eFormula_TimeDiffInterGroupInSec3,
        eFormula_TimeDiffGroupGroupSelector,
        eFormula_TimeDiffGroupGroupInSec1,
        eFormula_TimeDiffGroupGroupInSec2,
        eFormula_TimeDiffGroupGroupInSec3,
        eFormula_ModifSprintMassif,
        eFormula_ModifSprintIndiv,
        eFormula_PoissonPilote,
        eFormula_NumEvents,
        eFormula_EventType,
        eFormula_IsCyclistInjured,
        eFormula_ProbaToWithdrawInTour,
        eFormula_Count
    };
    enum ELib
    {
        eLib_Main,
        eLib_BreakAway,
        eLib_Punchers,
        eLib_Peloton,
        eLib_Events,
        eLib_Count
    };

    IRS2_CSimulatedRace(int _iStageRuleType, int _iStageID, IRS2_CSprintList* _poCheckpoints,
                        const IRS2_CCheckpointCyclist* _aoEntries, int _iNumCyclists);
    virtual ~IRS2_CSimulatedRace();
    IRS2_CSimulatedRace(const IRS2_CSimulatedRace&) = delete;
    IRS2_CSimulatedRace& operator=(const IRS2_CSimulatedRace&) = delete;

    // Resolves the stage; true when the finish was recorded.
    bool m_fn_vSimulate();
    // The player's riders without a valid race status row get the default status and orders.
    void m_fn_vCheckRaceStatus();
    // The dates of the last breakaway and punchers attack: cleared on the first stage, set
    // to today for the riders who attacked.
    void m_fn_vResetAttackDates();
    void m_fn_vStoreAttackDates();
    // The named formula of a library; a missing one is reported and clears the init flag.
    XmlFunction* m_fn_poLoadFunction(XmlFunctionLib* _poLib, const char* _szName);

    bool m_fn_bIsInitOk() const { return m_bInitOk != 0; }
    void m_fn_vLogScoredList(const char* _szTitle, const std::vector<std::pair<IRS2_CSimulatedCyclistBase*, float>>& _roList);
    // Whether a rider may join a breakaway or the punchers beside his team-mates already in it.
    bool m_fn_bAcceptInGroup(const IRS2_CSimulatedCyclistBase& _roCyclist, const IRS2_CSimulatedGroup& _roGroup);

    XmlFunction* m_fn_poGetFormula(EFormula _eFormula) const { return m_apoFormulas[_eFormula]; }
    XmlFunctionLib* m_fn_poGetLib(ELib _eLib) const { return m_apoLibs[_eLib].get(); }
    DBS_CDatabaseData* m_fn_poGetDatabase() const { return m_poDatabase; }
    const std::vector<std::unique_ptr<IRS2_CSimulatedCyclistBase>>& m_fn_roGetCyclists() const
    {
        return m_vecSimulatedCyclists;
    }
    const std::vector<std::unique_ptr<IRS2_CSimulatedGroup>>& m_fn_roGetGroups() const { return m_vecGroups; }
    IRS2_CSimulatedCyclistBase* m_fn_poGetLeader() const { return m_poLeader; }
    float m_fn_fGetLeaderTime() const { return m_fLeaderTime; }
    float m_fn_fGetFirstTime() const { return m_fFirstTime; }
    float m_fn_fGetAverageSpeed() const { return m_fAverageSpeed; }
    float m_fn_fGetMadeUneven() const { return m_fMadeUneven; }
    int m_fn_iGetStageNumber() const { return m_iStageNumber; }
    int m_fn_iGetNumStages() const { return m_iNumStages; }
    bool m_fn_bIsOneDay() const { return m_iOneDay != 0; }
    int m_fn_iGetRaceID() const { return m_iRaceID; }
    int m_fn_iGetStageID() const { return m_iStageID; }
    float m_fn_fGetTimeGap() const { return m_fTimeGap; }
    const IRS2_SSimulationOutcome& m_fn_roGetOutcome() const { return m_oOutcome; }

protected:
    // A scored list of riders, sorted by ascending score (ties keep their order).
    using TScoredList = std::vector<std::pair<IRS2_CSimulatedCyclistBase*, float>>;

    // The race steps, in the order of the stage. Each is a virtual operation so that a test
    // can watch or replace one.
    // Race favourites, stage favourites (stage races) and each computer team's baroudeurs.
    virtual void m_fn_vChooseFavourites(std::map<int, CSimulatedTeam>& _mapTeams);
    void m_fn_vComputeRaceFavourites();
    void m_fn_vComputeStageFavourites();
    void m_fn_vMarkBaroudeurs(CSimulatedTeam& _roTeam);
    // Punctures, falls and injuries, then the fatigue withdrawals of a stage race's second half.
    virtual void m_fn_vDrawIncidents();
    // Forms the breakaway from the riders the peloton lets go: a race favourite or, in a stage
    // race, a rider among the first of the general classification goes only when far enough
    // behind the leader.
    virtual IRS2_CSimulatedGroup* m_fn_poCreateBreakAway();
    // In a stage race, a rider ranked within the first _iContenders of the general
    // classification.
    bool m_fn_bIsGeneralContender(const IRS2_CSimulatedCyclistBase& _roCyclist, int _iContenders) const;
    // Fills a breakaway or the punchers from two ranked candidate lists: the first count of
    // the first list, then the second list's count of riders not yet in, each under the
    // team-mate rule; the riders taken get the mark.
    struct SCandidates
    {
        const TScoredList& m_roList;
        int m_iCount;
        const char* m_szKind;
    };
    void m_fn_vFillGroup(IRS2_CSimulatedGroup& _roGroup, const SCandidates& _roFirst, const SCandidates& _roSecond,
                         int IRS2_CSimulatedCyclistBase::*_piMark);
    virtual float m_fn_fGetBreakAwayCatchProbability(CSimulatedPlayerTeam& _roTeam, IRS2_CSimulatedGroup& _roBreakAway);
    // The probability that the breakaway takes the leader's shirt (stage races).
    float m_fn_fGetShirtTakenProbability(CSimulatedPlayerTeam& _roTeam, IRS2_CSimulatedGroup& _roBreakAway, bool _bPlayerIsLeader);
    virtual IRS2_CSimulatedGroup* m_fn_poCreatePunchers();
    virtual float m_fn_fGetPunchersCatchProbability(IRS2_CSimulatedGroup& _roPunchers);
    // A breakaway that was not caught: its lead, its parts and their times.
    virtual void m_fn_vBreakAwayArrives(IRS2_CSimulatedGroup& _roBreakAway, CSimulatedPlayerTeam& _roTeam);
    // The general classification's race in the groups of a stage race's stage: on the race's
    // final decisive hilly and mountain stages the riders still within seconds of the lead at the
    // line race each other for it (see IRS2_fnRaceForTheGeneral), and a leader with a safe lead
    // rides with his best rival of the day instead of attacking.
    virtual void m_fn_vRaceForTheGeneral();
    void m_fn_vLeaderDefends();
    // What a rider high on a stage race's general classification gains in the peloton's order
    // from his team-mates riding for him (0 for the others and in one-day races).
    float m_fn_fGetGeneralSupport(const IRS2_CSimulatedCyclistBase& _roCyclist) const;
    void m_fn_vContendersDecide();
    // A stage race's bunch sprint: each rider of the group may be boxed in or launched from too
    // far back and lose some of his finish.
    void m_fn_vDrawSprintPositions(IRS2_CSimulatedGroup& _roGroup);
    void m_fn_vBreakAwayArrivesClassic(IRS2_CSimulatedGroup& _roBreakAway);
    void m_fn_vSplitBreakAway(IRS2_CSimulatedGroup& _roBreakAway, bool _bShirtTaken);
    // The intermediate sprints and climbs, recorded in the checkpoint records.
    virtual void m_fn_vResolveCheckpoints(bool _bBreakAwayCaught);
    // Forms the peloton's groups and the grupetto, appends them to the group list and gives
    // the first peloton group.
    virtual IRS2_CSimulatedGroup* m_fn_poResolvePeloton();
    IRS2_CSimulatedGroup* m_fn_poCreatePeloton();
    IRS2_CSimulatedGroup* m_fn_poSplitPeloton(IRS2_CSimulatedGroup* _poPeloton);
    float m_fn_fClassifyBigGroup(IRS2_CSimulatedGroup* _poGroup, float _fScoreGap, float _fTime);
    float m_fn_fGetTimeDiffGroupGroup();
    float m_fn_fGetTimeDiffInterGroup();
    virtual void m_fn_vWriteFeedback(CSimulatedPlayerTeam& _roTeam);

    // Draws uniform in [0, 1] for the catches and the tests of the stage.
    virtual float m_fn_fDraw();
    // A formula's value, and a variable of the library that holds a formula.
    float m_fn_fEvaluate(EFormula _eFormula) const;
    // Whether a formula gives seconds between groups of the stage.
    static bool s_fn_bIsGapFormula(EFormula _eFormula);
    float* m_fn_pfGetVariable(EFormula _eFormula, const char* _szName) const;
    // The stage length as a ratio between 150 and 250 km.
    float m_fn_fGetLengthRatio() const;
    // The integer part of a formula's value, held within the int range (0 for not a number).
    static int s_fn_iTruncate(float _fValue);
    static void s_fn_vSortScores(TScoredList& _roList);
    // Past the first third of a stage race.
    bool m_fn_bPastFirstThird() const { return m_iNumStages / 3 < m_iStageNumber - 1; }

    void m_fn_vAppendGroup(IRS2_CSimulatedGroup* _poGroup, const char* _szName);
    // The peloton group (breakaway and punchers excluded) a rider finishes with; null when none.
    IRS2_CSimulatedGroup* m_fn_poFindPelotonGroup(const IRS2_CSimulatedCyclistBase* _poCyclist) const;

private:
    void m_fn_vReadStage();
    void m_fn_vLoadLibraries(int _iStageRuleType);
    void m_fn_vLoadFormulas();
    void m_fn_vWriteStageVariables();
    void m_fn_vCreateCyclists(CSimulatedPlayerTeam& _roPlayerTeam, std::map<int, CSimulatedTeam>& _mapTeams);
    void m_fn_vFindLeader();
    void m_fn_vRankGroups(IRS2_CSimulatedGroup* _poFirstGroup, bool _bMassSprint);
    bool m_fn_bRecordFinish();
    void m_fn_vKeepPreviousStatus();
    int m_fn_iGetPlayerTeam() const;

    int m_bInitOk = 1;
    int m_iStageRuleType = 0;
    int m_iStageID;
    // One of a stage race's final decisive stages.
    bool m_bFinalDecisive = false;
    int m_iRaceID = 0;
    int m_iOneDay = 0;
    int m_iTypeTour = 0;
    float m_fLength = 0.0f;
    int m_iStageNumber = 0;
    int m_iNumStages = 0;
    int m_iRaceCountry = 0;
    float m_fTimeGap = 0.0f;
    int m_iNumCyclists;
    IRS2_CSprintList* m_poCheckpoints;
    const IRS2_CCheckpointCyclist* m_aoEntries;
    DBS_CDatabaseData* m_poDatabase = nullptr;
    std::vector<std::unique_ptr<IRS2_CSimulatedCyclistBase>> m_vecSimulatedCyclists;
    float m_fAverageSpeed = 0.0f;
    float m_fFirstTime = 0.0f;
    float m_fMadeUneven = 0.0f;
    float m_fLeaderTime = 0.0f;
    IRS2_CSimulatedCyclistBase* m_poLeader = nullptr;
    std::vector<std::unique_ptr<IRS2_CSimulatedGroup>> m_vecGroups;
    IRS2_SSimulationOutcome m_oOutcome;
    std::unique_ptr<XmlFunctionLib> m_apoLibs[eLib_Count];
    XmlFunction* m_apoFormulas[eFormula_Count] = {};
    // The formulas whose value out of range has been told this stage.
    mutable std::bitset<eFormula_Count> m_oOutOfRangeTold;
    std::string m_strStageName;
};
