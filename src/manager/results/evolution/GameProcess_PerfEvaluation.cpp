// The "Perf Evaluation" process: expected grades, grade scales, points tables and the moral.
#include "manager/results/evolution/GameProcess_PerfEvaluation.h"

#include "core/basic/Assert.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/base/GameManager_Common.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"
#include "manager/base/SortedList.h"
#include "rules/TourCoefficient.h"
#include "manager/results/results/GameProcess_Classification.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr int g_iMaxPredicted = 200;
// These ids are compared with STA_stage_fkIDstage_type. A road stage or a time trial is predicted,
// a team time trial is skipped, and another value empties the predictions.
constexpr int g_iStageTypeRoad = 1;
constexpr int g_iStageTypeTimeTrial = 2;
constexpr int g_iStageTypeTeamTimeTrial = 3;
constexpr int g_iReliefFlat = 1;
constexpr int g_iReliefHilly = 2;
constexpr int g_iReliefOther = 3;

// The last rank of each grade but the last one, on each scale.
constexpr int g_aiLongScale[] = {1, 3, 5, 10, 15, 20, 30, 40, 50, 75, 100, 150};
// Six bounds make seven grades, because a grade is one plus the number of bounds the rank has
// passed: rank 1 is grade 1, ranks 2 and 3 are grade 2, and rank 21 or worse is grade 7. The long
// scale starts with the same bounds, so the two agree down to rank 30 and part at rank 31, which
// is grade 7 here and grade 8 there.
constexpr int g_aiShortScale[] = {1, 3, 5, 10, 15, 20};

// Stage points by the grade difference, from "below -5" to "above 4": on a flat or cobbled
// stage and on hills or mountains, for a one-day race and a stage race.
constexpr int g_iMinDelta = -6;
// One row of the stage table. The rows are filled by position, so reordering these fields would
// silently swap the columns.
struct SStagePoints
{
    float m_fFlatOneDay;
    float m_fFlatStageRace;
    float m_fHillyOneDay;
    float m_fHillyStageRace;
};
// The twelve rows stand for the differences -6 to 5 in order, and fnDeltaIndex clamps to just that
// range. Adding or removing a row means changing g_iMinDelta or the upper bound there too.
constexpr SStagePoints g_aoStagePoints[] = {
    {-15, -5, -20, -10}, // below -5
    {-15, -5, -15, -7},  // -5
    {-15, -5, -8, -5},   // -4
    {-10, -3, -4, -3},   // -3
    {-5, -2, -2, -2},    // -2
    {-2, -1, -1, -1},    // -1
    {0, 0, 0, 0},        // 0
    {2, 2, 2, 2},        // 1
    {5, 4, 4, 4},        // 2
    {10, 6, 8, 6},       // 3
    {15, 10, 15, 8},     // 4
    {15, 10, 20, 10},    // above 4
};
// General-classification points by the same differences: at the race's last stage, earlier.
struct SRacePoints
{
    float m_fLastStage;
    float m_fEarlierStage;
};
// Indexed by fnDeltaIndex like the stage table, so it needs the same twelve rows in the same
// order; the seventh, for a difference of 0, gives no points.
constexpr SRacePoints g_aoRacePoints[] = {
    {-2, -20}, {-2, -15}, {-1.5f, -8}, {-1, -4}, {-0.5f, -2}, {-0.25f, -1},
    {0, 0},    {0.5f, 2}, {1, 4},      {1.5f, 8}, {2, 15},    {3, 20},
};

// The moral's form factor by bands of 15 form points, for a loss and for a gain.
constexpr float g_afLossFormFactor[] = {0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f};
// Both tables hold seven entries, one for each band GM2_fnMoralAfterPoints can pick. A form under
// 15 keeps only 0.05 of a loss and multiplies a gain by 2.5; a form of 90 or more keeps 0.9 of a
// loss and leaves a gain as it is.
constexpr float g_afGainFormFactor[] = {2.5f, 2.25f, 2.0f, 1.75f, 1.5f, 1.25f, 1.0f};

// The penalty of abandoning a stage race, by the expected stage grade it ends.
float fnAbandonPoints(int _iExpectedGrade)
{
    // Grades on a flat or cobbled stage stop at 7, so there an abandon costs 10 or 5 points; the
    // two milder penalties need a grade from the long scale. A rider without a prediction has
    // grade 0 and falls in this first bracket.
    if (_iExpectedGrade <= 4)
        return -10.0f;
    if (_iExpectedGrade <= 7)
        return -5.0f;
    if (_iExpectedGrade <= 10)
        return -3.0f;
    return -1.0f;
}

int fnDeltaIndex(int _iDelta)
{
    // Turns a difference into a table row, folding the extremes into the end rows: -9 becomes -6
    // and row 0, 0 is row 6, and 7 becomes 5 and row 11.
    return std::clamp(_iDelta, g_iMinDelta, 5) - g_iMinDelta;
}

int fnGradeOnScale(int _iRank, const int* _aiLastRanks, int _iNumBounds)
{
    // Counts the bounds the rank lies beyond. Rank 4 passes 1 and 3, which gives grade 3; a rank
    // of 1 or lower passes none and gets grade 1.
    int iGrade = 1;
    for (int i = 0; i < _iNumBounds; ++i)
        if (_iRank > _aiLastRanks[i])
            ++iGrade;
    return iGrade;
}

bool fnIsFlatScale(int _iRelief, int _bCobbles)
{
    // Cobbles win over the relief, so a cobbled mountain stage is graded and paid as a flat one.
    // Callers therefore have to ask this before fnIsHillyScale, which knows nothing of cobbles.
    return _bCobbles != 0 || _iRelief == g_iReliefFlat;
}

bool fnIsHillyScale(int _iRelief)
{
    return _iRelief == g_iReliefHilly || _iRelief == STA_relief_MOUNTAIN;
}

float fnCarac(int _iCarac, int _iCyclist)
{
    return RegFire2(GetCyclistCarac(), _iCarac, _iCyclist);
}

void fnInsertScore(GM2_CSortedList& _roList, int _iCyclist, float _fScore)
{
    // The negated test also catches a score that is not a number. The report does not stop the
    // insertion: the rider still takes a place in the list and gets a grade.
    if (!(_fScore > 0.0f))
        VZ_REPORT("fScore>0", "Le score du cycliste n'a probablement pas \xe9t\xe9 calcul\xe9 ou alors c'est du n'importe quoi");
    _roList.m_fn_vInsert(_iCyclist, _fScore);
}

// Keys of the riders in the race, in row order.
std::vector<int> fnRidersOfRace(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    // The loop walks the table by row position, while the accessors of the callers address riders
    // by key, hence the conversion with GetRow before a rider is stored.
    std::vector<int> aiRiders;
    DBS_CAccessor oRace(_poDatabase, DYN_cyclist_fkIDrace);
    const int iNumRows = oRace.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        if (oRace.iGet(EROW_Index, iRow) == _iRace)
            aiRiders.push_back(oRace.GetRow(iRow, EROW_Index, EROW_Key));
    return aiRiders;
}

} // namespace

int GM2_fnGetLongGrade(int _iRank)
{
    return fnGradeOnScale(_iRank, g_aiLongScale, static_cast<int>(std::size(g_aiLongScale)));
}

int GM2_fnGetPerfGrade(int _iRank, int _iRelief, int _bCobbles)
{
    // Expected and actual grades both come through here with the relief and cobbles of the same
    // stage, so the two lie on one scale and can be subtracted.
    if (fnIsFlatScale(_iRelief, _bCobbles))
        return fnGradeOnScale(_iRank, g_aiShortScale, static_cast<int>(std::size(g_aiShortScale)));
    if (fnIsHillyScale(_iRelief))
        return GM2_fnGetLongGrade(_iRank);
    VZ_REPORT("falsex", "Mauvais relief pass\xe9 en param\xe8tre");
    return 0;
}

float GM2_fnGetStagePerfPoints(int _iDelta, int _iRelief, int _bCobbles, int _bOneDay)
{
    // A rider expected at grade 4 who finishes at grade 2 has a difference of 2, which is row 8: 5
    // points in a flat one-day race, 4 in a flat stage race and 4 on hills in either.
    const SStagePoints& roPoints = g_aoStagePoints[fnDeltaIndex(_iDelta)];
    if (fnIsFlatScale(_iRelief, _bCobbles))
        return _bOneDay ? roPoints.m_fFlatOneDay : roPoints.m_fFlatStageRace;
    if (fnIsHillyScale(_iRelief))
        return _bOneDay ? roPoints.m_fHillyOneDay : roPoints.m_fHillyStageRace;
    VZ_REPORT("falsex", "Mauvais relief pass\xe9 en param\xe8tre");
    return 0.0f;
}

float GM2_fnGetRacePerfPoints(int _iDelta, int _bLastStage)
{
    const SRacePoints& roPoints = g_aoRacePoints[fnDeltaIndex(_iDelta)];
    return _bLastStage ? roPoints.m_fLastStage : roPoints.m_fEarlierStage;
}

float GM2_fnMoralAfterPoints(float _fMoral, float _fForm, float _fPoints)
{
    // The points are multiplied by a factor from the moral and one from the form. With moral 30
    // and form 40, a gain of 10 points is multiplied by 2 and 2 and lifts the moral to 70, while a
    // loss of 10 is multiplied by 0.6 and 0.2 and lowers it only to 28.8.
    const bool bLoss = _fPoints < 0.0f;
    // The band of the form: below 15, 30, ..., 90, then the rest.
    int iFormBand = 0;
    // Stopping at 6 keeps the index inside the seven-entry tables. The negated comparison sends a
    // form that is not a number to the last band instead of the first.
    while (iFormBand < 6 && !(_fForm < 15.0f * static_cast<float>(iFormBand + 1)))
        ++iFormBand;
    const float fFormFactor = bLoss ? g_afLossFormFactor[iFormBand] : g_afGainFormFactor[iFormBand];
    const float fBase = bLoss ? 0.2f : 3.0f;
    // From moral 60 up this is 1 and the moral factor becomes exactly 1, so only the form still
    // scales the points. Below 60 the factor slides towards 3 for a gain and 0.2 for a loss.
    const float fHigh = std::clamp(_fMoral / 60.0f, 0.0f, 1.0f);
    const float fMoralFactor = fBase + fHigh * (1.0f - fBase);
    return std::clamp(_fMoral + _fPoints * fMoralFactor * fFormFactor, 0.0f, 100.0f);
}

GM2_CGameProcess_PerfEvaluation::GM2_CGameProcess_PerfEvaluation()
{
    m_fn_vSetName("Perf Evaluation");
    // Binding only ties the slots to their handlers; the Classification signals reach them once
    // m_fn_vListenTo has connected the two processes.
    m_oClassificationEntrySlot.m_fn_vBind(this, &GM2_CGameProcess_PerfEvaluation::m_fn_vOnClassificationEntry);
    m_oStageClassifiedSlot.m_fn_vBind(this, &GM2_CGameProcess_PerfEvaluation::m_fn_vOnStageClassified);
}

void GM2_CGameProcess_PerfEvaluation::m_fn_vListenTo(GM2_CGameProcess_Classification& _roClassification)
{
    // The stage signal has to fire before the entries of that stage, because the entry handler
    // compares each rider with the grades the stage handler has just stored. Entries that came
    // first would be measured against the previous stage's grades, or against 0.
    Reg_fnConnect(&_roClassification.m_oClassificationEntry, &m_oClassificationEntrySlot);
    Reg_fnConnect(&_roClassification.m_oStageClassified, &m_oStageClassifiedSlot);
}

void GM2_CGameProcess_PerfEvaluation::m_fn_vOnStageClassified(int _iStage, int _iRace)
{
    if (RegFire0(fn_poEvent_GetGameMode()) != GM2_eGameMode_Career)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the performance evaluation"))
        return;
    const int iType = DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    // Returns without touching the stored grades. The entry handler gives no stage points for a
    // team time trial either, so the two tests belong together.
    if (iType == g_iStageTypeTeamTimeTrial)
        return;
    if (iType != g_iStageTypeRoad && iType != g_iStageTypeTimeTrial)
    {
        // A stage the classification does not compute either: nothing is predicted, and the
        // last stage's expectations go with it.
        m_oExpectedGrades.clear();
        return;
    }
    m_fn_vComputeStageExpectations(_iStage);
    const int iFirstStage = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, _iRace);
    const int iLastStage = DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, _iRace);
    // A single stage means a one-day race, which has no general classification to predict.
    if (iFirstStage == iLastStage)
        return;
    // Predicted once per race and kept in the database, where the entries of the later stages read
    // it back.
    if (_iStage == iFirstStage)
        m_fn_vComputeRaceExpectations(_iRace);
}

float GM2_CGameProcess_PerfEvaluation::m_fn_fGetStageScore(DBS_CDatabaseData* _poDatabase, int _iStage,
                                                           int _iCyclist) const
{
    // Adds up weighted characteristics chosen by stage type, cobbles and relief. The sum is used
    // only to order the riders of one stage, who all go through the same branch, so the different
    // totals of the weights from one formula to another do not matter.
    const int iType = DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
    const int iRelief = DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
    const bool bCobbles = DBS_CAccessor(_poDatabase, STA_stage_gene_b_HasCobble).iGet(EROW_Key, _iStage) != 0;
    const float fMix = DBS_CAccessor(_poDatabase, STA_stage_gene_f_mountain).fGet(EROW_Key, _iStage);
    // The same-time gap is read as a whole number of seconds.
    const bool bSmallGap =
        static_cast<int>(DBS_CAccessor(_poDatabase, STA_stage_gene_f_time_gap).fGet(EROW_Key, _iStage)) < 9;
    const float fLength = DBS_CAccessor(_poDatabase, STA_stage_gene_f_length).fGet(EROW_Key, _iStage);
    // Length counts only between 200 and 250: a stage of 200 or less gives 0, 225 gives 0.5, and
    // 250 or more gives 1.
    const float fLengthFactor = std::clamp((fLength - 200.0f) / 50.0f, 0.0f, 1.0f);

    auto fnC = [_iCyclist](int _iCarac) { return fnCarac(_iCarac, _iCyclist); };
    // The share of endurance grows with the length but flattens out, and a larger constant weakens
    // it. With 4, a length of 225 counts 0.5 / 4.5, about 0.11 of the endurance, and 250 counts
    // 0.2. The constant must stay above zero, since the length factor is 0 on short stages and the
    // division would then be 0 by 0.
    auto fnEndurance = [&](float _fK) { return fnC(eCarac_Endurance) * fLengthFactor / (fLengthFactor + _fK); };
    // The hill score leans to the mountain by the stage's mix factor.
    const float fHillMix = (1.0f - fMix) * fnC(eCarac_Hill) + fMix * fnC(eCarac_Mountain);
    if (iType == g_iStageTypeRoad)
    {
        // Tested before the relief, as in the grade scales, so a cobbled road stage has one
        // formula whatever its relief.
        if (bCobbles)
            return fnEndurance(5.0f) + fnC(eCarac_Sprint) + 3.0f * fnC(eCarac_Cobble) + fnC(eCarac_Plain);
        switch (iRelief)
        {
        case STA_relief_MOUNTAIN:
            return bSmallGap ? fnEndurance(4.0f) + fnC(eCarac_Resistance) + 3.0f * fnC(eCarac_Mountain)
                             : fnEndurance(7.0f) + fnC(eCarac_Resistance) + fnC(eCarac_Sprint) + 5.0f * fnC(eCarac_Mountain);
        case g_iReliefHilly:
            return bSmallGap ? fnEndurance(4.0f) + fnC(eCarac_Resistance) + 3.0f * fHillMix
                             : fnEndurance(7.0f) + fnC(eCarac_Resistance) + fnC(eCarac_Sprint) + 5.0f * fHillMix;
        case g_iReliefFlat:
            return 1.5f * fnC(eCarac_Acceleration) + 4.0f * fnC(eCarac_Sprint) + fnC(eCarac_Plain) + fnEndurance(6.5f);
        // An unknown relief scores 0, which fnInsertScore reports for each rider.
        default: return 0.0f;
        }
    }
    // Reached by whatever is not a road stage. m_fn_vOnStageClassified lets only individual time
    // trials get this far, and their score ignores cobbles and the time gap.
    switch (iRelief)
    {
    case STA_relief_MOUNTAIN: return 0.25f * fnC(eCarac_Resistance) + 3.0f * fnC(eCarac_Mountain);
    case g_iReliefHilly: return fHillMix + 2.0f * fnC(eCarac_TimeTrial) + 0.25f * fnC(eCarac_Resistance);
    case g_iReliefFlat: return 3.0f * fnC(eCarac_TimeTrial) + 0.25f * fnC(eCarac_Resistance);
    default: return 0.0f;
    }
}

void GM2_CGameProcess_PerfEvaluation::m_fn_vComputeStageExpectations(int _iStage)
{
    // The map holds one stage at a time; without clearing it, riders of an earlier stage or
    // another race would keep their old grades.
    m_oExpectedGrades.clear();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iRelief = DBS_CAccessor(poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
    const int bCobbles = DBS_CAccessor(poDatabase, STA_stage_gene_b_HasCobble).iGet(EROW_Key, _iStage) != 0 ? 1 : 0;
    GM2_CSortedList oList(g_iMaxPredicted, 0);
    for (int iCyclist : fnRidersOfRace(poDatabase, iRace))
        fnInsertScore(oList, iCyclist, m_fn_fGetStageScore(poDatabase, _iStage, iCyclist));
    // The place in the list is taken as the predicted finish, index 0 being rank 1, and goes
    // through the same grading as the real rank will.
    for (int i = 0; i < oList.m_fn_iGetNum(); ++i)
        m_oExpectedGrades[oList.m_fn_iGetID(i)] = GM2_fnGetPerfGrade(i + 1, iRelief, bCobbles);
}

void GM2_CGameProcess_PerfEvaluation::m_fn_vComputeRaceExpectations(int _iRace)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iTypeTour = DBS_CAccessor(poDatabase, STA_race_fkIDtype_tour).iGet(EROW_Key, _iRace);
    GM2_CSortedList oList(g_iMaxPredicted, 0);
    for (int iCyclist : fnRidersOfRace(poDatabase, _iRace))
        fnInsertScore(oList, iCyclist, fn_fGetTourCoefficient(poDatabase, iCyclist, iTypeTour));
    // These grades go to the rider's row, unlike the stage grades held in memory, since they must
    // outlast the stage that produced them. The long scale is used whatever the relief, matching
    // how m_fn_vOnClassificationEntry grades the standing.
    DBS_CAccessor oExpected(poDatabase, DYN_cyclist_gene_i_expected_gc_grade);
    for (int i = 0; i < oList.m_fn_iGetNum(); ++i)
        oExpected.iSet(EROW_Key, oList.m_fn_iGetID(i), GM2_fnGetLongGrade(i + 1));
}

void GM2_CGameProcess_PerfEvaluation::m_fn_vAddMoral(int _iCyclist, float _fPoints)
{
    // Reads the current moral, scales and clamps, then writes it back. Two awards in a row are
    // therefore not the same as one award of their sum: the second is scaled by the moral the
    // first has left.
    DBS_CAccessor oMoral(GM2_fnGetDatabase(), DYN_cyclist_gene_f_moral);
    const float fForm = RegFire1(GetForme(), _iCyclist);
    oMoral.fSet(EROW_Key, _iCyclist, GM2_fnMoralAfterPoints(oMoral.fGet(EROW_Key, _iCyclist), fForm, _fPoints));
}

// Runs once per classified entry and passes it through independent checks picked by its source,
// kind and rank. Awards can add up: the leader of a race of class 20 or 21 can earn both the
// leader's bonus and the points for his standing from a single entry.
void GM2_CGameProcess_PerfEvaluation::m_fn_vOnClassificationEntry(GM2_SClassificationEntry _oEntry)
{
    if (RegFire0(fn_poEvent_GetGameMode()) != GM2_eGameMode_Career)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the performance evaluation"))
        return;
    const int iRace = _oEntry.m_iRace;
    const int iStage = _oEntry.m_iStage;
    const int iSource = _oEntry.m_iSource;
    const int iKind = _oEntry.m_iKind;
    const int iCyclist = _oEntry.m_iCyclist;
    const int iRank = _oEntry.m_iRank;
    const int iLastStage = DBS_CAccessor(poDatabase, STA_race_fkIDlast_stage).iGet(EROW_Key, iRace);
    const int bOneDay = DBS_CAccessor(poDatabase, STA_race_fkIDfirst_stage).iGet(EROW_Key, iRace) == iLastStage ? 1 : 0;
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
    const bool bGrandTour = iClass == 20 || iClass == 21;

    // Abandoning a stage race costs by how much was expected of him on the stage.
    if (!bOneDay && iSource == GM2_eClassifSource_RaceFinal && iRank == GM2_CLASSIF_RANK_OUT)
    {
        // Only the time classification charges the penalty, so entries of other kinds for the same
        // rider do not repeat it. The return keeps the out-of-race rank away from the grading
        // below.
        if (iKind == GM2_eClassif_Time)
            m_fn_vAddMoral(iCyclist, fnAbandonPoints(m_fn_iGetExpectedGrade(iCyclist)));
        return;
    }
    if (iSource == GM2_eClassifSource_Stage && iKind == GM2_eClassif_Time)
    {
        if (DBS_CAccessor(poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, iStage) == g_iStageTypeTeamTimeTrial)
            return;
        const int iRelief = DBS_CAccessor(poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, iStage);
        const int bCobbles = DBS_CAccessor(poDatabase, STA_stage_gene_b_HasCobble).iGet(EROW_Key, iStage) != 0 ? 1 : 0;
        // A rider expected at grade 5 who finishes fourth has actual grade 3, so the difference
        // passed on is 2 and earns points; finishing worse than expected makes it negative.
        const int iActual = GM2_fnGetPerfGrade(iRank, iRelief, bCobbles);
        m_fn_vAddMoral(iCyclist, GM2_fnGetStagePerfPoints(m_fn_iGetExpectedGrade(iCyclist) - iActual, iRelief, bCobbles, bOneDay));
    }
    // The final winners of the important races.
    if (iRank == 1 && iSource == GM2_eClassifSource_RaceFinal)
    {
        if (bOneDay)
        {
            // The awards here are points before scaling. A 6 adds 6 moral to a rider with moral 60
            // and form 90 or more, but 15 to one with moral 60 and form under 15.
            if (iClass == 12 || iClass == 22)
                m_fn_vAddMoral(iCyclist, 6.0f);
            else if (iClass == 13 || iClass == 24)
                m_fn_vAddMoral(iCyclist, 4.0f);
            else if (iClass == 28 || iClass == 29)
                m_fn_vAddMoral(iCyclist, 2.0f);
        }
        else if (iKind >= GM2_eClassif_Time && iKind <= GM2_eClassif_Young)
        {
            // The kinds were tested as a range, which relies on the order of the enumerators from
            // GM2_eClassif_Time to GM2_eClassif_Young.
            const bool bTime = iKind == GM2_eClassif_Time;
            if (bGrandTour)
                m_fn_vAddMoral(iCyclist, bTime ? 10.0f : 3.0f);
            else if (iClass == 23)
            {
                m_fn_vAddMoral(iCyclist, bTime ? 7.0f : 2.0f);
                return;
            }
            else if (iClass == 25 || iClass == 26)
                m_fn_vAddMoral(iCyclist, bTime ? 4.0f : 1.0f);
        }
    }
    if (bOneDay)
        return;
    // The leaders after a stage that is not the last.
    if (iRank == 1 && iSource == GM2_eClassifSource_Race && iStage != iLastStage)
    {
        // The last stage is left out because the final winners are rewarded from the RaceFinal
        // entries above.
        if (iKind == GM2_eClassif_Time)
            m_fn_vAddMoral(iCyclist, 2.0f);
        else if (iKind == GM2_eClassif_Mountain || iKind == GM2_eClassif_Points)
            m_fn_vAddMoral(iCyclist, 0.5f);
        else if (iKind == GM2_eClassif_Young)
            m_fn_vAddMoral(iCyclist, 1.0f);
    }
    // The standing in the biggest stage races, from a third of the race on.
    if (bGrandTour && iSource == GM2_eClassifSource_Race && iKind == GM2_eClassif_Time)
    {
        const int iNumber = DBS_CAccessor(poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, iStage);
        const int iNumStages = DBS_CAccessor(poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, iRace);
        // The last stage counts whatever its number. Otherwise the integer third decides: in a
        // race of 21 stages, stages 1 to 6 are skipped and the standing counts from stage 7.
        const int bLastStage = iNumber == iNumStages ? 1 : 0;
        if (!bLastStage && iNumStages / 3 > iNumber)
            return;
        // The grade written at the race's first stage, set against today's rank on the same long
        // scale.
        const int iExpected = DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_expected_gc_grade).iGet(EROW_Key, iCyclist);
        m_fn_vAddMoral(iCyclist, GM2_fnGetRacePerfPoints(iExpected - GM2_fnGetLongGrade(iRank), bLastStage));
    }
}
