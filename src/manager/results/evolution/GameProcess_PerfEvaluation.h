// GM2_CGameProcess_PerfEvaluation ("Perf Evaluation"), career only: the riders' moral against
// what was expected of them. When a stage is classified it predicts the order of finish from
// the riders' characteristics and the stage's profile (and, at a stage race's first stage, the
// general classification from the tour coefficient); each classified entry then compares the
// rider's grade with the expected one and turns the difference into moral, with bonuses for
// winners and leaders of important races and penalties for riders who abandon.
#pragma once

#include "manager/base/GameProcess.h"

#include <map>

class DBS_CDatabaseData;
class GM2_CGameProcess_Classification;
struct GM2_SClassificationEntry;

// The grade of a rank (1 = first): the short scale (1 to 7) with cobbles or on a flat stage,
// the long one (1 to 13) on hills and mountains; 0, reported, for another relief.
int GM2_fnGetPerfGrade(int _iRank, int _iRelief, int _bCobbles);
// The long-scale grade of a rank.
int GM2_fnGetLongGrade(int _iRank);
// Moral points of a stage result, from the expected grade minus the actual one (positive when
// the rider beat his prediction); 0, reported, for a relief the table does not know.
float GM2_fnGetStagePerfPoints(int _iDelta, int _iRelief, int _bCobbles, int _bOneDay);
// Moral points of a general-classification standing, by the same difference.
float GM2_fnGetRacePerfPoints(int _iDelta, int _bLastStage);
// The moral after points, scaled by the rider's form and his moral (low moral and low form
// gain more and lose less), clamped to 0..100.
float GM2_fnMoralAfterPoints(float _fMoral, float _fForm, float _fPoints);

class GM2_CGameProcess_PerfEvaluation : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_PerfEvaluation();

    // A classified entry of the stage: the moral of its rider.
    void m_fn_vOnClassificationEntry(GM2_SClassificationEntry _oEntry);
    // The stage is about to be classified: the expectations of its riders.
    void m_fn_vOnStageClassified(int _iStage, int _iRace);
    // Listens to the Classification process's signals (the career manager connects it).
    void m_fn_vListenTo(GM2_CGameProcess_Classification& _roClassification);

    // Fills the expected stage grades of the riders of the stage's race.
    void m_fn_vComputeStageExpectations(int _iStage);
    // Writes the expected general-classification grade of the race's riders.
    void m_fn_vComputeRaceExpectations(int _iRace);
    // Applies moral points to the rider.
    void m_fn_vAddMoral(int _iCyclist, float _fPoints);
    // The expected stage grade of a rider; a rider not predicted counts as grade 0.
    int m_fn_iGetExpectedGrade(int _iCyclist) { return m_oExpectedGrades[_iCyclist]; }

private:
    // The prediction score of a rider on the stage.
    float m_fn_fGetStageScore(DBS_CDatabaseData* _poDatabase, int _iStage, int _iCyclist) const;

    std::map<int, int> m_oExpectedGrades;
    GM2_CHandlerSlot<int(GM2_SClassificationEntry)> m_oClassificationEntrySlot;
    GM2_CHandlerSlot<int(int, int)> m_oStageClassifiedSlot;
};
