// GM2_CGameProcess_TrainingVab6 ("Training"): every rider of a career trains every day.
// A rider's form is his training form, moved day by day by his training percentage and capped
// by a maximum that shrinks with his training load, plus his race form, built in stages and
// capped by his race days. The day's training also turns into points for twelve
// characteristics, by his exercise, his trainer and the player's manager, and a
// characteristic gains a level when its points are complete. The training plans choose the
// exercise and the percentage for riders nobody manages by hand (GameProcess_TrainingVab6Plans.cpp).
#pragma once

#include "database/Accessor.h"
#include "manager/base/GameProcess.h"

#include "core/signal/Slot.h"

class DBS_CDatabaseData;

class GM2_CGameProcess_TrainingVab6 : public GM2_CGameProcess
{
public:
    // The trained characteristics.
    static constexpr int s_iNumCaracs = 12;

    GM2_CGameProcess_TrainingVab6();
    ~GM2_CGameProcess_TrainingVab6() override = default;

    // The player changes a rider's trainer or exercise: the trainers' counts follow, a missing
    // exercise is chosen, and his whole team's displayed daily points are computed again.
    int m_fn_vSetTrainerAndExercise(int _iCyclist, int _iTrainer, int _iExercise);
    // The training points a characteristic of that value needs for its next level.
    float m_fn_fGetNumTrainingPointsForLevels(float _fValue, int _iClass);
    // Race days and race form of the riders of the stage's race.
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);
    // A new game: loads and manual flags cleared, then the start of the year.
    void m_fn_vOnInit();
    void m_fn_vOnInterSeason();

    // One day of training for every rider; at the start of the year every rider's exercise is
    // chosen anew.
    void m_fn_vUpdateTraining(int _iDate, bool _bYearStart);
    // Forms, percentages and race days back to their start, then a first day.
    void m_fn_vStartTrainingYear();
    float m_fn_fGetDailyTrainingPoints(int _iClass, int _iManagerValue, float _fMoral, int _iAge, int _iExercise,
                                       int _iTrainer);
    void m_fn_vAddExercisePoints(int _iCyclist, int _iExercise, float _fPoints, int _iCarac);
    void m_fn_vCheckLevelUp(int _iCyclist, int _iCarac);
    // False when the rider's potential is already reached.
    bool m_fn_bGainLevel(int _iCyclist, int _iCarac);
    // The daily change of the training form at that form and percentage.
    static float m_fn_fGetTrainingFormChange(float _fTrainingForm, float _fPercentage);
    // The load change of a day: r is the training form over its maximum; the player's riders
    // pay extra for a percentage far above their form.
    static float s_fn_fGetLoadChange(float _fTrainingForm, float _fTrainingFormMax, float _fPercentage,
                                     bool _bPlayerTeam);
    // The training-form maximum that a training load leaves.
    static float s_fn_fGetTrainingFormMax(float _fLoad);
    // The race-form maximum of a number of race days in the season.
    static float s_fn_fGetRaceFormMax(int _iRaceDays);
    // The race form a stage gives at that training form.
    static float s_fn_fGetStageRaceFormGain(float _fTrainingForm);

    // ---- Training plans ---------------------------------------------------------------------
    // The exercise of the rider's strongest group of characteristics, 1 to 7.
    int m_fn_iChooseExercise(int _iCyclist);
    // Writes the rider's training percentage for the day, from his preparation plan or his
    // monthly targets.
    void m_fn_vPlanTrainingPercentage(int _iCyclist, int _iDate, float _fTrainingForm, int _iLeaderType);
    // Writes the percentage from the preparation plan and answers true; false, writing
    // nothing, when the plan has no entry for that day.
    bool m_fn_bApplyPreparationPlan(int _iCyclist, int _iMonth, int _iDay, float _fTrainingForm, int _iLeaderType);
    // The percentage among 0, 10, ..., 100 whose change is nearest the wished daily change;
    // the smaller one on a tie.
    static float s_fn_fChoosePercentage(float _fTrainingForm, float _fRate);

private:
    // The four columns of one trained characteristic.
    struct SCaracAccessors
    {
        DBS_CAccessor m_oValue;
        DBS_CAccessor m_oPoints;
        DBS_CAccessor m_oMax;
        DBS_CAccessor m_oIntensity;
    };

    // The manager value of a team's daily points: 8 for computer teams, the training
    // characteristic of the manager of the team's user for the player's team.
    int m_fn_iGetManagerValue(DBS_CDatabaseData* _poDatabase, int _iTeam, int _iPlayerTeam);
    // Binds the 48 accessors to the current database when it changed.
    void m_fn_vBindDatabase(DBS_CDatabaseData* _poDatabase);

    Reg_CSlot<int(int, int, int)> m_oSetTrainerAndExerciseSlot;
    Reg_CSlot<float(float, int)> m_oGetNumTrainingPointsForLevelsSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInterSeasonSlot;

    SCaracAccessors m_aoCarac[s_iNumCaracs];
    DBS_CDatabaseData* m_poBoundDatabase = nullptr;
};
