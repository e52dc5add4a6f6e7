// GM2_CGameProcess_Classification ("Classification"): the owner of the races' results. Before
// a race and each stage it creates the classification rows; after a raced stage it turns the
// finish record into the stage classifications, adds them into the race classifications,
// records the race leader and tells the other processes through its own member signals; every
// week (career) it drops the rows of stages three weeks past, every year all of them.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "manager/base/GameProcess.h"
#include "rules/BonusSprint.h"
#include "manager/results/results/UCIPoints.h"

#include <vector>

class IRS2_CSprint;

// Classification kinds (fkIDclassification).
enum GM2_EClassificationKind
{
    GM2_eClassif_Time = 1,
    GM2_eClassif_Mountain = 2,
    GM2_eClassif_Points = 3,
    GM2_eClassif_Young = 4,
    GM2_eClassif_Team = 5,
    GM2_eClassif_Ladder = 11,
};

// Where a classification entry comes from.
enum GM2_EClassificationSource
{
    GM2_eClassifSource_Sprint = 1,
    GM2_eClassifSource_Stage = 2,
    GM2_eClassifSource_Race = 3,
    GM2_eClassifSource_RaceFinal = 4,
};

// Row states (fkIDclassification_state).
enum GM2_EClassificationState
{
    GM2_eClassifState_In = 1,
    // The rider withdrew during the current stage (or the team finished short).
    GM2_eClassifState_Withdrawn = 2,
    // Out of the race classification since an earlier stage (race rows only).
    GM2_eClassifState_Out = 3,
};

// The rank of a row out of its classification.
constexpr int GM2_CLASSIF_RANK_OUT = 250;

// One classified entry, as m_oClassificationEntry hands it on.
struct GM2_SClassificationEntry
{
    int m_iRace;
    int m_iStage;
    int m_iSource;
    int m_iKind;
    int m_iCyclist;
    int m_iRank;
    int m_iValue;
};

// The process runs the sprint-bonus passes on its own rows: it is the classification the
// rules read from and add to.
class GM2_CGameProcess_Classification : public GM2_CGameProcess, public GM2_ISprintBonusClassification
{
public:
    GM2_CGameProcess_Classification();
    ~GM2_CGameProcess_Classification() override;

    // The end of a raced stage: the classifications, the points, the palmares, the leader,
    // the headline, the ladder log. A null sprint list is reported and classifies nothing.
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    // The stage rows of the stage about to be raced.
    void m_fn_vOnPreStage(int _iStage);
    // The race rows of the race about to start; clears its leader and the withdrawal flags.
    void m_fn_vOnPreRace(int _iRace);
    // Drops the rows of stages (of races' last stages) more than 21 days before the new date.
    void m_fn_vOnWeekTurn(const SystemTime& _roNewDate);
    // Drops every row.
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

    // The ranking rule on the current stage's (race's) rows of a kind.
    void m_fn_vRankStageClassification(int _iKind);
    void m_fn_vRankRaceClassification(int _iKind);
    // Copies the time of each young row's rider into it, then ranks the young rows.
    void m_fn_vCopyStageYoungTimes();
    void m_fn_vCopyRaceYoungTimes();
    // The rider at a rank (from 1) of a classification: of the checkpoint record for source
    // 1 (time kind only), else of the current stage's or race's rows; 0 or -1 when none.
    int m_fn_iGetRankedCyclist(int _iSource, int _iKind, int _iRank, const IRS2_CSprint& _roCheckpoint) override;
    // Adds a bonus to the rider's row among the current stage's rows of the kind ("STAGE") or
    // the current race's (any other source).
    void m_fn_vAddToCyclistRow(int _iSource_out, int _iType_out, int _iCyclist, int _iValue) override;
    // Ranks again the stage ("STAGE") or the race classification of the kind.
    void m_fn_vRankAgain(int _iSource_out, int _iType_out) override;
    // The run-log line of one award.
    void m_fn_vLogPointsAwarded(GM2_SPointsAward _oAward);
    // Writes the results of the stage into the first free "./NN.ldr", scrambled, for the
    // outside launcher's ladder; nothing with fewer than four players (unless "-miniladder").
    void m_fn_vWriteLadderLog();
    // The headline text id chosen at the last end of stage (0 before any).
    int m_fn_iGetJournalTitle() { return m_iJournalTitle; }

    // Keys of the current stage's (race's) rows of a kind in storage order: stage rows in a
    // state other than 2, race rows in neither state 2 nor 3; team rows for kind 5, rider rows
    // otherwise.
    std::vector<int> m_fn_aiSelectStageRows(int _iKind);
    std::vector<int> m_fn_aiSelectRaceRows(int _iKind);

    // The process's own signals.
    Reg_CEvent<int(int, int)> m_oStageClassified;                     // stage, race
    Reg_CEvent<int(GM2_SClassificationEntry)> m_oClassificationEntry; //
    Reg_CEvent<int(GM2_SPointsAward)> m_oPointsAwarded;               //
    Reg_CEvent<int(int, int)> m_oClassificationDone;                  // stage, race

private:
    // The two stage computations, by the stage type.
    void m_fn_vClassifyRoadStage();
    void m_fn_vClassifyTeamTimeTrial();
    // Rounds the time values of the rows (of the stage table for source 2, of the race table
    // for source 3) down to whole seconds.
    void m_fn_vRoundTimes(const std::vector<int>& _aiRows, int _iSource);
    // Adds each stage row of the kind into the race row it points to.
    void m_fn_vAddStageIntoRace(int _iKind, bool _bCloseEmptyTeams);
    // Fires an entry for each stage row of the kind with its race row's rider, rank and value.
    void m_fn_vFireRaceEntries(int _iKind);
    // The rider of the only row of kind 1 ranked 1 of the stage (race), 0 unless exactly one.
    int m_fn_iGetOnlyFirst(bool _bRace);
    // Creates a rider's or a team's row; the key.
    int m_fn_iCreateRaceRow(int _iRace, int _iCyclist, int _iTeam, int _iKind);
    int m_fn_iCreateStageRow(int _iStage, int _iCyclist, int _iTeam, int _iKind, int _iRank, int _iRaceRow);

    // Steps of the end of stage: one pass of the race's sprint-bonus rules (nothing without
    // rules), the UCI and super-prestige points with the season rankings, the headline (read
    // before the race's leader is updated).
    void m_fn_vApplySprintBonuses(int _iSource);
    void m_fn_vAwardPoints();
    int m_fn_iChooseJournalTitle(int _iStageWinner, int _iRaceLeader);
    // The answers of global signals: the national championships, the results export of a
    // stage.
    void m_fn_vRunNationalChampionships();
    void m_fn_vExportLastResults(int _iStage);

    int m_iStage = 0;
    const IRS2_CSprintList* m_poSprints = nullptr;
    int m_iValue = 0;
    const GM2_CBonusSprint* m_poBonusSprint = nullptr;
    int m_iRace = 0;
    int m_iJournalTitle = 0;

    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreStageSlot;
    GM2_CHandlerSlot<GM2_tdfnStageTurn> m_oPreRaceSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oWeekTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<int()> m_oRunNationalChampionshipsSlot;
    Reg_CSlot<int()> m_oGetJournalTitleSlot;
    GM2_CHandlerSlot<int(int)> m_oExportLastResultsSlot;
    GM2_CHandlerSlot<int(GM2_SPointsAward)> m_oLogPointsAwardedSlot;
};
