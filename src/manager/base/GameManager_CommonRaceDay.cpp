// The race-day conditions the race server asks for when it sets a rider up: his motivation
// for the stage, how he feels on the day, a characteristic scaled by his rendement and one
// that a low moral may lower.
#include "manager/base/GameManager_Common.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/MathTool.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "rules/ClassificationOwnerIndex.h"
#include "rules/ServiceSupport.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Moral bands, from the best: a draw d from 0 to 100 that reaches the band's threshold gives a
// characteristic drawn between the band's two fractions of it.
struct SMoralBand
{
    float m_fMinMoral;
    int m_iThreshold;
    float m_fLow;
    float m_fHigh;
};
// No draw reaches 101: a good moral never lowers a characteristic.
constexpr SMoralBand g_aoMoralBands[] = {
    {90.0f, 101, 1.0f, 1.0f},
    {75.0f, 95, 0.99f, 1.0f},
    {60.0f, 90, 0.97f, 1.0f},
    {45.0f, 80, 0.96f, 1.0f},
    {30.0f, 65, 0.93f, 0.98f},
    {15.0f, 45, 0.90f, 0.95f},
    {-std::numeric_limits<float>::infinity(), 25, 0.90f, 0.95f},
};

// The leader bonus by the race's UCI class: the total characteristic X from which a leader
// gets none, and the bonus a of a leader of 325 or less.
struct SLeaderBonus
{
    int m_iUCIClass;
    float m_fNoBonusTotal;
    float m_fBonus;
};
constexpr SLeaderBonus g_aoLeaderBonus[] = {
    {20, 375.0f, 5.0f}, {21, 370.0f, 4.5f}, {23, 365.0f, 4.0f},
    {25, 350.0f, 2.5f}, {26, 340.0f, 1.5f}, {27, 330.0f, 0.5f},
};
constexpr float g_fLeaderFullBonusTotal = 325.0f;

// Bonus of the rider's country hosting the race, of each liked or disliked condition listed,
// and of a favourite race.
constexpr float g_fHomeCountryBonus = 1.0f;
constexpr float g_fLikedBonus = 0.5f;
constexpr float g_fDislikedBonus = -1.0f;
constexpr float g_fFavouriteRaceBonus = 0.5f;

// The condition lists of a rider and the stage column each is matched against.
struct SConditionList
{
    int m_iList;
    int m_iStageColumn;
    float m_fBonus;
};
constexpr SConditionList g_aoConditionLists[] = {
    {DYN_cyclist_gene_li_temperature_liked, STA_stage_gene_i_temperature, g_fLikedBonus},
    {DYN_cyclist_gene_li_temperature_hated, STA_stage_gene_i_temperature, g_fDislikedBonus},
    {DYN_cyclist_gene_li_weather_liked, STA_stage_fkIDweather, g_fLikedBonus},
    {DYN_cyclist_gene_li_weather_hated, STA_stage_fkIDweather, g_fDislikedBonus},
};

// The stage number of a race's first stage, which has no leader bonus.
constexpr int g_iFirstStageNumber = 1;

// Day feeling: the bounds of the draw's steps; the feeling is the first step above the draw
// minus the spread.
constexpr float g_afDayFeelingBound[] = {3.0f, 8.0f, 15.0f, 26.0f, 41.0f, 60.0f, 75.0f, 86.0f, 93.0f, 98.0f, 100.0f};

// What the rider's place in the race tells the day feeling (his status in the team).
enum EDayFeelingKind
{
    eDayFeeling_SecondLeader = 2,
    eDayFeeling_Leader = 3,
    eDayFeeling_FreeRider = 4,
};
constexpr int g_iTimeTrialStageType = 2;
constexpr int g_iTeamTimeTrialStageType = 3;
constexpr int g_iFlatRelief = 1;
constexpr int g_iHillyRelief = 2;

// A float in [0, 1) from the program-wide generator's 24-bit draw.
float fnGetUnitDraw()
{
    CRandomUnique* poRandom = fn_poGetRandom();
    return static_cast<float>(static_cast<double>(poRandom->m_fn_uiNext()) /
                              (static_cast<double>(poRandom->m_fn_uiGetMax()) + 1.0));
}

// How many elements of the rider's list equal the value.
int fnCountInList(DBS_CDatabaseData* _poDatabase, int _iList, int _iCyclist, int _iValue)
{
    DBS_CAccessor oList(_poDatabase, _iList);
    const int iSize = oList.GetListSize(EROW_Key, _iCyclist);
    int iCount = 0;
    for (int i = 0; i < iSize; ++i)
        if (oList.iListGet(EROW_Key, _iCyclist, i) == _iValue)
            ++iCount;
    return iCount;
}

// The rider ahead in the race's general classification: of the rows still in it with a time,
// the one of the lowest rank, the first met among equals; 0 when there is none.
int fnGetRaceLeader(DBS_CDatabaseData* _poDatabase, int _iRace)
{
    DBS_CAccessor oRace(_poDatabase, DYN_classification_race_vab5_fkIDrace);
    DBS_CAccessor oKind(_poDatabase, DYN_classification_race_vab5_fkIDclassification);
    DBS_CAccessor oState(_poDatabase, DYN_classification_race_vab5_fkIDclassification_state);
    DBS_CAccessor oValue(_poDatabase, DYN_classification_race_vab5_gene_i_value);
    DBS_CAccessor oRank(_poDatabase, DYN_classification_race_vab5_gene_i_rank);
    DBS_CAccessor oCyclist(_poDatabase, DYN_classification_race_vab5_fkIDcyclist);
    constexpr int iInClassification = 1;
    int iLeaderRow = 0;
    // The race's rows only, through the tables' owner index.
    for (int iKey : GM2_CClassificationOwnerIndex::s_fn_raiGetKeys(_poDatabase, true, _iRace))
    {
        if (oRace.iGet(EROW_Key, iKey) != _iRace || oKind.iGet(EROW_Key, iKey) != STA_classification_TIME ||
            oState.iGet(EROW_Key, iKey) != iInClassification || oValue.iGet(EROW_Key, iKey) <= 0)
            continue;
        if (iLeaderRow == 0 || oRank.iGet(EROW_Key, iKey) < oRank.iGet(EROW_Key, iLeaderRow))
            iLeaderRow = iKey;
    }
    return iLeaderRow != 0 ? oCyclist.iGet(EROW_Key, iLeaderRow) : 0;
}

} // namespace

int GM2_fnGetDayFeelingOfDraw(float _fDraw, int _iSpread)
{
    for (int i = 0; i < static_cast<int>(std::size(g_afDayFeelingBound)); ++i)
        if (g_afDayFeelingBound[i] > _fDraw)
            return i - _iSpread;
    return _iSpread;
}

float GM2_CGameManager_Common::m_fn_fGetEffectiveCarac(float _fCharac, float _fRendement)
{
    VZ_REPORT_SITE(Assert_eType_Assert, _fCharac>=0.0f&&_fCharac<=100.0f, "Bad parameter.");
    VZ_REPORT_SITE(Assert_eType_Assert, _fRendement>=60.0f&&_fRendement<=116.0f, "Bad parameter.");
    return std::min(_fCharac * _fRendement / 100.0f, 100.0f);
}

float GM2_CGameManager_Common::m_fn_fGetCaracWithMoral(float _fCharac, float _fMoral)
{
    VZ_REPORT_SITE(Assert_eType_Assert, _fCharac>=0.0f&&_fCharac<=100.0f, "Bad parameter.");
    VZ_REPORT_SITE(Assert_eType_Assert, _fMoral>=0.0f&&_fMoral<=100.0f, "Bad parameter.");
    CRandomUnique* poRandom = fn_poGetRandom();
    const int iDraw = poRandom->m_fn_iGetIntRange(0, 100);
    const SMoralBand* poBand = &g_aoMoralBands[std::size(g_aoMoralBands) - 1];
    for (const SMoralBand& roBand : g_aoMoralBands)
        if (_fMoral >= roBand.m_fMinMoral)
        {
            poBand = &roBand;
            break;
        }
    float fCarac = _fCharac;
    if (iDraw >= poBand->m_iThreshold)
        fCarac = poRandom->m_fn_fGetFloatRange(poBand->m_fLow * _fCharac, poBand->m_fHigh * _fCharac);
    return std::clamp(fCarac, 0.0f, 100.0f);
}

float GM2_CGameManager_Common::m_fn_fGetHomeBonus(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage)
{
    if (!VZ_CHECK(_poDatabase != nullptr, "GetHomeBonus without database"))
        return 0.0f;
    float fBonus = 0.0f;
    const int iRace = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace).iGet(EROW_Key, _iStage);
    const int iRaceCountry = DBS_CAccessor(_poDatabase, STA_stage_fkIDrace, STA_race_fkIDcountry).iGet(EROW_Key, _iStage);
    if (iRaceCountry == DBS_CAccessor(_poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist))
        fBonus = g_fHomeCountryBonus;

    for (const SConditionList& roList : g_aoConditionLists)
    {
        const int iCondition = DBS_CAccessor(_poDatabase, roList.m_iStageColumn).iGet(EROW_Key, _iStage);
        fBonus += roList.m_fBonus * static_cast<float>(fnCountInList(_poDatabase, roList.m_iList, _iCyclist, iCondition));
    }
    if (DBS_CAccessor(_poDatabase, DYN_cyclist_gene_li_favourite_races).FindInList(EROW_Key, _iCyclist, iRace) >= 0)
        fBonus += g_fFavouriteRaceBonus;

    if (DBS_CAccessor(_poDatabase, STA_stage_gene_i_stage_number).iGet(EROW_Key, _iStage) == g_iFirstStageNumber)
        return fBonus;
    if (fnGetRaceLeader(_poDatabase, iRace) != _iCyclist)
        return fBonus;
    const int iClass = DBS_CAccessor(_poDatabase, STA_race_fkIDnewUCI_class).iGet(EROW_Key, iRace);
    const auto itLeader = std::find_if(std::begin(g_aoLeaderBonus), std::end(g_aoLeaderBonus),
                                       [iClass](const SLeaderBonus& _roBonus) { return _roBonus.m_iUCIClass == iClass; });
    if (itLeader == std::end(g_aoLeaderBonus))
    {
        VZ_ASSERT(false, "BAD UCI class type");
        return fBonus;
    }
    const float fTotal = DBS_CAccessor(_poDatabase, DYN_cyclist_gene_f_total_carac).fGet(EROW_Key, _iCyclist);
    const float fStrength = Math_fnGetRatio(fTotal, g_fLeaderFullBonusTotal, itLeader->m_fNoBonusTotal);
    return fBonus + itLeader->m_fBonus * (1.0f - fStrength);
}

int GM2_CGameManager_Common::m_fn_iGetCyclistDayFeeling(DBS_CDatabaseData* _poDatabase, int _iCyclist, int _iStage,
                                                       int _iSpread)
{
    float fDraw = 100.0f * fnGetUnitDraw();
    // The rider's place in the race is prepared in the game database, whatever database the
    // race reads the stage from.
    DBS_CAccessor oPlaceCyclist(GM2_fnGetDatabase(), DYN_race_status_fkIDcyclist);
    const int iPlace = _iCyclist > 0 ? oPlaceCyclist.iFind(EROW_Index, _iCyclist, 0) : -1;
    if (iPlace >= 0)
    {
        const int iKind = DBS_CAccessor(GM2_fnGetDatabase(), DYN_race_status_gene_i_status).iGet(EROW_Index, iPlace);
        switch (iKind)
        {
        case eDayFeeling_SecondLeader:
        {
            const int iType = DBS_CAccessor(_poDatabase, STA_stage_fkIDstage_type).iGet(EROW_Key, _iStage);
            const int iRelief = DBS_CAccessor(_poDatabase, STA_stage_fkIDrelief).iGet(EROW_Key, _iStage);
            if (iType == g_iTimeTrialStageType || iType == g_iTeamTimeTrialStageType || iRelief == g_iHillyRelief)
                fDraw += 10.0f * fnGetUnitDraw() - 5.0f;
            else
                fDraw += iRelief == g_iFlatRelief ? 10.0f : -10.0f;
            break;
        }
        case eDayFeeling_Leader: fDraw += 5.0f; break;
        case eDayFeeling_FreeRider: fDraw += 40.0f * fnGetUnitDraw() - 20.0f; break;
        default: break;
        }
    }
    return GM2_fnGetDayFeelingOfDraw(std::clamp(fDraw, 0.0f, 100.0f), _iSpread);
}
