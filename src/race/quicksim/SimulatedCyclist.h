// The riders, teams and groups of the full simulation of a road stage: light copies of the
// race's riders (the player's carry the status, tactic, chief and orders chosen before the
// race), the player's team with its interest in the breakaway and its status malus, the
// computer teams' records, and the groups that carry a score per rider and an arrival time.
#pragma once

#include "gamedata/Schema.h"
#include "race/quicksim/SimulationSettings.h"

#include <cfloat>
#include <climits>
#include <string>
#include <utility>
#include <vector>

class DBS_CDatabaseData;
class IRS2_CAbstractCyclist;
class IRS2_CSimulationLog;
class IRS2_CSprint;
class XmlFunction;
class XmlFunctionContext;

// Simulation orders the full simulation reads.
enum IRS2_ESimulationOrder
{
    IRS2_eSimulationOrder_BreakAway = 1,
    IRS2_eSimulationOrder_MountainCheckpoints = 2,
    IRS2_eSimulationOrder_Sprints = 3,
    IRS2_eSimulationOrder_LeadOut = 5,
    IRS2_eSimulationOrder_DefendLeaderShirt = 6,
    IRS2_eSimulationOrder_Chase = 7,
    IRS2_eSimulationOrder_ChaseIfDangerous = 8,
};

// Reads a rider's settings from his race status row (by its id); without a row (id 0 or
// below) the defaults stay.
void IRS2_fnReadSimulationSettings(DBS_CDatabaseData& _roDatabase, int _iRaceStatusID, IRS2_CSimulationSettings* _poSettings);

// A computer team's rider.
class IRS2_CSimulatedCyclistBase
{
public:
    // From the race rider and his race status row (0: none, the default settings).
    IRS2_CSimulatedCyclistBase(DBS_CDatabaseData& _roDatabase, IRS2_CAbstractCyclist* _poCyclist, int _iRaceStatusID);
    virtual ~IRS2_CSimulatedCyclistBase() = default;

    // The general-classification time in seconds (0 without a row) and rank.
    float m_fn_fGetClassificationTime() const;
    int m_fn_iGetClassificationRank() const;
    // Copies the rider's identity and characteristics (and, when asked, his settings) into
    // a library's current rider.
    void m_fn_vCopyInto(XmlFunctionContext& _roLib, bool _bWithSettings) const;

    int m_iID = 0;
    int m_iTeamID = 0;
    const char* m_szName = ""; // the database's text, not owned
    int m_iCountry = 0;
    IRS2_CAbstractCyclist* m_poCyclist = nullptr; // not owned
    int m_iPlayerCyclist = 0;
    int m_iDaysSinceBreakAway = 0;
    int m_iDaysSincePunchers = 0;
    float m_fStageTime = -1.0f;
    IRS2_CSimulationSettings m_oSettings;
    int m_iRaceFavouriteRank = INT_MAX;
    int m_iStageFavouriteRank = INT_MAX;
    int m_iBaroudeur = 0;
    int m_iInBreakAway = 0;
    int m_iInPunchers = 0;
    int m_iFell = 0;
    int m_iPuncture = 0;
    int m_iInjured = 0;
    // He gave up before the stage was decided (worn out by a tour).
    int m_iGaveUp = 0;

    // Injured or given up: he crosses no checkpoint and no line.
    bool m_fn_bIsOutOfTheStage() const { return m_iInjured != 0 || m_iGaveUp != 0; }
};

// A player's rider.
class IRS2_CSimulatedCyclist : public IRS2_CSimulatedCyclistBase
{
public:
    using IRS2_CSimulatedCyclistBase::IRS2_CSimulatedCyclistBase;

    // Sets the rider he works for (reported, and set anyway, when he is no team-mate); with
    // the lead-out order he becomes his chief's lead-out man.
    virtual void m_fn_vSetChief(IRS2_CSimulatedCyclist* _poChief);
    virtual bool m_fn_bIsTeammateTactic() const { return m_oSettings.m_iTactic == STA_simulate_tactic_ETRE_EQUIPIER; }
    virtual IRS2_CSimulatedCyclist* m_fn_poGetChief() const { return m_poChief; }
    virtual IRS2_CSimulatedCyclist* m_fn_poGetLeadOutMan() const { return m_poLeadOutMan; }
    // Whether he works to catch the breakaway.
    virtual bool m_fn_bWorksOnChase(const class IRS2_CSimulatedGroup& _roBreakAway, int _iNumStages, int _iStageNumber,
                                    IRS2_CSimulationLog* _poLog);
    // His settings in the simulation log.
    virtual void m_fn_vLog(IRS2_CSimulationLog& _roLog, DBS_CDatabaseData& _roDatabase) const;

    IRS2_CSimulatedCyclist* m_poChief = nullptr;
    IRS2_CSimulatedCyclist* m_poLeadOutMan = nullptr;
    float m_fChaseValue = 0.0f;
    float m_fBreakAwayScore = 0.0f;
    int m_iRefusedByDraw = 0;
    int m_iTooClose = 0;
    float m_fPuncherRankRatio = FLT_MAX;
    float m_fStatusMalus = 0.0f;
    float m_fLeadOutScore = 0.0f;
};

// The groups of the simulation.
enum IRS2_ESimulatedGroup
{
    eSimulatedGroup_BreakAway = 0,
    eSimulatedGroup_Punchers = 1,
    eSimulatedGroup_Peloton = 2,
};

class IRS2_CSimulatedGroup
{
public:
    using SEntry = std::pair<IRS2_CSimulatedCyclistBase*, float>;

    IRS2_CSimulatedGroup(IRS2_CSimulationLog* _poLog, int _iKind) : m_poLog(_poLog), m_iKind(_iKind) {}

    // Appends a rider with his score and keeps the best-placed rider.
    void m_fn_vAddCyclist(IRS2_CSimulatedCyclistBase* _poCyclist, float _fScore = -1.0f);
    int m_fn_iGetNumCyclists() const { return static_cast<int>(m_vecEntries.size()); }
    IRS2_CSimulatedCyclistBase* m_fn_poGetCyclist(int _iIndex) const;
    float m_fn_fGetScore(int _iIndex) const;
    void m_fn_vSetScore(int _iIndex, float _fScore);
    int m_fn_iFindCyclist(const IRS2_CSimulatedCyclistBase* _poCyclist) const;
    bool m_fn_bContains(const IRS2_CSimulatedCyclistBase* _poCyclist) const { return m_fn_iFindCyclist(_poCyclist) >= 0; }
    int m_fn_iCountTeam(int _iTeamID) const;
    // The player riders of the group who work for him (0 when he works for someone).
    int m_fn_iCountHelpers(const IRS2_CSimulatedCyclistBase* _poCyclist) const;
    // A new group of the same race and kind with the last (or first) n entries; an invalid n
    // is reported and gives an empty group.
    IRS2_CSimulatedGroup* m_fn_poSplitOffLast(int _iNum);
    IRS2_CSimulatedGroup* m_fn_poSplitOffFirst(int _iNum);
    // Splits a ranked group wherever a score differs from the reference by the gap or more;
    // the new groups go to the list (owned by the caller).
    void m_fn_vSplitByScoreGap(float _fGap, std::vector<IRS2_CSimulatedGroup*>* _pvecOutput);
    // Every entry's score = minus the formula for the rider (added with m_fn_vAddScore).
    void m_fn_vScore(XmlFunction* _poFormula, bool _bUseFailedFlags, bool _bBreakAwayCaught, bool _bPunchersCaught);
    void m_fn_vAddScore(XmlFunction* _poFormula, bool _bUseFailedFlags, bool _bBreakAwayCaught, bool _bPunchersCaught);
    void m_fn_vSort();
    void m_fn_vClear() { m_vecEntries.clear(); }
    // Takes a rider out of the group (nothing when he is not in it).
    void m_fn_vRemoveCyclist(const IRS2_CSimulatedCyclistBase* _poCyclist);
    // The group and its entries in the simulation log.
    void m_fn_vLog() const;
    // Records every rider not injured at the finish with the group's time in milliseconds.
    void m_fn_vRecordFinish(IRS2_CSprint* _poFinish);

    IRS2_CSimulationLog* m_poLog; // the race's, not owned
    std::vector<SEntry> m_vecEntries;
    float m_fTime = 0.0f;
    std::string m_strName;
    IRS2_CSimulatedCyclistBase* m_poBestPlaced = nullptr;
    float m_fBestTime = FLT_MAX;
    int m_iKind;

private:
    bool m_fn_bCheckIndex(int _iIndex) const;
    void m_fn_vScoreEntries(XmlFunction* _poFormula, bool _bAdd, bool _bUseFailedFlags, bool _bBreakAwayCaught,
                            bool _bPunchersCaught);
    IRS2_CSimulatedGroup* m_fn_poSplitOff(int _iNum, bool _bLast);
};

// The player's team.
class CSimulatedPlayerTeam
{
public:
    CSimulatedPlayerTeam(int _iTeamID, IRS2_CSimulationLog* _poLog) : m_iTeamID(_iTeamID), m_poLog(_poLog) {}

    void m_fn_vAddCyclist(IRS2_CSimulatedCyclist* _poCyclist);
    int m_fn_iGetNumCyclists() const { return static_cast<int>(m_vecCyclists.size()); }
    IRS2_CSimulatedCyclist* m_fn_poGetCyclist(int _iIndex) const;
    void m_fn_vSetChiefs();
    // The team's interest in the breakaway, 0..6.
    int m_fn_iGetTeamRank(const IRS2_CSimulatedGroup& _roBreakAway, int _iStageNumber) const;
    // The random malus of riders whose status does not fit their standing.
    void m_fn_vApplyStatusMalus(int _iTypeTour, DBS_CDatabaseData& _roDatabase);
    void m_fn_vLogTeammateScores() const;

    int m_iTeamID;
    IRS2_CSimulationLog* m_poLog; // the race's, not owned
    int m_iTeamRank = 0;
    int m_iOwnsLeaderShirt = 0;
    float m_fTeamWork = 0.0f;
    float m_fBaseProbability = 0.0f;
    float m_fBaseProbabilityRank0 = 0.0f;
    std::vector<IRS2_CSimulatedCyclist*> m_vecCyclists; // not owned
    std::vector<std::pair<IRS2_CSimulatedCyclist*, float>> m_vecTeammateScores;
};

// A computer team while its baroudeurs are chosen.
class CSimulatedTeam
{
public:
    const char* m_szName = ""; // the database's text, not owned
    std::vector<IRS2_CSimulatedCyclistBase*> m_vecCyclists; // not owned
    std::vector<std::pair<IRS2_CSimulatedCyclistBase*, float>> m_vecCandidates;
};

// The probability that a rider of a rider type (column value 1 or 4) gets a status malus at
// his form, in a team with or without a leader; 0 for the other types.
float IRS2_fnGetStatusMalusProbability(int _iRiderType, bool _bTeamHasLeader, float _fForm);
