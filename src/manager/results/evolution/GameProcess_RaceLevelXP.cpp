// The "Race Level XP" process: race experience, level-ups and the characteristics they raise.
#include "manager/results/evolution/GameProcess_RaceLevelXP.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <iterator>

namespace {

// The stored level stops here, yet a rider at level 4 who reaches 100 points still grows once
// more, computed as new level 5.
constexpr int g_iMaxLevel = 4;
constexpr float g_fLevelUpPoints = 100.0f;
constexpr float g_fCharacCap = 85.0f;
// Riders under this age bring their manager experience when they level up.
constexpr int g_iYoungAge = 26;
// Also the potential that matches the first entry of the boost chance table, so the two must
// change together.
constexpr int g_iMinBoostPotential = 5;

// The characteristics a level-up raises, in the order they grow, with the rider-type column
// that gives each one's coefficient (1 gives the largest gains).
struct SLevelUpCharac
{
    // The first column is read and written in the rider's own row, the second is read in the row
    // of his rider type.
    int m_iColumn;
    int m_iCoefficientColumn;
};
// The order has an effect: each entry takes its own draw from the shared generator, and the
// potential is checked again before each one, so if it is reached partway the later
// characteristics stay as they are.
constexpr SLevelUpCharac g_aoLevelUpCaracs[] = {
    {DYN_cyclist_charac_f_plain, STA_type_cyclist_gene_i_level_up_plain},
    {DYN_cyclist_charac_f_mountain, STA_type_cyclist_gene_i_level_up_mountain},
    {DYN_cyclist_charac_f_hill, STA_type_cyclist_gene_i_level_up_hill},
    {DYN_cyclist_charac_f_timetrial, STA_type_cyclist_gene_i_level_up_timetrial},
    {DYN_cyclist_charac_f_endurance, STA_type_cyclist_gene_i_level_up_endurance},
    {DYN_cyclist_charac_f_resistance, STA_type_cyclist_gene_i_level_up_resistance},
    {DYN_cyclist_charac_f_recuperation, STA_type_cyclist_gene_i_level_up_recuperation},
    {DYN_cyclist_charac_f_cobble, STA_type_cyclist_gene_i_level_up_cobble},
    {DYN_cyclist_charac_f_sprint, STA_type_cyclist_gene_i_level_up_sprint},
};

// The growth range of the two highest level-ups and their bonus, by coefficient 1 to 5.
struct SGrowthRange
{
    // The range is a share of the distance left to a ceiling, not an amount of points, so a rider
    // close to the ceiling gains little.
    float m_fLow;
    float m_fHigh;
    // Added at new level 5 only; new level 4 uses the range but adds a term computed from the
    // coefficient.
    float m_fBonus;
};
constexpr SGrowthRange g_aoGrowthRanges[] = {
    {0.15f, 0.25f, 0.5f}, {0.05f, 0.15f, 0.25f}, {0.04f, 0.09f, 0.0f}, {0.02f, 0.06f, 0.0f}, {0.0f, 0.03f, 0.0f},
};

// The boost's chance per level gained, by potential level 5 to 8.
constexpr float g_afBoostChancePerLevel[] = {0.01f, 0.02f, 0.05f, 0.1f};
constexpr float g_fMinBoost = 1.25f;
constexpr float g_fMaxBoost = 1.75f;

// The news of a boosted level-up.
constexpr int g_iBoostNewsKind = 6;
constexpr int g_iBoostNewsText = 886;
constexpr int g_iBoostNewsObject = 887;
constexpr int g_iBoostNewsSenderKind = 6;

bool fnIsValidCoefficient(int _iCoefficient)
{
    // Guards the lookup by coefficient minus one in the five-row growth table.
    return _iCoefficient > 0 && _iCoefficient < 6;
}

float fnLerp(float _fLow, float _fHigh, float _fDraw)
{
    return _fLow + _fDraw * (_fHigh - _fLow);
}

} // namespace

float GM2_fnScaleStageXP(float _fDraw, int _iCyclistLevel, int _iRaceLevel, int _bOneDay)
{
    // With a draw of 6, a race at the rider's own level gives 6, or 18 if it lasts one day, and a
    // stage race two levels above him gives 6 / (3 * 2) = 1. A race below his level gives nothing.
    // The equal case must return before the division, where the level difference would be 0.
    if (_iRaceLevel < _iCyclistLevel)
        return 0.0f;
    const float fGain = _bOneDay ? 3.0f * _fDraw : _fDraw;
    if (_iRaceLevel == _iCyclistLevel)
        return fGain;
    return fGain / (3.0f * static_cast<float>(_iRaceLevel - _iCyclistLevel));
}

float GM2_fnLevelUpBoostChance(int _iPotential, int _iNewLevel)
{
    const int iIndex = _iPotential - g_iMinBoostPotential;
    if (iIndex < 0 || iIndex >= static_cast<int>(std::size(g_afBoostChancePerLevel)))
        return 0.0f;
    // Potential 7 at new level 4 gives 3 * 0.05 = 0.15. A potential outside 5 to 8 has no entry
    // and returns 0 above.
    return static_cast<float>(_iNewLevel - 1) * g_afBoostChancePerLevel[iIndex];
}

float GM2_fnLevelUpGain(int _iNewLevel, int _iCoefficient, float _fValue, float _fDraw)
{
    // The gain is a drawn share of the distance to a ceiling, plus a fixed term from level 3 on.
    // Coefficient 1, new level 2, value 70 and draw 0.5 give a share halfway between 0.048 and
    // 0.125, or 0.0865, times 10: a gain of 0.865. At new level 5 with value 74 the share is 0.2,
    // so the gain is 2 + 0.5.
    const float fA = static_cast<float>(5 - _iCoefficient);
    const float fLowSmall = fA * 0.012f;
    const float fHighSmall = static_cast<float>(6 - _iCoefficient) * 0.025f;
    // An unexpected coefficient grows like the first two level-ups, without bonus.
    SGrowthRange oRange = {fLowSmall, fHighSmall, 0.0f};
    if (fnIsValidCoefficient(_iCoefficient))
        oRange = g_aoGrowthRanges[_iCoefficient - 1];
    switch (_iNewLevel)
    {
    // A value above the ceiling makes this product negative; m_fn_vLevelUpCharac raises a negative
    // gain to 0.
    case 2: return fnLerp(fLowSmall, fHighSmall, _fDraw) * (80.0f - _fValue);
    case 3: return fnLerp(fLowSmall, fHighSmall, _fDraw) * (85.0f - _fValue) + fA * 0.25f;
    case 4: return fnLerp(oRange.m_fLow, oRange.m_fHigh, _fDraw) * (85.0f - _fValue) + fA * 0.15f;
    case 5: return fnLerp(oRange.m_fLow, oRange.m_fHigh, _fDraw) * (84.0f - _fValue) + oRange.m_fBonus;
    default: return 0.0f;
    }
}

GM2_CGameProcess_RaceLevelXP::GM2_CGameProcess_RaceLevelXP()
{
    m_fn_vSetName("Race Level XP");
    GM2_BIND_HANDLER(m_oEndStageResultsSlot, m_fn_vOnEndStageResults);
}

void GM2_CGameProcess_RaceLevelXP::m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList*, int,
                                                           const GM2_CBonusSprint*)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database for the riders' race experience"))
        return;
    // The race level is found through the stage, its race and the race's class. It is looked up
    // once, since the riders of the race share it.
    const int iRace = DBS_CAccessor(poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iClass = DBS_CAccessor(poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
    const int iRaceLevel = DBS_CAccessor(poDatabase, STA_UCI_class_gene_i_race_level).iGet(EROW_Key, iClass);
    const int bOneDay = DBS_CAccessor(poDatabase, STA_race_gene_i_num_stages).iGet(EROW_Key, iRace) == 1 ? 1 : 0;
    DBS_CAccessor oRace(poDatabase, DYN_cyclist_fkIDrace);
    const int iNumRows = oRace.GetNumRows();
    for (int iRow = 0; iRow < iNumRows; ++iRow)
        if (oRace.iGet(EROW_Index, iRow) == iRace)
            m_fn_vGainExperience(poDatabase, oRace.GetRow(iRow, EROW_Index, EROW_Key), iRaceLevel, bOneDay);
}

void GM2_CGameProcess_RaceLevelXP::m_fn_vGainExperience(DBS_CDatabaseData* _poDatabase, int _iCyclist,
                                                        int _iRaceLevel, int _bOneDay)
{
    DBS_CAccessor oLevel(_poDatabase, DYN_cyclist_gene_i_race_level);
    DBS_CAccessor oExperience(_poDatabase, DYN_cyclist_gene_f_race_level_experience);
    const int iLevel = oLevel.iGet(EROW_Key, _iCyclist);
    float fExperience = oExperience.fGet(EROW_Key, _iCyclist);
    // Withdrawn riders earn nothing, and a rider at the top level with his 100 points has no
    // growth left to reach.
    if (DBS_CAccessor(_poDatabase, DYN_cyclist_race_b_withdrawal).iGet(EROW_Key, _iCyclist) != 0 ||
        (iLevel == g_iMaxLevel && fExperience >= g_fLevelUpPoints))
        return;
    const int iType = DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDtype_cyclist).iGet(EROW_Key, _iCyclist);
    const int iPotential = DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist);

    const float fPointsWon = m_fn_fGetStageXP(iLevel, iPotential, _iRaceLevel, _bOneDay);
    // The negated test also catches a value that is not a number. It only reports; the points are
    // still added below.
    if (!(fPointsWon >= 0.0f))
        VZ_REPORT("fPointsWon>=0", "Ajout d'XP n\xe9gatif !");
    fExperience += fPointsWon;
    // One stage brings at most one level, and what exceeds 100 is dropped: 95 plus 8 points gives
    // a new level and 0 experience, not 3.
    if (fExperience >= g_fLevelUpPoints)
    {
        // At the top level the points stay at 100 or more, which ends his gains for good.
        if (iLevel != g_iMaxLevel)
            fExperience = 0.0f;
        const int iNewLevel = iLevel + 1;
        // Drawn once, before the loop, so one multiplier applies to the nine characteristics
        // alike.
        const float fBoost = m_fn_fGetLevelUpBoost(_iCyclist, iNewLevel);
        for (const SLevelUpCharac& roCarac : g_aoLevelUpCaracs)
        {
            const int iCoefficient = DBS_CAccessor(_poDatabase, roCarac.m_iCoefficientColumn).iGet(EROW_Key, iType);
            m_fn_vLevelUpCharac(_iCyclist, iNewLevel, roCarac.m_iColumn, iCoefficient, fBoost);
        }
        // The computed level 5 of a rider already at the top is used for the growth but not
        // stored.
        if (iLevel < g_iMaxLevel)
            oLevel.iSet(EROW_Key, _iCyclist, iNewLevel);
        // The exact comparison works because m_fn_fGetLevelUpBoost returns either the literal 1 or
        // a draw from a range starting at 1.25.
        const int bBoosted = fBoost != 1.0f ? 1 : 0;
        if (DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_age).iGet(EROW_Key, _iCyclist) < g_iYoungAge)
            RegFire3(AddManagerXPForYoungCyclist(), _iCyclist, iNewLevel, bBoosted);
        if (bBoosted)
        {
            // While this flag is 1, m_fn_fGetLevelUpBoost answers 1, so the rider is not boosted a
            // second time.
            DBS_CAccessor(_poDatabase, DYN_cyclist_gene_i_boosted_level_up).iSet(EROW_Key, _iCyclist, 1);
            // Asked after the growth, so a rider whose potential is reached by now keeps the flag
            // but gets no news.
            if (RegFire2(fn_poEvent_IsPotentialReached(), _iCyclist, _poDatabase) == 0)
            {
                const int iNews = RegFire4(CreateNews(), g_iBoostNewsKind, g_iBoostNewsText, g_iBoostNewsObject, 1);
                RegFire3(SetNewsSender(), iNews, g_iBoostNewsSenderKind, 1);
                RegFire2(SetNewsField10(), iNews, _iCyclist);
            }
        }
    }
    oExperience.fSet(EROW_Key, _iCyclist, fExperience);
}

float GM2_CGameProcess_RaceLevelXP::m_fn_fGetStageXP(int _iCyclistLevel, int _iPotential, int _iRaceLevel, int _bOneDay)
{
    // Returning here also leaves the shared generator untouched, so riders above the race's level
    // take no draw.
    if (_iRaceLevel < _iCyclistLevel)
        return 0.0f;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    // The potential serves directly as the row key of the experience table, so each potential
    // needs its own row there.
    const float fMin = DBS_CAccessor(poDatabase, STA_race_experience_gene_f_experience_min).fGet(EROW_Key, _iPotential);
    const float fMax = DBS_CAccessor(poDatabase, STA_race_experience_gene_f_experience_max).fGet(EROW_Key, _iPotential);
    return GM2_fnScaleStageXP(fn_poGetRandom()->m_fn_fGetFloatRange(fMin, fMax), _iCyclistLevel, _iRaceLevel, _bOneDay);
}

float GM2_CGameProcess_RaceLevelXP::m_fn_fGetLevelUpBoost(int _iCyclist, int _iNewLevel)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    const int iPotential = DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_potential).iGet(EROW_Key, _iCyclist);
    if (DBS_CAccessor(poDatabase, DYN_cyclist_gene_i_boosted_level_up).iGet(EROW_Key, _iCyclist) == 1 ||
        iPotential < g_iMinBoostPotential)
        return 1.0f;
    CRandomUnique* poRandom = fn_poGetRandom();
    // The boost is drawn before the chance is known, so an eligible rider uses two draws whether
    // or not he wins. Moving it behind the test would shift the later draws of the shared
    // generator.
    const float fBoost = poRandom->m_fn_fGetFloatRange(g_fMinBoost, g_fMaxBoost);
    const float fDraw = poRandom->m_fn_fGetFloatRange(0.0f, 1.0f);
    // The strict comparison makes a chance of 0 fail even against a draw of 0.
    return GM2_fnLevelUpBoostChance(iPotential, _iNewLevel) > fDraw ? fBoost : 1.0f;
}

void GM2_CGameProcess_RaceLevelXP::m_fn_vLevelUpCharac(int _iCyclist, int _iNewLevel, int _iColumn, int _iCharacCoeff,
                                                      float _fMultiplier)
{
    // A bad coefficient is reported but still used; GM2_fnLevelUpGain then falls back to its small
    // range.
    if (!fnIsValidCoefficient(_iCharacCoeff))
        VZ_REPORT("_iCharacCoeff>0 && _iCharacCoeff<6", "Coefficient de level up non compris entre 1 et 5");
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (RegFire2(fn_poEvent_IsPotentialReached(), _iCyclist, poDatabase) != 0)
    {
        // The insertion succeeds only the first time for a rider, which limits the note to one per
        // rider although this runs for each characteristic.
        if (m_setiPotentialNoted.insert(_iCyclist).second)
            VZ_REPORT("falsex", Basic_fnFormat("Note: potentiel maximal atteint par %s",
                                               DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist)));
        return;
    }
    if (_iNewLevel < 2 || _iNewLevel > 5)
        return;
    DBS_CAccessor oCarac(poDatabase, _iColumn);
    const float fValue = oCarac.fGet(EROW_Key, _iCyclist);
    const float fDraw = fn_poGetRandom()->m_fn_fGetFloatRange(0.0f, 1.0f);
    // The floor at 0 keeps a level-up from lowering a rider already above the ceiling of that
    // level: at new level 2, a value of 82 would otherwise give a negative gain.
    const float fGain = std::max(0.0f, GM2_fnLevelUpGain(_iNewLevel, _iCharacCoeff, fValue, fDraw) * _fMultiplier);
    // The cap matters near the top: at new level 4, value 84, coefficient 1 and draw 0.5 give 0.2
    // + 0.6 = 0.8, a boost of 1.5 makes it 1.2, and the sum of 85.2 is stored as 85.
    oCarac.fSet(EROW_Key, _iCyclist, std::min(g_fCharacCap, fValue + fGain));
}
