// The "Random Init" process: the riders' drawn traits, caps, favourite races and climates.
#include "manager/results/evolution/GameProcess_CyclistRandomInit.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "rules/ManagerSignals.h"
#include "rules/ServiceSupport.h"

#include <array>
#include <vector>

namespace {

// The value 1..n+1 of a draw u in [0, 1]: the first threshold u stays below, counted from 1.
template <std::size_t N>
int fnPickByThresholds(float _fDraw, const std::array<float, N>& _afThresholds)
{
    // The comparison is strict, so a draw equal to a threshold falls into the next value. With the
    // ambition thresholds, 0.5 is not below 0.1 or 0.3 but is below 0.7 at i = 2, which gives 3.
    for (std::size_t i = 0; i < N; ++i)
        if (_fDraw < _afThresholds[i])
            return static_cast<int>(i) + 1;
    return static_cast<int>(N) + 1;
}

// Ambition 1..5 (10, 20, 40, 20, 10 %); nationalism and each press trait 1..3 (20, 60, 20 %).
constexpr std::array<float, 4> g_afAmbition = {0.1f, 0.3f, 0.7f, 0.9f};
constexpr std::array<float, 2> g_afThreeLevels = {0.2f, 0.8f};

// Has to match the number of columns listed below: std::array fills missing entries with 0, and
// m_fn_vInitCaps would then write a cap into column 0.
constexpr int g_iNumCaracs = 12;
// Also the start of the lowering: one to fifteen steps down give a lowered cap between 84 and 70.
constexpr int g_iDefaultCap = 85;
// The caps of the twelve characteristics, and the eight a young rider may see lowered.
constexpr std::array<int, g_iNumCaracs> g_aiCapColumns = {
    DYN_cyclist_charac_i_plain_max,      DYN_cyclist_charac_i_mountain_max,  DYN_cyclist_charac_i_downhilling_max,
    DYN_cyclist_charac_i_cobble_max,     DYN_cyclist_charac_i_timetrial_max, DYN_cyclist_charac_i_sprint_max,
    DYN_cyclist_charac_i_acceleration_max, DYN_cyclist_charac_i_endurance_max, DYN_cyclist_charac_i_resistance_max,
    DYN_cyclist_charac_i_recuperation_max, DYN_cyclist_charac_i_hill_max,    DYN_cyclist_charac_i_baroudeur_max,
};
// The drawn number is a position in this array, not a column id, and the log shows that position.
constexpr std::array<int, 8> g_aiLimitableCaps = {
    DYN_cyclist_charac_i_plain_max,     DYN_cyclist_charac_i_mountain_max,   DYN_cyclist_charac_i_timetrial_max,
    DYN_cyclist_charac_i_sprint_max,    DYN_cyclist_charac_i_endurance_max,  DYN_cyclist_charac_i_resistance_max,
    DYN_cyclist_charac_i_recuperation_max, DYN_cyclist_charac_i_hill_max,
};
constexpr float g_fLimitChance = 0.33f;
// The chance, in hundredths, of each step the lowered cap goes down from 85 (sum 100).
constexpr std::array<int, 15> g_aiLimitWeights = {12, 12, 12, 10, 10, 8, 8, 6, 6, 4, 4, 2, 2, 2, 2};

// Climate: the share of young riders who have no preference, the categories an area's shares
// pick among (the last takes the rest), and the chance of a liked weather.
constexpr float g_fClimateChance = 0.4f;
// The last category has no share of its own and no liked temperatures; several tests below single
// it out by this value.
constexpr int g_iNumClimates = 7;
constexpr float g_fWeatherChance = 0.7f;
constexpr float g_fWeatherChanceNoClimate = 0.2f;

// A list of one or two ids; none when empty.
struct SIdList
{
    // An id of 0 means absent. The second id is looked at only when the first is set, so a single
    // id belongs in m_iA.
    int m_iA = 0;
    int m_iB = 0;
};

// A preference by a draw: taken when the draw stays below the threshold (the last row always);
// a liked weather may say that the rider minds rain (M) or is used to dry weather only (H).
enum EFlag
{
    eFlag_None,
    eFlag_M,
    eFlag_H,
};

// Rows of a table are tried in order, so their bounds must rise: each row's real chance is its
// bound minus the one before. Bounds 0.2, 0.5 and g_fAlways give 20, 30 and 50 %.
struct SChoice
{
    float m_fBelow;
    SIdList m_oList;
    EFlag m_eFlag = eFlag_None;
};

// Above every draw in [0, 1], so a row with this bound catches all that is left, a draw of exactly
// 1 included.
constexpr float g_fAlways = 2.0f;

// The hated temperature classes by the draw E, per category 1..7.
const std::vector<SChoice> g_aaoHatedTemperatures[g_iNumClimates] = {
    {{0.2f, {2, 3}}, {g_fAlways, {1, 2}, eFlag_M}},
    {{0.5f, {2, 3}}, {g_fAlways, {1, 2}}},
    {{0.2f, {6, 7}}, {0.5f, {1, 2}}, {g_fAlways, {}}},
    {{0.3f, {6, 7}}, {0.5f, {1, 2}}, {g_fAlways, {}}},
    {{0.5f, {6, 7}}, {g_fAlways, {5, 6}}},
    {{0.8f, {6, 7}}, {g_fAlways, {5, 6}}},
    {{g_fAlways, {}}},
};

// The liked weathers by the draw G, per category 1..7.
const std::vector<SChoice> g_aaoLikedWeathers[g_iNumClimates] = {
    {{0.2f, {1, 2}, eFlag_M}, {g_fAlways, {1}, eFlag_H}},
    {{0.1f, {2, 3}}, {0.5f, {1, 2}, eFlag_M}, {g_fAlways, {1}, eFlag_H}},
    {{0.25f, {4, 5}}, {0.35f, {4}}, {0.45f, {3, 4}}, {0.55f, {2, 3}}, {0.65f, {1, 2}, eFlag_M}, {g_fAlways, {1}, eFlag_H}},
    {{0.35f, {4, 5}}, {0.45f, {4}}, {0.55f, {3, 4}}, {0.65f, {2, 3}}, {0.75f, {1, 2}, eFlag_M}, {g_fAlways, {1}, eFlag_H}},
    {{0.5f, {4, 5}}, {0.9f, {4}}, {g_fAlways, {3, 4}}},
    {{0.8f, {4, 5}}, {g_fAlways, {4}}},
    {{0.2f, {4, 5}}, {0.4f, {4}}, {0.5f, {3, 4}}, {0.6f, {2, 3}}, {0.8f, {1, 2}, eFlag_M}, {g_fAlways, {1}, eFlag_H}},
};

// The hated weathers of a rider who minds rain, of one used to dry weather, and of a rider of
// no climate without a liked weather.
const std::vector<SChoice> g_aoHatedWeathersM = {{0.3f, {5}}, {0.7f, {4, 5}}, {g_fAlways, {}}};
// A draw of 0.3 is not below 0.1 but is below 0.5, so it gives {4, 5}. From 0.5 up the list is
// empty and nothing is written.
const std::vector<SChoice> g_aoHatedWeathersH = {{0.1f, {5}}, {0.5f, {4, 5}}, {g_fAlways, {}}};
const std::vector<SChoice> g_aoHatedWeathersNoClimate = {{0.3f, {4, 5}}, {g_fAlways, {}}};

// Returns a reference into the table, which must therefore outlive the use of the result and must
// not be empty, as the fallback takes its last row.
const SChoice& fnChoose(const std::vector<SChoice>& _aoChoices, float _fDraw)
{
    for (const SChoice& roChoice : _aoChoices)
        if (_fDraw < roChoice.m_fBelow)
            return roChoice;
    return _aoChoices.back();
}

void fnWriteList(int _iColumn, int _iCyclist, const SIdList& _roList)
{
    // An empty list leaves the column as it was; it does not clear an earlier value.
    if (_roList.m_iA == 0)
        return;
    if (_roList.m_iB == 0)
        GM2_CGameProcess_CyclistRandomInit::SetIntList1(_iColumn, _iCyclist, _roList.m_iA);
    else
        GM2_CGameProcess_CyclistRandomInit::SetIntList2(_iColumn, _iCyclist, _roList.m_iA, _roList.m_iB);
}

} // namespace

int GM2_fnPickShare(std::span<const float> _afShares, float _fDraw, float _fWhole)
{
    float fTotal = 0.0f;
    bool bNegative = false;
    for (const float fShare : _afShares)
    {
        fTotal += fShare;
        bNegative = bNegative || fShare < 0.0f;
    }
    // A hundredth of a percent of slack for the rounding of authored shares.
    VZ_CHECK(!bNegative && fTotal <= _fWhole * 1.0001f,
             Basic_fnFormat("shares that do not fit in %g: they add up to %g", static_cast<double>(_fWhole),
                            static_cast<double>(fTotal)));
    float fLeft = _fDraw;
    for (std::size_t i = 0; i < _afShares.size(); ++i)
    {
        // Strictly larger, so a share of 0 is not picked even when nothing is left of the draw.
        if (_afShares[i] > fLeft)
            return static_cast<int>(i) + 1;
        fLeft -= _afShares[i];
    }
    return static_cast<int>(_afShares.size()) + 1;
}

GM2_CGameProcess_CyclistRandomInit::GM2_CGameProcess_CyclistRandomInit()
{
    m_fn_vSetName("Random Init");
    GM2_BIND_HANDLER(m_oInitSlot, m_fn_vOnInit);
    m_oRandomInitYoungCyclistSlot.m_fn_vBind(this, &GM2_CGameProcess_CyclistRandomInit::m_fn_vRandomInitYoungCyclist);
    Reg_fnConnect(RandomInitYoungCyclist(), &m_oRandomInitYoungCyclistSlot);
}

// Fills in what riders lack: the drawn traits start at 1, so a 0 marks one not yet drawn, and a
// value already there is kept. Climate preferences are not drawn here.
void GM2_CGameProcess_CyclistRandomInit::m_fn_vOnInit()
{
    m_fn_vLogStart();
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (VZ_CHECK(poDatabase != nullptr, "no game database to draw the riders' traits in"))
    {
        CRandom& roRandom = *fn_poGetRandom();
        DBS_CAccessor oKeys(poDatabase, DYN_cyclist_IDcyclist);
        DBS_CAccessor oAmbition(poDatabase, DYN_cyclist_gene_i_ambition);
        DBS_CAccessor oPro(poDatabase, DYN_cyclist_gene_i_press_pro);
        DBS_CAccessor oSocial(poDatabase, DYN_cyclist_gene_i_press_social);
        DBS_CAccessor oMedia(poDatabase, DYN_cyclist_gene_i_press_media);
        DBS_CAccessor oNationalism(poDatabase, DYN_cyclist_gene_i_nationalism);
        const int iNumCyclists = oKeys.GetNumRows();
        for (int i = 0; i < iNumCyclists; ++i)
        {
            const int iCyclist = oKeys.iGet(EROW_Index, i);
            if (oAmbition.iGet(EROW_Index, i) == 0)
                m_fn_vDrawAmbition(iCyclist, roRandom);
            // One missing press trait is enough to draw all three again, which replaces the ones
            // already set.
            if (oPro.iGet(EROW_Index, i) == 0 || oSocial.iGet(EROW_Index, i) == 0 || oMedia.iGet(EROW_Index, i) == 0)
                m_fn_vDrawPersonality(iCyclist, roRandom);
            if (oNationalism.iGet(EROW_Index, i) == 0)
                m_fn_vDrawNationalism(iCyclist, roRandom);
            // The caps are written without looking at their earlier values; passing false leaves
            // out the chance of a lowered one and uses no draw.
            m_fn_vInitCaps(iCyclist, false, roRandom);
            m_fn_vDrawFavouriteRaces(iCyclist, roRandom);
        }
    }
    m_fn_vLogEnd();
}

// Unlike the init for all riders, this draws the traits without testing for earlier values, adds
// the climate and allows a lowered cap. The steps take their numbers in turn from one generator,
// so reordering them changes what a given random sequence produces.
void GM2_CGameProcess_CyclistRandomInit::m_fn_vRandomInitYoungCyclist(int _iCyclist, int _iArea)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    if (!VZ_CHECK(poDatabase != nullptr, "no game database to draw the young rider's traits in"))
        return;
    Log_fnWriteLine("Young Random Init : %s",
                    DBS_CAccessor(poDatabase, DYN_cyclist_gene_sz_shortname).szGet(EROW_Key, _iCyclist));
    CRandom& roRandom = *fn_poGetRandom();
    m_fn_vDrawAmbition(_iCyclist, roRandom);
    m_fn_vDrawPersonality(_iCyclist, roRandom);
    m_fn_vDrawNationalism(_iCyclist, roRandom);
    m_fn_vDrawClimatePreferences(_iCyclist, _iArea, roRandom);
    m_fn_vInitCaps(_iCyclist, true, roRandom);
    m_fn_vDrawFavouriteRaces(_iCyclist, roRandom);
}

void GM2_CGameProcess_CyclistRandomInit::m_fn_vDrawAmbition(int _iCyclist, CRandom& _roRandom)
{
    DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_gene_i_ambition)
        .iSet(EROW_Key, _iCyclist, fnPickByThresholds(_roRandom.m_fn_fGetFloat(), g_afAmbition));
}

// Takes a separate draw for each of the three columns, so the traits are independent of one
// another.
void GM2_CGameProcess_CyclistRandomInit::m_fn_vDrawPersonality(int _iCyclist, CRandom& _roRandom)
{
    for (const int iColumn : {DYN_cyclist_gene_i_press_pro, DYN_cyclist_gene_i_press_social, DYN_cyclist_gene_i_press_media})
        DBS_CAccessor(GM2_fnGetDatabase(), iColumn)
            .iSet(EROW_Key, _iCyclist, fnPickByThresholds(_roRandom.m_fn_fGetFloat(), g_afThreeLevels));
}

void GM2_CGameProcess_CyclistRandomInit::m_fn_vDrawNationalism(int _iCyclist, CRandom& _roRandom)
{
    DBS_CAccessor(GM2_fnGetDatabase(), DYN_cyclist_gene_i_nationalism)
        .iSet(EROW_Key, _iCyclist, fnPickByThresholds(_roRandom.m_fn_fGetFloat(), g_afThreeLevels));
}

// All twelve caps are set first, so the lowering for a young rider only has to overwrite one of
// them.
void GM2_CGameProcess_CyclistRandomInit::m_fn_vInitCaps(int _iCyclist, bool _bYoung, CRandom& _roRandom)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    for (const int iColumn : g_aiCapColumns)
        DBS_CAccessor(poDatabase, iColumn).iSet(EROW_Key, _iCyclist, g_iDefaultCap);
    if (!_bYoung)
        return;
    const float fDraw = _roRandom.m_fn_fGetFloat();
    Log_fnWriteLine("  - carac Limit\xe9 : proba:%.2f rand:%.2f", static_cast<double>(g_fLimitChance),
                    static_cast<double>(fDraw));
    // A draw of 0.5 ends here with all caps at 85; about a third of the young riders go on.
    if (fDraw > g_fLimitChance)
        return;
    const int iCarac = _roRandom.m_fn_iGetIntRange(0, static_cast<int>(g_aiLimitableCaps.size()) - 1);
    int iLeft = _roRandom.m_fn_iGetIntRange(0, 99);
    int iSteps = 0;
    // Takes the weights off a number from 0 to 99 until it turns negative, counting the steps.
    // From 30 it goes 18, 6, -6: three steps, a cap of 82. Numbers 0 to 11 take one step and 99
    // takes all fifteen, because the weights add up to 100; the size test guards the array if they
    // ever add up to less.
    while (iLeft >= 0 && iSteps < static_cast<int>(g_aiLimitWeights.size()))
        iLeft -= g_aiLimitWeights[static_cast<std::size_t>(iSteps++)];
    const int iCap = g_iDefaultCap - iSteps;
    Log_fnWriteLine("  - limitation sur la carac %d : %d", iCarac, iCap);
    DBS_CAccessor(poDatabase, g_aiLimitableCaps[static_cast<std::size_t>(iCarac)]).iSet(EROW_Key, _iCyclist, iCap);
}

// Copies one of the prepared race lists that match the rider's country group and type. A rider who
// already has favourites keeps them, so calling this again does no harm.
void GM2_CGameProcess_CyclistRandomInit::m_fn_vDrawFavouriteRaces(int _iCyclist, CRandom& _roRandom)
{
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oFavourites(poDatabase, DYN_cyclist_gene_li_favourite_races);
    if (oFavourites.GetListSize(EROW_Key, _iCyclist) > 0)
        return;
    // A rider of no known country is of no group: no list is found, and that is reported.
    const int iCountry = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDcountry).iGet(EROW_Key, _iCyclist);
    DBS_CAccessor oGroup(poDatabase, STA_country_gene_i_racefavorite_group);
    const int iGroup = oGroup.IsKey(iCountry) ? oGroup.iGet(EROW_Key, iCountry) : 0;
    int iType = DBS_CAccessor(poDatabase, DYN_cyclist_fkIDtype_cyclist).iGet(EROW_Key, _iCyclist);
    // Type 2 has no search of its own here: it shares the lists of type 1.
    if (iType == 2)
        iType = 1;

    DBS_CAccessor oListGroup(poDatabase, STA_racefavorite_gene_i_country_group);
    DBS_CAccessor oListType(poDatabase, STA_racefavorite_fkIDtype_cyclist);
    std::vector<int> aiRows;
    // Gathers row indexes, not keys, so the chosen row has to be read with EROW_Index further
    // down. Several lists may match, and one is then drawn among them.
    for (int i = 0; i < oListGroup.GetNumRows(); ++i)
        if (oListGroup.iGet(EROW_Index, i) == iGroup && oListType.iGet(EROW_Index, i) == iType)
            aiRows.push_back(i);
    const int iNumRows = static_cast<int>(aiRows.size());
    // Without a match the draw below would get an empty range, so the rider is left without
    // favourites and a later init tries again.
    if (!VZ_CHECK(iNumRows > 0, Basic_fnFormat("Pas de liste disponible dans STA_racefavorite : country=%d typerider=%d",
                                               iGroup, iType)))
        return;
    const int iRow = aiRows[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(0, iNumRows - 1))];
    DBS_CAccessor oRaces(poDatabase, STA_racefavorite_gene_li_races);
    const int iNumRaces = oRaces.GetListSize(EROW_Index, iRow);
    // The list gets its size before its entries are written by position.
    oFavourites.SetListSize(EROW_Key, _iCyclist, iNumRaces);
    for (int i = 0; i < iNumRaces; ++i)
        oFavourites.iListSet(EROW_Key, _iCyclist, i, oRaces.iListGet(EROW_Index, iRow, i));
}

// Draws a category, then derives the liked and hated temperatures and weathers from it. What is
// liked or hated early on sets the flags that choose the table of hated weathers at the end.
void GM2_CGameProcess_CyclistRandomInit::m_fn_vDrawClimatePreferences(int _iCyclist, int _iArea, CRandom& _roRandom)
{
    // Going by the test, a draw up to 0.4 goes on and a higher one leaves the rider without any
    // preference, so about 40 % get one.
    if (_roRandom.m_fn_fGetFloat() > g_fClimateChance)
        return;
    DBS_CDatabaseData* poDatabase = GM2_fnGetDatabase();
    DBS_CAccessor oAreas(poDatabase, STA_newrider_area_IDnewrider_area);
    if (!VZ_CHECK(oAreas.IsKey(_iArea), Basic_fnFormat("no new-rider area %d for the climate of rider %d", _iArea, _iCyclist)))
        return;
    std::array<float, g_iNumClimates - 1> afShares{};
    // Adds i to the id of the first share column, which requires the six climate columns to have
    // consecutive ids in the schema.
    for (std::size_t i = 0; i < afShares.size(); ++i)
        afShares[i] = DBS_CAccessor(poDatabase, STA_newrider_area_gene_f_climate_1 + static_cast<int>(i)).fGet(EROW_Key, _iArea);
    const int iClimate = GM2_fnPickShare(afShares, _roRandom.m_fn_fGetFloat(), 1.0f);
    const std::size_t uiClimate = static_cast<std::size_t>(iClimate - 1);

    // The pair slides down as the category rises: category 1 likes 6 and 7, category 6 likes 1 and
    // 2. Category 7 gets no liked temperatures.
    if (iClimate < g_iNumClimates)
        SetIntList2(DYN_cyclist_gene_li_temperature_liked, _iCyclist, g_iNumClimates - iClimate, g_iNumClimates + 1 - iClimate);
    const bool bLikedWeather =
        _roRandom.m_fn_fGetFloat() < (iClimate < g_iNumClimates ? g_fWeatherChance : g_fWeatherChanceNoClimate);
    // Both numbers are drawn even if no weather is liked, so the count of draws up to here does
    // not depend on that outcome.
    const float fDrawE = _roRandom.m_fn_fGetFloat();
    const float fDrawG = _roRandom.m_fn_fGetFloat();

    const SChoice& roHated = fnChoose(g_aaoHatedTemperatures[uiClimate], fDrawE);
    fnWriteList(DYN_cyclist_gene_li_temperature_hated, _iCyclist, roHated.m_oList);
    // The rain flag can come from the hated temperatures alone: in category 1 a draw E of 0.5
    // takes the second row, which carries eFlag_M.
    bool bMindsRain = roHated.m_eFlag == eFlag_M;
    bool bDryOnly = false;
    if (bLikedWeather)
    {
        const SChoice& roLiked = fnChoose(g_aaoLikedWeathers[uiClimate], fDrawG);
        fnWriteList(DYN_cyclist_gene_li_weather_liked, _iCyclist, roLiked.m_oList);
        bMindsRain = bMindsRain || roLiked.m_eFlag == eFlag_M;
        bDryOnly = roLiked.m_eFlag == eFlag_H;
    }

    // The order settles conflicts: a rider with both flags, such as category 1 with E at 0.5 and G
    // at 0.6, uses the table for minding rain. The pointer stays null when no flag is set;
    // categories 5 and 6 have no flagged rows, so they never get hated weathers.
    const std::vector<SChoice>* paoHatedWeathers = nullptr;
    if (iClimate == g_iNumClimates && !bLikedWeather)
        paoHatedWeathers = &g_aoHatedWeathersNoClimate;
    else if (bMindsRain)
        paoHatedWeathers = &g_aoHatedWeathersM;
    else if (bDryOnly)
        paoHatedWeathers = &g_aoHatedWeathersH;
    // This last draw is made only when a table was chosen, so the number of random values used
    // differs between riders.
    if (paoHatedWeathers != nullptr)
        fnWriteList(DYN_cyclist_gene_li_weather_hated, _iCyclist, fnChoose(*paoHatedWeathers, _roRandom.m_fn_fGetFloat()).m_oList);
}

// Replaces the whole list: it is resized to two entries first, so nothing of a longer earlier list
// remains.
void GM2_CGameProcess_CyclistRandomInit::SetIntList2(int _iColumn, int _iCyclist, int _iA, int _iB)
{
    DBS_CAccessor oList(GM2_fnGetDatabase(), _iColumn);
    oList.SetListSize(EROW_Key, _iCyclist, 2);
    oList.iListSet(EROW_Key, _iCyclist, 0, _iA);
    oList.iListSet(EROW_Key, _iCyclist, 1, _iB);
}

void GM2_CGameProcess_CyclistRandomInit::SetIntList1(int _iColumn, int _iCyclist, int _iA)
{
    DBS_CAccessor oList(GM2_fnGetDatabase(), _iColumn);
    oList.SetListSize(EROW_Key, _iCyclist, 1);
    oList.iListSet(EROW_Key, _iCyclist, 0, _iA);
}
