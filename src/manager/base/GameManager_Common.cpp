// The common services: their connection, and a rider's form, characteristics, potential,
// moral level and criterion score. Ranks, teams, dates and sprint types are in
// GameManager_CommonTeams.cpp, the race-day conditions in GameManager_CommonRaceDay.cpp.
#include "manager/base/GameManager_Common.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

// GetCyclistCarac's columns, by characteristic index (0 .. eCarac_Forme).
constexpr int g_aiCaracColumn[] = {
    DYN_cyclist_charac_f_mountain,     // 0 eCarac_Mountain
    DYN_cyclist_charac_f_hill,         // 1 eCarac_Hill
    DYN_cyclist_charac_f_recuperation, // 2 eCarac_Recuperation
    DYN_cyclist_charac_f_endurance,    // 3 eCarac_Endurance
    DYN_cyclist_charac_f_resistance,   // 4 eCarac_Resistance
    DYN_cyclist_charac_f_plain,        // 5 eCarac_Plain
    DYN_cyclist_charac_f_sprint,       // 6 eCarac_Sprint
    DYN_cyclist_charac_f_timetrial,    // 7 eCarac_TimeTrial
    DYN_cyclist_charac_f_cobble,       // 8 eCarac_Cobble
    DYN_cyclist_charac_f_baroudeur,    // 9 eCarac_Baroudeur
    DYN_cyclist_charac_f_acceleration, // 10 eCarac_Acceleration
    DYN_cyclist_charac_f_downhilling,  // 11 eCarac_Downhilling
    DYN_cyclist_fitness_f_forme,       // 12 eCarac_Forme
};
// Ties the table's length to the enumeration, because GetCyclistCarac indexes it with any value up
// to and including eCarac_Forme. Only the size is checked: the order of the rows still has to
// follow the enumeration by hand.
static_assert(std::size(g_aiCaracColumn) == eCarac_Forme + 1);

// GetCyclistCaracInt's columns: an index order of its own, that of the characteristics' names.
constexpr int g_aiCaracIntColumn[] = {
    DYN_cyclist_charac_i_plain_max,        // 0
    DYN_cyclist_charac_i_mountain_max,     // 1
    DYN_cyclist_charac_i_downhilling_max,  // 2
    DYN_cyclist_charac_i_cobble_max,       // 3
    DYN_cyclist_charac_i_timetrial_max,    // 4
    DYN_cyclist_charac_i_sprint_max,       // 5
    DYN_cyclist_charac_i_acceleration_max, // 6
    DYN_cyclist_charac_i_baroudeur_max,    // 7
    DYN_cyclist_charac_i_endurance_max,    // 8
    DYN_cyclist_charac_i_resistance_max,   // 9
    DYN_cyclist_charac_i_recuperation_max, // 10
    DYN_cyclist_charac_i_hill_max,         // 11
};
// What GetCyclistCaracInt answers for an unknown index.
constexpr int g_iUnknownCaracInt = 85;

// The characteristics of the total: baroudeur, acceleration and downhilling do not count.
constexpr int g_aiTotalCaracColumn[] = {
    DYN_cyclist_charac_f_mountain,  DYN_cyclist_charac_f_hill,     DYN_cyclist_charac_f_recuperation,
    DYN_cyclist_charac_f_endurance, DYN_cyclist_charac_f_resistance, DYN_cyclist_charac_f_plain,
    DYN_cyclist_charac_f_sprint,    DYN_cyclist_charac_f_timetrial, DYN_cyclist_charac_f_cobble,
};
// Must not exceed the nine columns above, since it marks how far the partial sort and the sum in
// fnGetTotalCarac go.
constexpr int g_iNumBestCaracs = 5;

// The potential cap of each potential level, 1 to 8.
constexpr float g_afPotentialCap[] = {305.0f, 325.0f, 342.0f, 355.0f, 370.0f, 385.0f, 410.0f, 420.0f};
// Lies between the caps of levels 3 (342) and 4 (355). The warning in fnGetPotential spells out
// 350 in its text, so the two have to change together.
constexpr float g_fPotentialWithoutLevel = 350.0f;

// Moral levels: the level is 1 plus the number of these bounds the moral reaches.
constexpr float g_afMoralLevelBound[] = {15.0f, 30.0f, 45.0f, 60.0f, 75.0f, 90.0f};

// The criterion score's form factor (percent): at form 0, at form 90 and at form 100.
struct SFormFactor
{
    // Only the two ends are stored: at form 90 the factor is 100 for both kinds of criterion.
    float m_fAtZero;
    float m_fAtTop;
};
// The narrower span makes these three criteria depend less on form: at form 0 they lose 12 points
// of percentage, where the others lose 18.
constexpr SFormFactor g_oStaminaFormFactor = {88.0f, 102.0f}; // recuperation, endurance, resistance
constexpr SFormFactor g_oFormFactor = {82.0f, 103.0f};        // every other criterion
// The form at which a characteristic counts unchanged; below it the factor falls, above it the
// factor rises.
constexpr float g_fNeutralForm = 90.0f;
constexpr float g_fTopForm = 100.0f;

// One form of a rider: its column and its maximum's.
struct SForme
{
    // Column identifiers, not values. The pair keeps a form checked against its own maximum, so
    // race and training can share fnSetForme and fnAddForme.
    int m_iForme;
    int m_iMax;
};
constexpr SForme g_oRaceForme = {DYN_cyclist_fitness_f_forme_race, DYN_cyclist_fitness_f_forme_race_max};
constexpr SForme g_oTrainingForme = {DYN_cyclist_fitness_f_forme_training, DYN_cyclist_fitness_f_forme_training_max};

// Asks for the database at each call instead of keeping a pointer.
float fnGetCyclistFloat(int _iColumn, int _iCyclist)
{
    return DBS_CAccessor(GM2_fnGetDatabase(), _iColumn).fGet(EROW_Key, _iCyclist);
}

// Reports a form above its maximum, naming the rider; the caller writes it all the same.
void fnCheckFormeMax(DBS_CDatabaseData* _poDatabase, int _iCyclist, float _fForme, float _fMax)
{
    // A form equal to its maximum passes. The escape gives the single byte 0xE9 and ends there
    // only because the next letter, p, is not a hexadecimal digit; a letter from a to f would be
    // absorbed into it.
    VZ_ASSERT(_fForme <= _fMax,
              Basic_fnFormat("La forme du cycliste %s d\xe9passe son max",
                             DBS_CAccessor(_poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist)));
}

// Sets one form and moves the total form by the same amount, so that it stays the sum of the
// race and training forms.
void fnSetForme(const SForme& _roForme, int _iCyclist, float _fValue)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oForme(poDatabase, _roForme.m_iForme);
    // The check comes before the write and only reports, so it has no influence on the value
    // stored below.
    fnCheckFormeMax(poDatabase, _iCyclist, _fValue, DBS_CAccessor(poDatabase, _roForme.m_iMax).fGet(EROW_Key, _iCyclist));
    // Has to be read before the write: afterwards the difference would be 0 and the total would
    // not move.
    const float fOld = oForme.fGet(EROW_Key, _iCyclist);
    oForme.fSet(EROW_Key, _iCyclist, _fValue);
    // The total receives the difference and is not summed again. With race 40, training 30 and
    // total 70, setting race to 50 adds 10 and gives 80. A total that did not match its two parts
    // beforehand keeps the same gap.
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fAdd(EROW_Key, _iCyclist, _fValue - fOld);
}

// Same rule as fnSetForme, but the change is already known, so the form and the total both take
// the delta directly. A negative delta lowers both, and no lower bound is applied here.
void fnAddForme(const SForme& _roForme, int _iCyclist, float _fDelta)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oForme(poDatabase, _roForme.m_iForme);
    // Tests the value the form is about to have, since the addition itself comes after.
    fnCheckFormeMax(poDatabase, _iCyclist, oForme.fGet(EROW_Key, _iCyclist) + _fDelta,
                    DBS_CAccessor(poDatabase, _roForme.m_iMax).fGet(EROW_Key, _iCyclist));
    oForme.fAdd(EROW_Key, _iCyclist, _fDelta);
    DBS_CAccessor(poDatabase, DYN_cyclist_fitness_f_forme).fAdd(EROW_Key, _iCyclist, _fDelta);
}

// Reads the nine counted characteristics and adds up the five highest. For 80, 78, 75, 74, 72, 70,
// 68, 65 and 60 the total is 80 + 78 + 75 + 74 + 72 = 379.
float fnGetTotalCarac(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    std::array<float, std::size(g_aiTotalCaracColumn)> afCarac{};
    for (std::size_t i = 0; i < afCarac.size(); ++i)
        afCarac[i] = DBS_CAccessor(_poDatabase, g_aiTotalCaracColumn[i]).fGet(EROW_Key, _iCyclist);
    // Only the first five places end up sorted; the order of the rest is unspecified, so nothing
    // may read past them. The descending comparison is what brings the highest values to the
    // front.
    std::partial_sort(afCarac.begin(), afCarac.begin() + g_iNumBestCaracs, afCarac.end(), std::greater<float>());
    float fTotal = 0.0f;
    for (int i = 0; i < g_iNumBestCaracs; ++i)
        fTotal += afCarac[i];
    return fTotal;
}

// Levels count from 1 and the table from 0: level 4 reads entry 3, a cap of 355.
float fnGetPotential(DBS_CDatabaseData* _poDatabase, int _iCyclist)
{
    const int iLevel = DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist);
    if (iLevel >= 1 && iLevel <= static_cast<int>(std::size(g_afPotentialCap)))
        return g_afPotentialCap[iLevel - 1];
    // Reached for level 0, a negative level or one above 8. The condition is a constant false, so
    // the warning is raised at each such call.
    VZ_WARNING(false, Basic_fnFormat("Cyclist %d hasn't a potential yet, using a potential of 350 points", _iCyclist));
    return g_fPotentialWithoutLevel;
}

} // namespace

// The strict bound leaves out eCarac_Forme although the table has a row for it: writing the total
// form directly would separate it from the sum of the race and training forms. SetCyclistCarac
// takes 0 as "no such column", so a writable column must not have the identifier 0.
int GM2_fnGetCaracColumn(int _iCarac)
{
    return _iCarac >= 0 && _iCarac < eCarac_Forme ? g_aiCaracColumn[_iCarac] : 0;
}

// Each slot is bound to this object, so the answers work on this instance and its address must
// stay the same while they are connected. A slot's signature has to match both its signal and the
// method bound to it.
GM2_CGameManager_Common::GM2_CGameManager_Common()
{
    using C = GM2_CGameManager_Common;
    GM2_fnConnectAnswer(SetFormeRace(), m_oSetFormeRaceSlot, this, &C::m_fn_iSetFormeRace);
    GM2_fnConnectAnswer(SetFormeRaceMax(), m_oSetFormeRaceMaxSlot, this, &C::m_fn_iSetFormeRaceMax);
    GM2_fnConnectAnswer(SetFormeTraining(), m_oSetFormeTrainingSlot, this, &C::m_fn_iSetFormeTraining);
    GM2_fnConnectAnswer(SetFormeTrainingMax(), m_oSetFormeTrainingMaxSlot, this, &C::m_fn_iSetFormeTrainingMax);
    GM2_fnConnectAnswer(AddFormeRace(), m_oAddFormeRaceSlot, this, &C::m_fn_iAddFormeRace);
    GM2_fnConnectAnswer(AddFormeTraining(), m_oAddFormeTrainingSlot, this, &C::m_fn_iAddFormeTraining);
    GM2_fnConnectAnswer(GetFormeRace(), m_oGetFormeRaceSlot, this, &C::m_fn_fGetFormeRace);
    GM2_fnConnectAnswer(GetFormeRaceMax(), m_oGetFormeRaceMaxSlot, this, &C::m_fn_fGetFormeRaceMax);
    GM2_fnConnectAnswer(GetFormeTraining(), m_oGetFormeTrainingSlot, this, &C::m_fn_fGetFormeTraining);
    GM2_fnConnectAnswer(GetFormeTrainingMax(), m_oGetFormeTrainingMaxSlot, this, &C::m_fn_fGetFormeTrainingMax);
    // The manager's rendement rule fires this signal to get the form that selects its table row.
    GM2_fnConnectAnswer(GetForme(), m_oGetFormeSlot, this, &C::m_fn_fGetForme);
    GM2_fnConnectAnswer(GetMoralLevel(), m_oGetMoralLevelSlot, this, &C::m_fn_iGetMoralLevel);
    GM2_fnConnectAnswer(fn_poEvent_ComputeTeamRanksByDivision(), m_oComputeTeamRanksByDivisionSlot, this,
                        &C::m_fn_iComputeTeamRanksByDivision);
    GM2_fnConnectAnswer(fn_poEvent_ComputeTeamRanks(), m_oComputeTeamRanksSlot, this, &C::m_fn_iComputeTeamRanks);
    GM2_fnConnectAnswer(fn_poEvent_ComputeCyclistRanksByDivision(), m_oComputeCyclistRanksByDivisionSlot, this,
                        &C::m_fn_iComputeCyclistRanksByDivision);
    GM2_fnConnectAnswer(fn_poEvent_ComputeCyclistRanks(), m_oComputeCyclistRanksSlot, this, &C::m_fn_iComputeCyclistRanks);
    GM2_fnConnectAnswer(fn_poEvent_ComputeCountryRanks(), m_oComputeCountryRanksSlot, this, &C::m_fn_iComputeCountryRanks);
    // Two signals share one empty answer, but each needs a slot of its own.
    GM2_fnConnectAnswer(fn_poEvent_UnusedHook2a(), m_oEmptyHook2aSlot, this, &C::m_fn_iEmptyHook2);
    GM2_fnConnectAnswer(fn_poEvent_UnusedHook2b(), m_oEmptyHook2bSlot, this, &C::m_fn_iEmptyHook2);
    GM2_fnConnectAnswer(fn_poEvent_UnusedHook1(), m_oEmptyHook1Slot, this, &C::m_fn_iEmptyHook1);
    GM2_fnConnectAnswer(fn_poEvent_UnusedHook0(), m_oEmptyHook0Slot, this, &C::m_fn_iEmptyHook0);
    GM2_fnConnectAnswer(fn_poEvent_IsHumanCyclist(), m_oIsHumanCyclistSlot, this, &C::m_fn_bIsHumanCyclist);
    GM2_fnConnectAnswer(fn_poEvent_IsHumanTeam(), m_oIsHumanTeamSlot, this, &C::m_fn_bIsHumanTeam);
    GM2_fnConnectAnswer(fn_poEvent_IsNationalTeam(), m_oIsNationalTeamSlot, this, &C::m_fn_iIsNationalTeam);
    GM2_fnConnectAnswer(fn_poEvent_GetTeamManagerContract(), m_oGetTeamManagerContractSlot, this,
                        &C::m_fn_iGetTeamManagerContract);
    GM2_fnConnectAnswer(fn_poEvent_GetDateThisYear(), m_oGetDateThisYearSlot, this, &C::m_fn_iGetDateThisYear);
    GM2_fnConnectAnswer(fn_poEvent_MakeDate(), m_oMakeDateSlot, this, &C::m_fn_iMakeDate);
    GM2_fnConnectAnswer(fn_poEvent_IsAfterSeasonEnd(), m_oIsAfterSeasonEndSlot, this, &C::m_fn_bIsAfterSeasonEnd);
    GM2_fnConnectAnswer(fn_poEvent_IsPotentialReached(), m_oIsPotentialReachedSlot, this, &C::m_fn_bIsPotentialReached);
    GM2_fnConnectAnswer(GetCyclistTotalCarac(), m_oGetCyclistTotalCaracSlot, this, &C::m_fn_fGetCyclistTotalCarac);
    GM2_fnConnectAnswer(GetCyclistPotential(), m_oGetCyclistPotentialSlot, this, &C::m_fn_fGetCyclistPotential);
    GM2_fnConnectAnswer(fn_poEvent_GetSprintTypeByName(), m_oGetSprintTypeByNameSlot, this, &C::m_fn_iGetSprintTypeByName);
    // Also fired from inside this class: the criterion score reads both the form and the
    // characteristic through it.
    GM2_fnConnectAnswer(GetCyclistCarac(), m_oGetCyclistCaracSlot, this, &C::m_fn_fGetCyclistCarac);
    GM2_fnConnectAnswer(GetCyclistCaracInt(), m_oGetCyclistCaracIntSlot, this, &C::m_fn_iGetCyclistCaracInt);
    GM2_fnConnectAnswer(AddCyclistTeamHistory(), m_oAddCyclistTeamHistorySlot, this, &C::m_fn_iAddCyclistTeamHistory);
}

// ---- Form ---------------------------------------------------------------------------------

int GM2_CGameManager_Common::m_fn_iSetFormeRace(int _iCyclist, float _fValue)
{
    // Going through the helper is what moves the total form along; writing the race column alone
    // would break the sum.
    fnSetForme(g_oRaceForme, _iCyclist, _fValue);
    // A constant that carries no result: a value above the maximum is not signalled to the caller
    // through it.
    return 0;
}

int GM2_CGameManager_Common::m_fn_iSetFormeTraining(int _iCyclist, float _fValue)
{
    fnSetForme(g_oTrainingForme, _iCyclist, _fValue);
    return 0;
}

// Only the limit moves: the race form and the total form stay as they are, and the new limit is
// compared at the next set or add.
int GM2_CGameManager_Common::m_fn_iSetFormeRaceMax(int _iCyclist, float _fValue)
{
    DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_fitness_f_forme_race_max).fSet(EROW_Key, _iCyclist, _fValue);
    return 0;
}

// As for the race maximum, the total form is untouched, because it sums the forms and not their
// limits.
int GM2_CGameManager_Common::m_fn_iSetFormeTrainingMax(int _iCyclist, float _fValue)
{
    DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_fitness_f_forme_training_max).fSet(EROW_Key, _iCyclist, _fValue);
    return 0;
}

int GM2_CGameManager_Common::m_fn_iAddFormeRace(int _iCyclist, float _fDelta)
{
    fnAddForme(g_oRaceForme, _iCyclist, _fDelta);
    return 0;
}

int GM2_CGameManager_Common::m_fn_iAddFormeTraining(int _iCyclist, float _fDelta)
{
    fnAddForme(g_oTrainingForme, _iCyclist, _fDelta);
    return 0;
}

float GM2_CGameManager_Common::m_fn_fGetFormeRace(int _iCyclist)
{
    return fnGetCyclistFloat(DYN_cyclist_fitness_f_forme_race, _iCyclist);
}

float GM2_CGameManager_Common::m_fn_fGetFormeRaceMax(int _iCyclist)
{
    return fnGetCyclistFloat(DYN_cyclist_fitness_f_forme_race_max, _iCyclist);
}

float GM2_CGameManager_Common::m_fn_fGetFormeTraining(int _iCyclist)
{
    return fnGetCyclistFloat(DYN_cyclist_fitness_f_forme_training, _iCyclist);
}

float GM2_CGameManager_Common::m_fn_fGetFormeTrainingMax(int _iCyclist)
{
    return fnGetCyclistFloat(DYN_cyclist_fitness_f_forme_training_max, _iCyclist);
}

float GM2_CGameManager_Common::m_fn_fGetForme(int _iCyclist)
{
    // Reads the stored total instead of adding the two forms, and so depends on fnSetForme and
    // fnAddForme having kept it up to date.
    return fnGetCyclistFloat(DYN_cyclist_fitness_f_forme, _iCyclist);
}

// A bound counts as soon as it is reached: moral 45 passes 15, 30 and 45 and gives level 4, while
// 44.9 gives level 3.
int GM2_CGameManager_Common::m_fn_iGetMoralLevel(float _fMoral)
{
    int iLevel = 1;
    // The negated comparison differs from >= only for a NaN, which passes all six bounds here and
    // gives level 7.
    for (float fBound : g_afMoralLevelBound)
        if (!(_fMoral < fBound))
            ++iLevel;
    return iLevel;
}

// ---- Characteristics and potential --------------------------------------------------------

float GM2_CGameManager_Common::m_fn_fGetCyclistCarac(int _iCarac, int _iCyclist)
{
    // Includes eCarac_Forme, unlike GM2_fnGetCaracColumn: the total form may be read by index but
    // not written by index.
    if (_iCarac >= 0 && _iCarac <= eCarac_Forme)
        return fnGetCyclistFloat(g_aiCaracColumn[_iCarac], _iCyclist);
    if (_iCarac == eCarac_YearsPro)
    {
        const int iFirstYear = DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_gene_i_year).iGet(EROW_Key, _iCyclist);
        // The first year counts as one: a rider whose stored year is 2008 gets 3 in 2010. The
        // current year comes from a signal that the manager answers, not this class.
        return static_cast<float>(RegFire0(fn_poEvent_GetCurrentYear()) - iFirstYear + 1);
    }
    VZ_ASSERT(false, Basic_fnFormat("Unknown carac : %d", _iCarac));
    return 0.0f;
}

// The index is not an eCarac value: 0 is plain here but mountain in GetCyclistCarac, so the two
// must not be exchanged. The columns read are the integer maxima, not the current float values.
int GM2_CGameManager_Common::m_fn_iGetCyclistCaracInt(int _iCarac, int _iCyclist)
{
    if (_iCarac >= 0 && _iCarac < static_cast<int>(std::size(g_aiCaracIntColumn)))
        return DBS_CAccessor(GM2_fnGetDatabase(), g_aiCaracIntColumn[_iCarac]).iGet(EROW_Key, _iCyclist);
    VZ_ASSERT(false, Basic_fnFormat("Unknown carac : %d", _iCarac));
    return g_iUnknownCaracInt;
}

float GM2_CGameManager_Common::m_fn_fGetCyclistTotalCarac(int _iCyclist, DBS_CDatabaseData*)
{
    // Computed afresh from the characteristics; the stored total column is neither read nor
    // written here, only in m_fn_bIsPotentialReached.
    return fnGetTotalCarac(GM2_fnGetDatabase(), _iCyclist);
}

float GM2_CGameManager_Common::m_fn_fGetCyclistPotential(int _iCyclist, DBS_CDatabaseData*)
{
    return fnGetPotential(GM2_fnGetDatabase(), _iCyclist);
}

int GM2_CGameManager_Common::m_fn_bIsPotentialReached(int _iCyclist, DBS_CDatabaseData*)
{
    // One pointer serves the cap, the total and the write, so all three concern the same database.
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const float fCap = fnGetPotential(poDatabase, _iCyclist);
    const float fTotal = fnGetTotalCarac(poDatabase, _iCyclist);
    // Stored before the comparison, so the column is refreshed even when the answer is 0.
    DBS_CAccessor(poDatabase, DYN_cyclist_gene_f_total_carac).fSet(EROW_Key, _iCyclist, fTotal);
    // Equality counts as reached: at level 1, with a cap of 305, a total of 305 answers 1 and
    // 304.5 answers 0.
    return fCap <= fTotal ? 1 : 0;
}

// For a mountain characteristic of 80 at form 45, halfway to 90, the factor is halfway from 82 to
// 100, so 91, and the score is 72.8. At form 95 the factor is 101.5 and the score 81.2.
float GM2_CGameManager_Common::m_fn_fGetCriteriumScore(int _iCriterion, int _iCyclist)
{
    const float fForme = RegFire2(GetCyclistCarac(), static_cast<int>(eCarac_Forme), _iCyclist);
    const bool bStamina =
        _iCriterion == eCarac_Recuperation || _iCriterion == eCarac_Endurance || _iCriterion == eCarac_Resistance;
    const SFormFactor& roFactor = bStamina ? g_oStaminaFormFactor : g_oFormFactor;
    // Both branches give 100 at form 90, so the factor has no jump there; exactly 90 takes the
    // second branch with a ratio of 0.
    const float fFactor =
        fForme < g_fNeutralForm
            ? Math_fnInterpolate(Math_fnGetRatio(fForme, 0.0f, g_fNeutralForm), roFactor.m_fAtZero, 100.0f)
            : Math_fnInterpolate(Math_fnGetRatio(fForme, g_fNeutralForm, g_fTopForm), 100.0f, roFactor.m_fAtTop);
    // The 0.01 turns the percentage into a multiplier. The product is not capped: 99 at form 100
    // gives about 102. An unknown criterion is reported by GetCyclistCarac, whose answer of 0
    // makes the score 0.
    return fFactor * 0.01f * RegFire2(GetCyclistCarac(), _iCriterion, _iCyclist);
}
