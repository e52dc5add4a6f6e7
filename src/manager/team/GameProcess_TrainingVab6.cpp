// The "Training" process: the daily training of every rider, the start of the year, the race
// form of stages, the player's choice of trainer and exercise, and the points a level needs.
#include "manager/team/GameProcess_TrainingVab6.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/timer/SystemTime.h"
#include "core/tools/Random.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The trained characteristics in training order: value, points, maximum and the exercise
// table's intensity column.
struct SCaracColumns
{
    // The four columns of one characteristic. The constructor joins each of them to an accessor of
    // the same role, so a column put in the wrong place here would be read and written as another
    // figure without any error.
    int m_iValue;
    int m_iPoints;
    int m_iMax;
    int m_iIntensity;
};
// The position in this table is the characteristic's number in the whole class: it indexes
// m_aoCarac and is what m_fn_vAddExercisePoints, m_fn_vCheckLevelUp and m_fn_bGainLevel take as
// _iCarac. Move a row and every number passed to them changes meaning; change the row count and
// s_iNumCaracs has to follow.
constexpr SCaracColumns g_aoCaracColumns[GM2_CGameProcess_TrainingVab6::s_iNumCaracs] = {
    {DYN_cyclist_charac_f_plain, DYN_cyclist_charac_f_plain_training, DYN_cyclist_charac_i_plain_max,
     STA_training_exercise_gene_i_intensity_plain},
    {DYN_cyclist_charac_f_mountain, DYN_cyclist_charac_f_mountain_training, DYN_cyclist_charac_i_mountain_max,
     STA_training_exercise_gene_i_intensity_mountain},
    {DYN_cyclist_charac_f_downhilling, DYN_cyclist_charac_f_downhilling_training, DYN_cyclist_charac_i_downhilling_max,
     STA_training_exercise_gene_i_intensity_downhilling},
    {DYN_cyclist_charac_f_cobble, DYN_cyclist_charac_f_cobble_training, DYN_cyclist_charac_i_cobble_max,
     STA_training_exercise_gene_i_intensity_cobble},
    {DYN_cyclist_charac_f_timetrial, DYN_cyclist_charac_f_timetrial_training, DYN_cyclist_charac_i_timetrial_max,
     STA_training_exercise_gene_i_intensity_timetrial},
    {DYN_cyclist_charac_f_sprint, DYN_cyclist_charac_f_sprint_training, DYN_cyclist_charac_i_sprint_max,
     STA_training_exercise_gene_i_intensity_sprint},
    {DYN_cyclist_charac_f_acceleration, DYN_cyclist_charac_f_acceleration_training,
     DYN_cyclist_charac_i_acceleration_max, STA_training_exercise_gene_i_intensity_acceleration},
    {DYN_cyclist_charac_f_baroudeur, DYN_cyclist_charac_f_baroudeur_training, DYN_cyclist_charac_i_baroudeur_max,
     STA_training_exercise_gene_i_intensity_baroudeur},
    {DYN_cyclist_charac_f_endurance, DYN_cyclist_charac_f_endurance_training, DYN_cyclist_charac_i_endurance_max,
     STA_training_exercise_gene_i_intensity_endurance},
    {DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_resistance_training, DYN_cyclist_charac_i_resistance_max,
     STA_training_exercise_gene_i_intensity_resistance},
    {DYN_cyclist_charac_f_recuperation, DYN_cyclist_charac_f_recuperation_training,
     DYN_cyclist_charac_i_recuperation_max, STA_training_exercise_gene_i_intensity_recuperation},
    {DYN_cyclist_charac_f_hill, DYN_cyclist_charac_f_hill_training, DYN_cyclist_charac_i_hill_max,
     STA_training_exercise_gene_i_intensity_hill},
};

// The daily training-form change: row the training form's tens digit (79 for any form of 80
// or more), column the training percentage's tens digit.
constexpr int g_iFormRows = 8;
// Eleven columns because 100 % has a tens digit of 10. A percentage of 110 or more falls outside
// and is refused by m_fn_fGetTrainingFormChange.
constexpr int g_iPercentageColumns = 11;
// The higher the form, the more training it takes to hold it: a form of 45 stands still from 40 to
// 49 %, one of 75 only from 70 to 79 %. Example: form 45 at 70 % reads row 4, column 7, and gains
// 0.8 that day.
constexpr float g_aafFormChange[g_iFormRows][g_iPercentageColumns] = {
    {-0.4f, 0.2f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {-0.6f, -0.3f, 0.2f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {-1.0f, -0.5f, 0.0f, 0.5f, 0.7f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f},
    {-1.2f, -1.0f, -0.5f, 0.0f, 0.5f, 0.7f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f},
    {-1.5f, -1.2f, -0.8f, -0.3f, 0.0f, 0.3f, 0.6f, 0.8f, 0.8f, 0.8f, 0.8f},
    {-1.8f, -1.5f, -1.2f, -0.8f, -0.3f, 0.1f, 0.3f, 0.6f, 0.8f, 0.8f, 0.8f},
    {-2.2f, -1.8f, -1.5f, -1.2f, -0.8f, -0.3f, 0.1f, 0.3f, 0.5f, 0.7f, 0.7f},
    {-2.5f, -2.1f, -1.8f, -1.5f, -1.2f, -0.8f, -0.3f, 0.0f, 0.3f, 0.5f, 0.7f},
};
// The form is cut to this value before its tens digit is taken, so that a form of 80 lands in row
// 7 and not in a row 8 the table does not have.
constexpr float g_fHighestFormRow = 79.0f;

// Load change by the training form over its maximum: from r0 to r1 the change goes from d0 to
// d1. Between 0.5 and 0.8 the load stays, extra included.
struct SLoadRange
{
    // Both bounds are shares of the training-form maximum, not form values. Which bound belongs to
    // the range depends on its side of the steady band; s_fn_fGetLoadChange decides that.
    float m_fFrom;
    float m_fTo;
    float m_fAtFrom;
    float m_fAtTo;
};
// Neighbouring rows share a bound and the change at that bound, which keeps the curve free of
// jumps. Example: a ratio of 0.45 lies halfway along the third row and gives -5. A new row must
// keep to this and stay outside the steady band.
constexpr SLoadRange g_aoLoadRanges[] = {
    {0.0f, 0.25f, -60.0f, -30.0f}, {0.25f, 0.4f, -30.0f, -10.0f}, {0.4f, 0.5f, -10.0f, 0.0f},
    {0.8f, 0.85f, 0.0f, 10.0f},    {0.85f, 0.9f, 10.0f, 30.0f},   {0.9f, 0.95f, 30.0f, 55.0f},
    {0.95f, 1.0f, 55.0f, 85.0f},
};
// These two bounds must match the end of the third range and the start of the fourth. A gap
// between them would fall through every range and change the load by the extra alone.
constexpr float g_fSteadyLoadFrom = 0.5f;
constexpr float g_fSteadyLoadTo = 0.8f;
// The player's riders pay 10 load a day for every ten percent by which the percentage's tens
// digit passes the form's tens digit plus 3.
constexpr int g_iFreeTensAboveForm = 3;
constexpr float g_fExtraLoadPerTen = 10.0f;

// The training-form maximum: 80 up to a load of 2500, 2 less for every 500 up to 4000, then 2
// less for every 250 up to 5500.
constexpr float g_fFullTrainingFormMax = 80.0f;
// The bounds of the three load bands. Each belongs to the lighter band: a load of exactly 2500
// still allows the full 80.
constexpr int g_iLightLoad = 2500;
constexpr int g_iMediumLoad = 4000;
constexpr int g_iHeavyLoad = 5500;

// The race-form maximum: 10 at no race day, 20 from 15 to 50, then down to 0 at 95.
constexpr float g_fFreshRaceFormMax = 10.0f;
constexpr float g_fFullRaceFormMax = 20.0f;
constexpr int g_iRampRaceDays = 15;
constexpr int g_iPeakRaceDays = 50;
// The last race day that is still on the falling slope; the slope already gives 0 there, so there
// is no step when the count passes it.
constexpr int g_iLastRaceDays = 95;

// The race form a stage gives: 1.5 at training form 0, 3 from 50 to 70, 2 from 80.
constexpr float g_fStageGainAtZero = 1.5f;
constexpr float g_fStageGainTop = 3.0f;
constexpr float g_fStageGainFresh = 2.0f;

// Daily race-form decay.
constexpr float g_fRaceFormDecay = 0.5f;

// Daily points: the base by the rider's class (classes 5 to 8 learn; none after 24).
constexpr int g_iLastLearningAge = 24;
// Classes outside 5 to 8 get no base, but their riders can still earn points from the manager,
// moral and trainer.
constexpr float g_afBasePointsOfClass[] = {5.0f, 10.0f, 25.0f, 75.0f}; // classes 5, 6, 7, 8
constexpr int g_iFirstLearningClass = 5;
// The manager's value 5 to 10.
constexpr float g_afManagerPoints[] = {2.0f, 5.0f, 10.0f, 15.0f, 20.0f, 25.0f};
// Subtracted from the manager's value to get the index in the table above. A value outside 5 to 10
// earns nothing and is not reported.
constexpr int g_iFirstManagerValue = 5;
// Stands in for the manager's value in every team but the player's, which is worth 15 points a
// day.
constexpr int g_iComputerManagerValue = 8;
constexpr int g_iManagerValueWithoutManager = 5;
// The trainer's points by fame (columns) and by how many riders above his capacity he looks
// after (rows: within it, then 1 to 5 above, then 6 and more).
constexpr int g_iNumFames = 4;
// Example: a trainer of fame 3 with two riders above his capacity reads row 2, column 2, and gives
// 20 points instead of 35. Taking on one more rider can therefore lower the points of all the
// riders he already has.
constexpr float g_aafTrainerPoints[7][g_iNumFames] = {
    {5.0f, 20.0f, 35.0f, 50.0f}, {3.0f, 15.0f, 25.0f, 40.0f}, {1.0f, 10.0f, 20.0f, 30.0f}, {0.0f, 8.0f, 15.0f, 20.0f},
    {0.0f, 6.0f, 10.0f, 15.0f},  {0.0f, 4.0f, 5.0f, 10.0f},   {0.0f, 2.0f, 3.0f, 5.0f},
};
constexpr float g_fSpecialityPoints = 15.0f;
constexpr int g_iYoungRiderSpeciality = 5;
constexpr int g_iLastYoungRiderAge = 22;

// Exercise points: the coefficient by class (rows 5 or less, 6, 7, 8, 9 or more) and
// intensity 0 to 3.
constexpr float g_aafExerciseCoefficient[5][4] = {
    {0.2f, 0.5f, 0.8f, 1.1f}, {0.3f, 0.5f, 0.9f, 1.3f}, {0.3f, 0.6f, 1.0f, 1.6f},
    {0.3f, 0.7f, 1.2f, 1.9f}, {0.2f, 0.5f, 0.8f, 1.2f},
};

// Points needed for a level: the value's upper bound and the factor by class (3 or less, 4,
// 5, 6, 7, 8 or more).
struct SLevelFactor
{
    // The bound is inclusive, and the rows must stay in rising order because the search stops at
    // the first one that fits.
    float m_fUpTo;
    float m_afFactor[6];
};
// Example: a value of 65 in class 7 falls in the row up to 70, where the factor is 2.5, so the
// next level needs 162.5 points. At 72 in class 5 the factor is 7.5 and the need is 540.
constexpr SLevelFactor g_aoLevelFactors[] = {
    {50.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},      {60.0f, {2.5f, 2.0f, 1.5f, 1.5f, 1.5f, 1.5f}},
    {70.0f, {6.0f, 5.0f, 4.0f, 3.0f, 2.5f, 2.5f}},      {75.0f, {15.0f, 10.0f, 7.5f, 6.0f, 5.0f, 4.5f}},
    {78.0f, {14.0f, 14.0f, 10.0f, 8.5f, 7.0f, 6.0f}},   {81.0f, {14.5f, 14.5f, 14.5f, 12.5f, 10.5f, 8.5f}},
    {84.0f, {16.0f, 16.0f, 16.0f, 16.0f, 13.0f, 10.0f}},
};
// Used for values above 84, where the class makes no difference any more: a value of 85 needs 1275
// points in any class.
constexpr float g_afTopLevelFactor[6] = {15.0f, 15.0f, 15.0f, 15.0f, 15.0f, 15.0f};

// The start of the year.
constexpr float g_fLowestStartForm = 20.0f;
constexpr float g_fHighestStartForm = 50.0f;
constexpr float g_fStartPercentage = 70.0f;

// Load shed every day after the end of the season.
constexpr float g_fOffSeasonLoadDecay = 500.0f;

constexpr int g_iInjured = 2;
constexpr int g_iIll = 4;
constexpr int g_iNothingPlanned = 7;
constexpr int g_iRetired = 5;

// The inter-season news.
constexpr int g_iInterSeasonText = 883;
constexpr int g_iInterSeasonObject = 884;

// Straight line through two points. It does not hold _fX between the bounds, so callers do that
// first, and the two bounds must differ because their distance is the divisor.
float fnInterpolate(float _fX, float _fX0, float _fX1, float _fY0, float _fY1)
{
    return _fY0 + (_fY1 - _fY0) * (_fX - _fX0) / (_fX1 - _fX0);
}

// The player's team: the team of the first user.
int fnGetPlayerTeam(DBS_CDatabaseData* _poDatabase)
{
    DBS_CAccessor oTeam(_poDatabase, GAM_user_fkIDteam);
    // The result 0 means that there is no player's team. Callers have to test for it before
    // comparing, as riders without a team carry 0 as well.
    return oTeam.GetNumRows() > 0 ? oTeam.iGet(EROW_Index, 0) : 0;
}

bool fnIsInjuredOrIll(int _iState)
{
    return _iState == g_iInjured || _iState == g_iIll;
}

// The trainer's part of the daily points.
float fnGetTrainerPoints(DBS_CDatabaseData* _poDatabase, int _iTrainer, int _iExercise, int _iAge)
{
    // A rider without a trainer gets no points at all, neither for fame nor for a speciality, and
    // no staff row is looked up for him.
    if (_iTrainer <= 0 || _iTrainer == DYN_staff_NO_TRAINER)
        return 0.0f;
    const int iFame = DBS_CAccessor(_poDatabase, DYN_staff_gene_i_fame).iGet(EROW_Key, _iTrainer);
    const int iCapacity = DBS_CAccessor(_poDatabase, DYN_staff_gene_i_capacity).iGet(EROW_Key, _iTrainer);
    const int iAssigned = DBS_CAccessor(_poDatabase, DYN_staff_gene_i_riders_assigned).iGet(EROW_Key, _iTrainer);
    float fPoints = 0.0f;
    // The check guards the column index. If the fame is out of range only the fame points are
    // lost; the speciality below can still earn its 15.
    if (VZ_CHECK(iFame >= 1 && iFame <= g_iNumFames, Basic_fnFormat("trainer %d has fame %d", _iTrainer, iFame)))
    {
        // The row is the number of riders above capacity. The clamp sends a trainer with room to
        // spare to row 0 and one with six or more too many to row 6.
        const int iRow = std::clamp(iAssigned - iCapacity, 0, static_cast<int>(std::size(g_aafTrainerPoints)) - 1);
        fPoints = g_aafTrainerPoints[iRow][iFame - 1];
    }
    const int iSpeciality = DBS_CAccessor(_poDatabase, DYN_staff_gene_i_speciality).iGet(EROW_Key, _iTrainer);
    bool bMatches = false;
    // Four specialities look at the exercise the rider is doing, the fifth only at his age, so a
    // young rider's trainer helps with any exercise up to and including the age of 22.
    switch (iSpeciality)
    {
    case 1: bMatches = _iExercise == 5 || _iExercise == 1; break;
    case 2: bMatches = _iExercise == 7 || _iExercise == 3; break;
    case 3: bMatches = _iExercise == 4; break;
    case 4: bMatches = _iExercise == 2 || _iExercise == 6; break;
    case g_iYoungRiderSpeciality: bMatches = _iAge <= g_iLastYoungRiderAge; break;
    default: break;
    }
    return bMatches ? fPoints + g_fSpecialityPoints : fPoints;
}

} // namespace

// Connects the process to the outside: two functions answer global requests and five react to
// events. After that, all work starts from one of these connections or from a direct call.
GM2_CGameProcess_TrainingVab6::GM2_CGameProcess_TrainingVab6()
{
    m_fn_vSetName("Training");
    using C = GM2_CGameProcess_TrainingVab6;
    GM2_fnConnectAnswer(SetTrainerAndExercise(), m_oSetTrainerAndExerciseSlot, this, &C::m_fn_vSetTrainerAndExercise);
    GM2_fnConnectAnswer(GetNumTrainingPointsForLevels(), m_oGetNumTrainingPointsForLevelsSlot, this,
                        &C::m_fn_fGetNumTrainingPointsForLevels);
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
    GM2_BIND_HANDLER(m_oDayTurnSlot, m_fn_vOnDayTurn);
    GM2_BIND_HANDLER(m_oYearTurnSlot, m_fn_vOnYearTurn);
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    GM2_BIND_HANDLER(m_oInterSeasonSlot, m_fn_vOnInterSeason);
    // Only the columns are fixed here. The accessors have no database yet, so nothing may be read
    // through m_aoCarac before m_fn_vBindDatabase has run.
    for (int j = 0; j < s_iNumCaracs; ++j)
    {
        const SCaracColumns& roColumns = g_aoCaracColumns[j];
        m_aoCarac[j].m_oValue.Join(roColumns.m_iValue);
        m_aoCarac[j].m_oPoints.Join(roColumns.m_iPoints);
        m_aoCarac[j].m_oMax.Join(roColumns.m_iMax);
        m_aoCarac[j].m_oIntensity.Join(roColumns.m_iIntensity);
    }
}

// Points the accessors of all characteristics at the given database. Calling it again with the
// same one costs a single comparison, which is why every method that uses m_aoCarac can afford to
// call it first.
void GM2_CGameProcess_TrainingVab6::m_fn_vBindDatabase(DBS_CDatabaseData* _poDatabase)
{
    if (_poDatabase == m_poBoundDatabase)
        return;
    m_poBoundDatabase = _poDatabase;
    for (SCaracAccessors& roCarac : m_aoCarac)
    {
        roCarac.m_oValue.SetDatabase(_poDatabase);
        roCarac.m_oPoints.SetDatabase(_poDatabase);
        roCarac.m_oMax.SetDatabase(_poDatabase);
        roCarac.m_oIntensity.SetDatabase(_poDatabase);
    }
}

// ---- Handlers ------------------------------------------------------------------------------

void GM2_CGameProcess_TrainingVab6::m_fn_vOnInit()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to train in"))
        return;
    // The load and the manual flag are cleared only at this point. A year turn does not clear
    // them, so a rider enters the new year with whatever load the off season has left him.
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_training_load).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_b_forme_training_manual).iSetAllRows(0);
    m_fn_vStartTrainingYear();
}

// The date is not needed: m_fn_vStartTrainingYear asks for the current date itself, which lets it
// serve the first start as well.
void GM2_CGameProcess_TrainingVab6::m_fn_vOnYearTurn(const SystemTime&)
{
    m_fn_vStartTrainingYear();
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnDayTurn(const SystemTime& _roNewDate)
{
    // With false, the player's riders keep the exercise they have; true would choose a new one for
    // them too.
    m_fn_vUpdateTraining(_roNewDate.m_fn_iGetTime(), false);
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnInterSeason()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the training news"))
        return;
    // A player between teams has nobody's training to hear about.
    const int iPlayerTeam = fnGetPlayerTeam(poDatabase);
    if (iPlayerTeam == 0)
        return;
    const int iNews = RegFire4(CreateNews(), 5, g_iInterSeasonText, g_iInterSeasonObject, 1);
    RegFire3(SetNewsSender(), iNews, 6, iPlayerTeam);
}

void GM2_CGameProcess_TrainingVab6::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int,
                                                            const GM2_CBonusSprint*)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the race form"))
        return;
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    DBS_CAccessor oRaceDays(poDatabase, DYN_cyclist_gene_i_race_days);
    DBS_CAccessor oWithdrawn(poDatabase, DYN_cyclist_race_b_withdrawal);
    const int iNumCyclists = oKeys.GetNumRows();
    // Goes through all riders and picks those entered in the stage's race, so the cost does not
    // depend on the size of the field.
    for (int i = 0; i < iNumCyclists; ++i)
    {
        if (oRace.iGet(EROW_Index, i) != iRace)
            continue;
        // Counted before the withdrawal is looked at: a rider who gave up has a race day more but
        // gains no race form. The count lowers or raises his race-form maximum only at the next
        // daily update.
        oRaceDays.iAdd(EROW_Index, i, 1);
        if (oWithdrawn.iGet(EROW_Index, i) != 0)
            continue;
        const int iCyclist = oKeys.iGet(EROW_Index, i);
        const float fGain = s_fn_fGetStageRaceFormGain(RegFire1(GetFormeTraining(), iCyclist));
        // The gain is cut at the maximum as it stands now. Example: training form 25 gives 2.25,
        // so a race form of 19 under a maximum of 20 ends at 20, not 21.25.
        const float fRaceForm = std::clamp(RegFire1(GetFormeRace(), iCyclist) + fGain, 0.0f,
                                           RegFire1(GetFormeRaceMax(), iCyclist));
        RegFire2(SetFormeRace(), iCyclist, fRaceForm);
    }
    GM2_fnSynchronize(poDatabase);
}

// ---- Global answers ------------------------------------------------------------------------

int GM2_CGameProcess_TrainingVab6::m_fn_vSetTrainerAndExercise(int _iCyclist, int _iTrainer, int _iExercise)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to set a trainer in"))
        return 0;
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    // An unknown rider is turned away before anything is written, so that no trainer's rider count
    // moves for him.
    if (!VZ_CHECK(oKeys.IsKey(_iCyclist), Basic_fnFormat("SetTrainerAndExercise: unknown rider %d", _iCyclist)))
        return 0;
    VZ_ASSERT(_iTrainer != 0, "DYN_cyclist_fkIDstaff_trainer = 0, mais il faut mettre NO_TRAINER s'il n'a pas d'entraineur");
    // The rider then goes on as one without a trainer, and 0 is not stored.
    if (_iTrainer == 0)
        _iTrainer = DYN_staff_NO_TRAINER;

    DBS_CAccessor oTrainer(poDatabase, DYN_cyclist_fkIDstaff_trainer);
    // Read before the new trainer is written, because the old one's rider count has to go down.
    const int iOldTrainer = oTrainer.iGet(EROW_Key, _iCyclist);
    // The counts move only on a real change. Without this test, setting the same trainer twice
    // would still touch both counts for nothing, or leave them wrong if only one of the two steps
    // were kept.
    if (_iTrainer != iOldTrainer)
    {
        oTrainer.iSet(EROW_Key, _iCyclist, _iTrainer);
        DBS_CAccessor oAssigned(poDatabase, DYN_staff_gene_i_riders_assigned);
        if (iOldTrainer > 0)
            oAssigned.iAdd(EROW_Key, iOldTrainer, -1);
        oAssigned.iAdd(EROW_Key, _iTrainer, 1);
    }
    // An exercise below 1 is the caller's way of leaving the choice to the process.
    if (_iExercise < 1)
        _iExercise = m_fn_iChooseExercise(_iCyclist);
    DBS_CAccessor oExercise(poDatabase, DYN_cyclist_fkIDtraining_exercise);
    oExercise.iSet(EROW_Key, _iCyclist, _iExercise);

    // The trainer's riders changed: every daily figure of the team may have moved.
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    const int iTeam = oTeam.iGet(EROW_Key, _iCyclist);
    // The value is the same for the whole team, so it is fetched once and not for each rider in
    // the loop.
    const int iManagerValue = m_fn_iGetManagerValue(poDatabase, iTeam, fnGetPlayerTeam(poDatabase));
    DBS_CAccessor oClass(poDatabase, DYN_cyclist_gene_i_potential);
    DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oPointsToday(poDatabase, DYN_cyclist_fitness_i_training_points_today);
    const int iNumCyclists = oKeys.GetNumRows();
    // The rider counts must be up to date by now, since the trainer's points depend on them.
    // Example: a sixth rider for a trainer of fame 4 and capacity 5 takes his points from 50 to 40
    // for all six.
    for (int i = 0; i < iNumCyclists; ++i)
    {
        if (oTeam.iGet(EROW_Index, i) != iTeam)
            continue;
        const float fPoints = m_fn_fGetDailyTrainingPoints(oClass.iGet(EROW_Index, i), iManagerValue,
                                                           oMoral.fGet(EROW_Index, i), oAge.iGet(EROW_Index, i),
                                                           oExercise.iGet(EROW_Index, i), oTrainer.iGet(EROW_Index, i));
        // Only the day's figure is refreshed. No points reach the characteristics here; that
        // happens once a day in m_fn_vUpdateTraining. The fraction is dropped, so 37.9 is stored
        // as 37.
        oPointsToday.iSet(EROW_Index, i, static_cast<int>(fPoints));
    }
    GM2_fnSynchronize(poDatabase);
    return 0;
}

// Answers how many points the next level takes, and is also the threshold m_fn_vCheckLevelUp works
// with, so what is asked from outside and what the training applies stay the same.
float GM2_CGameProcess_TrainingVab6::m_fn_fGetNumTrainingPointsForLevels(float _fValue, int _iClass)
{
    // Classes 3 to 8 become columns 0 to 5, and classes beyond either end share the outer column.
    // Class 6, for example, reads column 3.
    const int iColumn = std::clamp(_iClass - 3, 0, 5);
    for (const SLevelFactor& roFactor : g_aoLevelFactors)
        if (_fValue <= roFactor.m_fUpTo)
            return _fValue * roFactor.m_afFactor[iColumn];
    return _fValue * g_afTopLevelFactor[iColumn];
}

// ---- The year and the day --------------------------------------------------------------------

void GM2_CGameProcess_TrainingVab6::m_fn_vStartTrainingYear()
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to start the training year in"))
        return;
    // The forms start again from nothing; the form services then keep the total the sum.
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme_training).fSetAllRows(0.0f);
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme_race).fSetAllRows(0.0f);
    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    CRandomUnique* poRandom = fn_poGetRandom();
    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        const int iCyclist = oKeys.iGet(EROW_Index, i);
        // Each maximum goes in before the form it bounds: 80 before a training form of 20 to 50,
        // and 10 before a race form of 0.
        RegFire2(SetFormeTrainingMax(), iCyclist, g_fFullTrainingFormMax);
        RegFire2(SetFormeTraining(), iCyclist, poRandom->m_fn_fGetFloatRange(g_fLowestStartForm, g_fHighestStartForm));
        RegFire2(SetFormeRaceMax(), iCyclist, g_fFreshRaceFormMax);
        RegFire2(SetFormeRace(), iCyclist, 0.0f);
    }
    // Riders whom their injury keeps from training stay at 0 %, as the first day would set them
    // back (with a report of the inconsistency) anyway.
    DBS_CAccessor oPercentage(poDatabase, DYN_cyclist_fitness_f_training_percentage);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    // Joined over two columns: it goes from the rider's row through his injury to the injury's
    // flag, so it can be read with the rider's index.
    DBS_CAccessor oAllowRace(poDatabase, DYN_cyclist_fkIDinjury, DYN_injury_gene_i_allow_race);
    for (int i = 0; i < iNumCyclists; ++i)
    {
        // Both conditions count. An injured rider whose injury allows racing starts at 70 % like a
        // healthy one.
        const bool bHeldAtZero = fnIsInjuredOrIll(oState.iGet(EROW_Index, i)) && oAllowRace.iGet(EROW_Index, i) == 0;
        oPercentage.fSet(EROW_Index, i, bHeldAtZero ? 0.0f : g_fStartPercentage);
    }
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_race_days).iSetAllRows(0);
    // Must come last: the first day of training reads the percentages and race days just set. It
    // also gives every rider a fresh exercise, the player's included, because of the year-start
    // flag.
    m_fn_vUpdateTraining(RegFire0(fn_poEvent_GetCurrentDate()), true);
}

// Gives the manager's share in the daily points as a value, which m_fn_fGetDailyTrainingPoints
// turns into points. Without a player's team, every team counts as a computer's, including team 0.
int GM2_CGameProcess_TrainingVab6::m_fn_iGetManagerValue(DBS_CDatabaseData* _poDatabase, int _iTeam, int _iPlayerTeam)
{
    if (_iPlayerTeam == 0 || _iTeam != _iPlayerTeam)
        return g_iComputerManagerValue;
    const int iUser = DBS_CAccessor(_poDatabase, DYN_team_fkIDuser).iGet(EROW_Key, _iTeam);
    DBS_CAccessor oManager(_poDatabase, GAM_user_fkIDmanager);
    // The user is checked first because a team may refer to one that has no row. That case ends
    // like a user without a manager: value 5, worth 2 points.
    const int iManager = oManager.IsKey(iUser) ? oManager.iGet(EROW_Key, iUser) : 0;
    VZ_ASSERT(iManager != 0, "IDmanager pour le joueur est nul -> pas de carac formation.");
    if (iManager == 0)
        return g_iManagerValueWithoutManager;
    return DBS_CAccessor(_poDatabase, DYN_manager_gene_i_charac_0).iGet(EROW_Key, iManager);
}

// Runs one day for every rider who has not retired. For each one it settles injury, exercise and
// percentage first, then works out all changes from the figures of that morning, and writes forms,
// load and points at the end. Reading after writing would mix two days.
void GM2_CGameProcess_TrainingVab6::m_fn_vUpdateTraining(int _iDate, bool _bYearStart)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to train in"))
        return;
    // Needed before the loop over the characteristics, which reads m_aoCarac directly.
    m_fn_vBindDatabase(poDatabase);
    const int iPlayerTeam = fnGetPlayerTeam(poDatabase);
    // The date is the same for all riders, so this is asked once before the loop.
    const bool bAfterSeason = RegFire1(fn_poEvent_IsAfterSeasonEnd(), _iDate) != 0;

    DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oName(poDatabase, DYN_cyclist_gene_sz_shortname);
    DBS_CAccessor oTeam(poDatabase, DYN_cyclist_fkIDteam);
    DBS_CAccessor oClass(poDatabase, DYN_cyclist_gene_i_potential);
    DBS_CAccessor oState(poDatabase, DYN_cyclist_fkIDcyclist_state);
    DBS_CAccessor oLeaderType(poDatabase, DYN_cyclist_fkIDtype_leader);
    DBS_CAccessor oInjury(poDatabase, DYN_cyclist_fkIDinjury);
    DBS_CAccessor oExercise(poDatabase, DYN_cyclist_fkIDtraining_exercise);
    DBS_CAccessor oAge(poDatabase, DYN_cyclist_gene_i_age);
    DBS_CAccessor oTrainer(poDatabase, DYN_cyclist_fkIDstaff_trainer);
    DBS_CAccessor oManual(poDatabase, DYN_cyclist_fitness_b_forme_training_manual);
    DBS_CAccessor oLoad(poDatabase, DYN_cyclist_fitness_f_training_load);
    DBS_CAccessor oPointsToday(poDatabase, DYN_cyclist_fitness_i_training_points_today);
    DBS_CAccessor oMoral(poDatabase, DYN_cyclist_gene_f_moral);
    DBS_CAccessor oRaceDays(poDatabase, DYN_cyclist_gene_i_race_days);
    DBS_CAccessor oPercentage(poDatabase, DYN_cyclist_fitness_f_training_percentage);
    DBS_CAccessor oAllowRace(poDatabase, DYN_injury_gene_i_allow_race);
    DBS_CAccessor oInjuryDuration(poDatabase, DYN_injury_gene_f_total_duration);
    DBS_CAccessor oInjuryEffect(poDatabase, DYN_injury_gene_f_form_effect);

    const int iNumCyclists = oKeys.GetNumRows();
    for (int i = 0; i < iNumCyclists; ++i)
    {
        RegFire5(UpdateProgress(), i, iNumCyclists, 0.0f, 1.0f, "Training");
        // A retired rider trains no more: the career's years would otherwise pay for every
        // rider who ever left the peloton.
        if (oState.iGet(EROW_Index, i) == g_iRetired)
            continue;
        const int iCyclist = oKeys.iGet(EROW_Index, i);
        const float fTrainingForm = RegFire1(GetFormeTraining(), iCyclist);
        const float fRaceForm = RegFire1(GetFormeRace(), iCyclist);
        const float fForm = RegFire1(GetForme(), iCyclist);
        // The total form must be the sum of the other two, within 0.01 for rounding. A failure
        // points to a form written without going through the form services.
        VZ_ASSERT(std::fabs(fForm - fRaceForm - fTrainingForm) < 0.01f,
                  Basic_fnFormat("Echec de la coh\xe9rence des valeurs d'entrainements pour %s : %f+%f != %f",
                                 oName.szGet(EROW_Index, i), fTrainingForm, fRaceForm, fForm));

        // After the season only the load moves: forms, exercise and points are left as they are. A
        // load of 1200 goes to 700, then 200, then 0.
        if (bAfterSeason)
        {
            const float fLoad = oLoad.fGet(EROW_Index, i);
            // Saves a write for the many days on which the load is already 0.
            if (fLoad != 0.0f)
                oLoad.fSet(EROW_Index, i, std::max(0.0f, fLoad - g_fOffSeasonLoadDecay));
            continue;
        }

        const int iState = oState.iGet(EROW_Index, i);
        // Stays false for a healthy rider, so it is only meaningful together with the injury
        // state, as in the planning condition below.
        bool bTrainsWhileHurt = false;
        if (fnIsInjuredOrIll(iState))
        {
            const int iInjury = oInjury.iGet(EROW_Index, i);
            // The injury tables are read by the injury's key, while the rider's own columns use
            // his row index; the two must not be mixed up.
            bTrainsWhileHurt = oAllowRace.iGet(EROW_Key, iInjury) != 0;
            if (bTrainsWhileHurt)
            {
                // The form the injury took comes back in equal shares over its days; an
                // illness's share is a further loss, which never takes the training form below
                // nothing.
                const float fDuration = oInjuryDuration.fGet(EROW_Key, iInjury);
                // The duration is the divisor of the share. With 0 days or fewer the share is left
                // out and the rider goes on with his day.
                if (VZ_CHECK(fDuration > 0.0f, Basic_fnFormat("injury %d lasts %f days", iInjury, fDuration)))
                {
                    // Example: an effect of 12 over 6 days gives back 2 a day.
                    const float fShare = oInjuryEffect.fGet(EROW_Key, iInjury) / fDuration;
                    const float fTrainingForm = RegFire1(GetFormeTraining(), iCyclist);
                    // The inner part is the most that can be lost. With a training form of 1.5 and
                    // a share of -2, only 1.5 is taken.
                    RegFire2(AddFormeTraining(), iCyclist, std::max(fShare, -std::max(0.0f, fTrainingForm)));
                }
            }
            else
            {
                VZ_ASSERT(0 == oPercentage.fGet(EROW_Index, i),
                          Basic_fnFormat("Le cycliste %s est bless\xe9 mais son pourcentage d'entrainement n'est pas zero",
                                         oName.szGet(EROW_Index, i)));
                // He is not skipped after this. At 0 % the first column of the form table applies,
                // so a form of 45 loses 1.5 a day for as long as he is kept out.
                oPercentage.fSet(EROW_Index, i, 0.0f);
            }
        }

        const int iTeam = oTeam.iGet(EROW_Index, i);
        // A player without a team (0) has no riders: a rider of no team is a computer's.
        const bool bPlayerTeam = iPlayerTeam != 0 && iTeam == iPlayerTeam;
        int iExercise = oExercise.iGet(EROW_Index, i);
        // Computer riders are given an exercise every day, the player's only at the start of the
        // year, so that the player's own choice lasts.
        if (!bPlayerTeam || _bYearStart)
        {
            iExercise = m_fn_iChooseExercise(iCyclist);
            oExercise.iSet(EROW_Index, i, iExercise);
        }
        int iTrainer = oTrainer.iGet(EROW_Index, i);
        VZ_ASSERT(iTrainer != 0, "DYN_cyclist_fkIDstaff_trainer = 0, mais il faut mettre NO_TRAINER s'il n'a pas d'entraineur");
        // Only the local copy is corrected, for the points of the day; the rider's record is left
        // as it was.
        if (iTrainer == 0)
            iTrainer = DYN_staff_NO_TRAINER;
        // Without an exercise there is no intensity to look up, so the rider misses the rest of
        // the day, form and load included. The exercise chosen here serves from the next day on.
        if (iExercise == 0)
        {
            VZ_ASSERT(false, Basic_fnFormat("LE CYCLISTE %s N'A PAS D'EXERCICE !!!", oName.szGet(EROW_Index, i)));
            oExercise.iSet(EROW_Index, i, m_fn_iChooseExercise(iCyclist));
            continue;
        }

        // Read again here because the injury's share may have changed the training form since the
        // top of the loop. All of the day's changes start from this value.
        const float fForm0 = RegFire1(GetFormeTraining(), iCyclist);
        // The percentage is planned only if the player has not set it by hand, the rider's state
        // is not 7, and no injury keeps him out. Otherwise the plan could overwrite the player's
        // figure or the 0 % just set.
        if (oManual.iGet(EROW_Index, i) == 0 && iState != g_iNothingPlanned &&
            (!fnIsInjuredOrIll(iState) || bTrainsWhileHurt))
            m_fn_vPlanTrainingPercentage(iCyclist, _iDate, fForm0, oLeaderType.iGet(EROW_Index, i));
        const float fMax = RegFire1(GetFormeTrainingMax(), iCyclist);
        const float fLoad = oLoad.fGet(EROW_Index, i);
        // Read after the planning, so that a percentage planned today already counts today.
        const float fPercentage = oPercentage.fGet(EROW_Index, i);
        const float fChange = m_fn_fGetTrainingFormChange(fForm0, fPercentage);
        // Uses yesterday's maximum, whereas the form is cut at the new one further down. The new
        // maximum in turn comes from the load before today's change, so today's effort lowers it
        // tomorrow at the earliest.
        const float fLoadChange = s_fn_fGetLoadChange(fForm0, fMax, fPercentage, bPlayerTeam);
        const float fNewMax = std::clamp(s_fn_fGetTrainingFormMax(fLoad), 0.0f, g_fFullTrainingFormMax);
        const float fRaceMax = s_fn_fGetRaceFormMax(oRaceDays.iGet(EROW_Index, i));
        const int iManagerValue = m_fn_iGetManagerValue(poDatabase, iTeam, iPlayerTeam);
        const int iAge = oAge.iGet(EROW_Index, i);
        const float fPoints = m_fn_fGetDailyTrainingPoints(oClass.iGet(EROW_Index, i), iManagerValue,
                                                           oMoral.fGet(EROW_Index, i), iAge, iExercise, iTrainer);
        for (int j = 0; j < s_iNumCaracs; ++j)
        {
            SCaracAccessors& roCarac = m_aoCarac[j];
            // At its maximum a characteristic keeps no points, so nothing saved up can turn into a
            // level if the maximum rises later.
            if (roCarac.m_oValue.fGet(EROW_Index, i) >= static_cast<float>(roCarac.m_oMax.iGet(EROW_Index, i)))
            {
                roCarac.m_oPoints.fSet(EROW_Index, i, 0.0f);
                continue;
            }
            // Points first, then the level, so that a level is reached on the day its last point
            // is earned. One call of each per day means at most one level a day.
            m_fn_vAddExercisePoints(iCyclist, iExercise, fPoints, j);
            m_fn_vCheckLevelUp(iCyclist, j);
        }

        // Half a point is lost each day, then the new maximum applies. Example: with 59 race days
        // the maximum is 16, so a race form of 18 drops to 16 at once and not to 17.5.
        const float fNewRaceForm = std::clamp(RegFire1(GetFormeRace(), iCyclist) - g_fRaceFormDecay, 0.0f, fRaceMax);
        RegFire2(SetFormeRaceMax(), iCyclist, fRaceMax);
        RegFire2(SetFormeRace(), iCyclist, fNewRaceForm);
        RegFire2(SetFormeTrainingMax(), iCyclist, fNewMax);
        // Example: a form of 79.8 that gains 0.7 under a maximum of 80 ends at 80. If the load has
        // pulled the maximum below the form, the form drops to it the same day.
        RegFire2(SetFormeTraining(), iCyclist, std::clamp(fForm0 + fChange, 0.0f, fNewMax));
        oLoad.fSet(EROW_Index, i, std::max(0.0f, fLoad + fLoadChange));
        oPointsToday.iSet(EROW_Index, i, static_cast<int>(fPoints));
    }
    GM2_fnSynchronize(poDatabase);
}

// ---- Rules of one rider ----------------------------------------------------------------------

float GM2_CGameProcess_TrainingVab6::m_fn_fGetTrainingFormChange(float _fTrainingForm, float _fPercentage)
{
    // Both figures are cut to whole numbers before the division, so 45.9 is in row 4. The check
    // below catches a percentage of 110 or more and returns no change.
    const int i = static_cast<int>(std::min(_fTrainingForm, g_fHighestFormRow)) / 10;
    const int j = static_cast<int>(_fPercentage) / 10;
    if (!VZ_CHECK(i >= 0 && i < 8 && j >= 0 && j < 11, "Mauvais index dans les valeurs d'update d'entrainement!!!"))
        return 0.0f;
    return g_aafFormChange[i][j];
}

// The load follows the form's share of its maximum. Example for a player's rider: form 30 of 80 is
// 0.375 and gives about -13.3; at 90 % the tens are 9 against 3, three beyond the free ones, so 30
// is added and the load rises by about 16.7.
float GM2_CGameProcess_TrainingVab6::s_fn_fGetLoadChange(float _fTrainingForm, float _fTrainingFormMax,
                                                         float _fPercentage, bool _bPlayerTeam)
{
    // A maximum of 0 leaves no room at all: a rider with any form is over it.
    const float fRatio = _fTrainingFormMax > 0.0f ? _fTrainingForm / _fTrainingFormMax : (_fTrainingForm > 0.0f ? 1.0f : 0.0f);
    // This comes before the extra is worked out, so inside the band even a very high percentage
    // costs no load.
    if (fRatio >= g_fSteadyLoadFrom && fRatio <= g_fSteadyLoadTo)
        return 0.0f;
    float fExtra = 0.0f;
    if (_bPlayerTeam)
    {
        const int iFormTens = static_cast<int>(std::floor(_fTrainingForm)) / 10;
        // The small addition keeps a percentage that rounding left just below a full ten in the
        // right step: 89.995 counts as 90.
        const int iPercentageTens = static_cast<int>(std::floor(_fPercentage + 0.01f)) / 10;
        if (iPercentageTens > iFormTens + g_iFreeTensAboveForm)
            fExtra = g_fExtraLoadPerTen * static_cast<float>(iPercentageTens - iFormTens - g_iFreeTensAboveForm);
    }
    // The form can be above its maximum, for example when that maximum has fallen. The ratio is
    // then treated as 1 and gives the highest change, 85.
    const float fHeld = std::min(fRatio, 1.0f);
    for (const SLoadRange& roRange : g_aoLoadRanges)
    {
        // The ranges below the steady band include their lower end, those above their upper.
        const bool bBelow = roRange.m_fTo <= g_fSteadyLoadFrom;
        // Each shared bound thus belongs to one range only, and 0.5 and 0.8 themselves belong to
        // the steady band handled above.
        const bool bIn = bBelow ? (fHeld >= roRange.m_fFrom && fHeld < roRange.m_fTo)
                                : (fHeld > roRange.m_fFrom && fHeld <= roRange.m_fTo);
        if (bIn)
            return fnInterpolate(fHeld, roRange.m_fFrom, roRange.m_fTo, roRange.m_fAtFrom, roRange.m_fAtTo) + fExtra;
    }
    // Reached when no range fits, which takes a negative training form.
    return fExtra;
}

// Turns the load into a cap on the training form, falling in steps rather than on a slope.
float GM2_CGameProcess_TrainingVab6::s_fn_fGetTrainingFormMax(float _fLoad)
{
    const int iLoad = static_cast<int>(std::floor(_fLoad));
    if (_fLoad <= static_cast<float>(g_iLightLoad))
        return g_fFullTrainingFormMax;
    // The division is between whole numbers, which makes the steps: just above 2500 gives 78, 3000
    // gives 76 and 4000 gives 72.
    if (_fLoad <= static_cast<float>(g_iMediumLoad))
        return 78.0f - 2.0f * static_cast<float>((iLoad - g_iLightLoad) / 500);
    // Carries on from 72 without a jump at 4000; 4250 gives 70. Loads above 5500 count as 5500, so
    // the maximum does not fall below 60.
    return 72.0f - 2.0f * static_cast<float>((std::min(iLoad, g_iHeavyLoad) - g_iMediumLoad) / 250);
}

float GM2_CGameProcess_TrainingVab6::s_fn_fGetRaceFormMax(int _iRaceDays)
{
    const float fDays = static_cast<float>(_iRaceDays);
    // Example: 6 race days give 14.
    if (_iRaceDays <= g_iRampRaceDays)
        return g_fFreshRaceFormMax + 10.0f * fDays / static_cast<float>(g_iRampRaceDays);
    if (_iRaceDays <= g_iPeakRaceDays)
        return g_fFullRaceFormMax;
    // The divisor 45 is the distance from 50 to 95 race days, so the slope starts from the full
    // 20; 59 days give 16. Change either bound and it must change too.
    if (_iRaceDays <= g_iLastRaceDays)
        return g_fFullRaceFormMax * static_cast<float>(g_iLastRaceDays - _iRaceDays) / 45.0f;
    return 0.0f;
}

// Rises, holds, then falls, so very fresh riders gain less than those in the middle. Example: form
// 25 gives 2.25, form 60 gives 3 and form 75 gives 2.5.
float GM2_CGameProcess_TrainingVab6::s_fn_fGetStageRaceFormGain(float _fTrainingForm)
{
    if (_fTrainingForm <= 50.0f)
        return fnInterpolate(std::max(_fTrainingForm, 0.0f), 0.0f, 50.0f, g_fStageGainAtZero, g_fStageGainTop);
    if (_fTrainingForm <= 70.0f)
        return g_fStageGainTop;
    if (_fTrainingForm < 80.0f)
        return fnInterpolate(_fTrainingForm, 70.0f, 80.0f, g_fStageGainTop, g_fStageGainFresh);
    return g_fStageGainFresh;
}

// Adds up class, manager, moral, age and trainer. Example: a rider of 22 in class 7 has 25, a
// manager of value 8 adds 15, a moral of 80 adds 3, and a matching trainer of fame 2 within his
// capacity adds 35: 78 points.
float GM2_CGameProcess_TrainingVab6::m_fn_fGetDailyTrainingPoints(int _iClass, int _iManagerValue, float _fMoral,
                                                                  int _iAge, int _iExercise, int _iTrainer)
{
    float fPoints = 0.0f;
    const int iClassIndex = _iClass - g_iFirstLearningClass;
    if (_iAge <= g_iLastLearningAge && iClassIndex >= 0 && iClassIndex < static_cast<int>(std::size(g_afBasePointsOfClass)))
        fPoints = g_afBasePointsOfClass[iClassIndex];
    const int iManagerIndex = _iManagerValue - g_iFirstManagerValue;
    if (iManagerIndex >= 0 && iManagerIndex < static_cast<int>(std::size(g_afManagerPoints)))
        fPoints += g_afManagerPoints[iManagerIndex];
    // Moral between 50 and 75 changes nothing. Above, it adds up to 15 at 100; below, it takes up
    // to 25 at 0, for example 12.5 at a moral of 25.
    if (_fMoral >= 75.0f)
        fPoints += 15.0f * std::min(_fMoral - 75.0f, 25.0f) / 25.0f;
    else if (_fMoral <= 50.0f)
        fPoints += -25.0f + 25.0f * std::max(_fMoral, 0.0f) / 50.0f;
    // The loss starts from 0 at 26 and grows evenly to 100 at 32, where it stays. At 29 it is 50.
    if (_iAge > 25)
        fPoints += std::max(-100.0f * static_cast<float>(_iAge - 26) / 6.0f, -100.0f);
    fPoints += fnGetTrainerPoints(GM2_fnGetDatabase(), _iTrainer, _iExercise, _iAge);
    // Held at 0 only after everything is added, so a good trainer can make up for age or low
    // moral.
    return std::max(fPoints, 0.0f);
}

// The daily points act as a bonus on the exercise's coefficient, not as the amount itself.
// Example: class 7 at intensity 3 with 78 points earns 1.6 times 1.39, about 2.22. With 0 points
// the rider still earns the bare coefficient.
void GM2_CGameProcess_TrainingVab6::m_fn_vAddExercisePoints(int _iCyclist, int _iExercise, float _fPoints, int _iCarac)
{
    m_fn_vBindDatabase(GM2_fnGetDatabase());
    SCaracAccessors& roCarac = m_aoCarac[_iCarac];
    const int iIntensity = std::clamp(roCarac.m_oIntensity.iGet(EROW_Key, _iExercise), 0, 3);
    const int iClass = DBS_CAccessor(m_poBoundDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist);
    const int iRow = std::clamp(iClass - g_iFirstLearningClass, 0, static_cast<int>(std::size(g_aafExerciseCoefficient)) - 1);
    roCarac.m_oPoints.fAdd(EROW_Key, _iCyclist, g_aafExerciseCoefficient[iRow][iIntensity] * (1.0f + _fPoints / 200.0f));
}

// Turns saved points into a level once they cover the need for the present value, and decides what
// remains of them. It expects the day's points to have been added already.
void GM2_CGameProcess_TrainingVab6::m_fn_vCheckLevelUp(int _iCyclist, int _iCarac)
{
    m_fn_vBindDatabase(GM2_fnGetDatabase());
    SCaracAccessors& roCarac = m_aoCarac[_iCarac];
    const float fValue = roCarac.m_oValue.fGet(EROW_Key, _iCyclist);
    const float fPoints = roCarac.m_oPoints.fGet(EROW_Key, _iCyclist);
    const int iClass = DBS_CAccessor(m_poBoundDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist);
    const float fNeed = m_fn_fGetNumTrainingPointsForLevels(fValue, iClass);
    const int iMax = roCarac.m_oMax.iGet(EROW_Key, _iCyclist);
    const int iAge = DBS_CAccessor(m_poBoundDatabase, DYN_cyclist_gene_i_age).iGet(EROW_Key, _iCyclist);
    const int iLastProgressAge = DBS_CAccessor(m_poBoundDatabase, DYN_cyclist_gene_i_decline_age).iGet(EROW_Key, _iCyclist);
    // The age limit is inclusive: a rider still progresses in the year he has exactly that age.
    if (static_cast<float>(iMax) > fValue && iAge <= iLastProgressAge)
    {
        if (fPoints < fNeed)
            return;
        // On success the surplus is kept: 170 points against a need of 162.5 leave 7.5. On refusal
        // the points are set just above the need, so the level is tried again at the next check
        // without points piling up meanwhile.
        if (m_fn_bGainLevel(_iCyclist, _iCarac))
            roCarac.m_oPoints.fSet(EROW_Key, _iCyclist, fPoints - fNeed);
        else
            roCarac.m_oPoints.fSet(EROW_Key, _iCyclist, fNeed + 1.0f);
        return;
    }
    // For a rider who can no longer progress, points are held at the need and do not grow beyond
    // it.
    roCarac.m_oPoints.fSet(EROW_Key, _iCyclist, std::min(fPoints, fNeed));
}

// Raises the value by one unless the rider's potential is used up. It leaves the points alone; the
// caller settles them from the result.
bool GM2_CGameProcess_TrainingVab6::m_fn_bGainLevel(int _iCyclist, int _iCarac)
{
    m_fn_vBindDatabase(GM2_fnGetDatabase());
    if (RegFire2(fn_poEvent_IsPotentialReached(), _iCyclist, m_poBoundDatabase) != 0)
        return false;
    m_aoCarac[_iCarac].m_oValue.fAdd(EROW_Key, _iCyclist, 1.0f);
    return true;
}
