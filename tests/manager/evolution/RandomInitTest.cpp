// The drawn traits of riders: the share tables, the traits a career's start keeps, the caps a
// young rider may have lowered, the favourite races by country group and type, and the climate
// preferences of young riders, by scripted draws and over many seeded ones.
#include "manager/results/evolution/GameProcess_CyclistRandomInit.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "rules/ManagerSignals.h"
#include "support/LogCapture.h"

#include <deque>
#include <map>

namespace {

// Gives the draws a test scripts: floats in [0, 1] and integers, in order.
class CScriptedRandom : public CRandom
{
public:
    // Floats and integers wait in separate queues, so a script fixes the order within each kind
    // but not the order between the two.
    CScriptedRandom(std::initializer_list<float> _afFloats, std::initializer_list<int> _aiInts = {})
        : m_afFloats(_afFloats), m_aiInts(_aiInts)
    {
    }
    float m_fn_fGetFloat() override
    {
        EXPECT_FALSE(m_afFloats.empty()) << "a float draw more than scripted";
        // EXPECT_FALSE records the failure without ending the test, and front() on an empty deque
        // is undefined, so a missing draw is answered with 0 here and with the lower bound for
        // integers.
        if (m_afFloats.empty())
            return 0.0f;
        const float fDraw = m_afFloats.front();
        m_afFloats.pop_front();
        return fDraw;
    }
    int m_fn_iGetIntRange(int _iMin, int _iMax) override
    {
        EXPECT_FALSE(m_aiInts.empty()) << "an integer draw more than scripted";
        if (m_aiInts.empty())
            return _iMin;
        const int iDraw = m_aiInts.front();
        m_aiInts.pop_front();
        // This checks the script against the range the code asks for; a value outside it fails the
        // test but is still returned.
        EXPECT_TRUE(iDraw >= _iMin && iDraw <= _iMax) << iDraw << " in " << _iMin << ".." << _iMax;
        return iDraw;
    }
    // Too many draws fail as they happen; this catches the reverse, code that draws less than the
    // script holds.
    bool m_fn_bUsedUp() const { return m_afFloats.empty() && m_aiInts.empty(); }

private:
    std::deque<float> m_afFloats;
    std::deque<int> m_aiInts;
};

// All twelve caps are listed although eight can be lowered, so a change to one of the four others
// is noticed too.
constexpr int g_aiCaps[] = {
    DYN_cyclist_charac_i_plain_max,        DYN_cyclist_charac_i_mountain_max,  DYN_cyclist_charac_i_downhilling_max,
    DYN_cyclist_charac_i_cobble_max,       DYN_cyclist_charac_i_timetrial_max, DYN_cyclist_charac_i_sprint_max,
    DYN_cyclist_charac_i_acceleration_max, DYN_cyclist_charac_i_endurance_max, DYN_cyclist_charac_i_resistance_max,
    DYN_cyclist_charac_i_recuperation_max, DYN_cyclist_charac_i_hill_max,      DYN_cyclist_charac_i_baroudeur_max,
};

struct SWorld
{
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("evolution_game/game");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameProcess_CyclistRandomInit m_oProcess;

    int m_fn_iGet(int _iColumn, int _iCyclist) const
    {
        return DBS_CAccessor(m_poDatabase.get(), _iColumn).iGet(EROW_Key, _iCyclist);
    }
    std::vector<int> m_fn_aiList(int _iColumn, int _iCyclist) const
    {
        DBS_CAccessor oList(m_poDatabase.get(), _iColumn);
        std::vector<int> aiList;
        for (int i = 0; i < oList.GetListSize(EROW_Key, _iCyclist); ++i)
            aiList.push_back(oList.iListGet(EROW_Key, _iCyclist, i));
        return aiList;
    }
    // The caps below 85, by column.
    std::map<int, int> m_fn_oLoweredCaps(int _iCyclist) const
    {
        // Columns still at 85 are left out, so an empty map means that no cap was touched. The
        // test is for a difference, so a cap above 85 would be listed as well.
        std::map<int, int> oLowered;
        for (const int iColumn : g_aiCaps)
            if (m_fn_iGet(iColumn, _iCyclist) != 85)
                oLowered[iColumn] = m_fn_iGet(iColumn, _iCyclist);
        return oLowered;
    }
    void m_fn_vSetClimateShares(int _iArea, std::initializer_list<float> _afShares) const
    {
        // The shares go to consecutive column ids, so the climate columns must stay adjacent and
        // in order in the schema. Columns beyond the given shares keep their values.
        int iColumn = STA_newrider_area_gene_f_climate_1;
        for (const float fShare : _afShares)
            DBS_CAccessor(m_poDatabase.get(), iColumn++).fSet(EROW_Key, _iArea, fShare);
    }
    void m_fn_vClearClimate(int _iCyclist) const
    {
        // Without this, the lists of an earlier draw could be mistaken for the result of the next
        // one, above all where a case expects them empty.
        for (const int iColumn : {DYN_cyclist_gene_li_temperature_liked, DYN_cyclist_gene_li_temperature_hated,
                                  DYN_cyclist_gene_li_weather_liked, DYN_cyclist_gene_li_weather_hated})
            DBS_CAccessor(m_poDatabase.get(), iColumn).SetListSize(EROW_Key, _iCyclist, 0);
    }
};

using tdList = std::vector<int>;

} // namespace

// Each share is taken off the draw until what is left is smaller than the next share: 29.9 - 10 =
// 19.9 is below 20 and gives entry 2, while 30 - 10 = 20 is not and moves on to entry 3. A draw on
// a limit thus belongs to the following entry. Entries count from 1, and a draw that no share
// takes gives the number of shares plus one: 4 for this table, 1 for an empty one.
TEST(RandomInit, ASharesTableIsWalkedWithARunningRemainderAndTheRestIsTheLastEntry)
{
    const float afShares[] = {10.0f, 20.0f, 30.0f};
    const std::pair<float, int> aCases[] = {{0.0f, 1},  {9.9f, 1},  {10.0f, 2},  {29.9f, 2},
                                            {30.0f, 3}, {59.9f, 3}, {60.0f, 4}, {100.0f, 4}};
    LogCapture oLog;
    for (const auto& [fDraw, iEntry] : aCases)
        EXPECT_EQ(GM2_fnPickShare(afShares, fDraw, 100.0f), iEntry) << fDraw;
    EXPECT_FALSE(oLog.m_fn_bContains("ASSERT"));

    // Authored shares beyond the whole, or below zero, are reported and never pick past the rest.
    const float afTooMuch[] = {60.0f, 60.0f};
    // 70 - 60 = 10 lies within the second share, so the pick is an ordinary entry even though the
    // table is reported.
    EXPECT_EQ(GM2_fnPickShare(afTooMuch, 70.0f, 100.0f), 2);
    EXPECT_TRUE(oLog.m_fn_bContains("shares that do not fit in 100: they add up to 120"));
    const float afNegative[] = {-5.0f, 10.0f};
    EXPECT_EQ(GM2_fnPickShare(afNegative, 50.0f, 100.0f), 3);
    EXPECT_EQ(GM2_fnPickShare({}, 50.0f, 100.0f), 1);
}

// Init keeps the traits and race lists a rider already has and draws the missing ones, but it
// writes the caps back to 85 even where the database had lowered them. Riders 10 and 12 come with
// values of their own; rider 1 shows the drawn case.
TEST(RandomInit, ACareerStartKeepsTheSetTraitsButResetsEveryCap)
{
    SWorld oWorld;
    LogCapture oLog;
    oWorld.m_oProcess.m_fn_vOnInit();
    // Rider 10 had his traits and three lowered caps.
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_ambition, 10), 4);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_nationalism, 10), 2);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_press_pro, 10), 1);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_press_social, 10), 3);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_press_media, 10), 2);
    EXPECT_TRUE(oWorld.m_fn_oLoweredCaps(10).empty());
    // Rider 1 had none: every trait is drawn within its range.
    const std::pair<int, int> aRanges[] = {{DYN_cyclist_gene_i_ambition, 5},  {DYN_cyclist_gene_i_nationalism, 3},
                                           {DYN_cyclist_gene_i_press_pro, 3}, {DYN_cyclist_gene_i_press_social, 3},
                                           {DYN_cyclist_gene_i_press_media, 3}};
    for (const auto& [iColumn, iMax] : aRanges)
    {
        const int iValue = oWorld.m_fn_iGet(iColumn, 1);
        EXPECT_TRUE(iValue >= 1 && iValue <= iMax) << iColumn << ": " << iValue;
    }

    // Favourite races: type 2 takes type 1's list of his group, a rider with a list keeps it,
    // one of a country of no group gets none, reported.
    EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_favourite_races, 10), (tdList{11, 111}));
    EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_favourite_races, 1), (tdList{11, 111}));
    EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_favourite_races, 8), (tdList{23, 123}));
    EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_favourite_races, 12), (tdList{99}));
    EXPECT_TRUE(oWorld.m_fn_aiList(DYN_cyclist_gene_li_favourite_races, 11).empty());
    // Counting instead of searching also catches a report that is repeated.
    EXPECT_EQ(fnCountOccurrences(oLog.m_fn_strText(), "Pas de liste disponible dans STA_racefavorite : country=3 typerider=3"), 1u);
    EXPECT_TRUE(oLog.m_fn_bContains("starting process 'Random Init'"));
}

// The draw methods overwrite a trait that is already set, unlike the init hook, so one rider can
// serve for 8000 draws. For a share of 0.4 the standard deviation is sqrt(0.4 * 0.6 / 8000), about
// 0.0055, so the tolerance of 0.02 is more than three of them.
TEST(RandomInit, TheTraitsFollowTheirShares)
{
    SWorld oWorld;
    CRandom oRandom(77);
    constexpr int iNumDraws = 8000;
    std::map<int, int> oAmbitions;
    std::map<int, int> oNationalisms;
    for (int i = 0; i < iNumDraws; ++i)
    {
        oWorld.m_oProcess.m_fn_vDrawAmbition(1, oRandom);
        oWorld.m_oProcess.m_fn_vDrawNationalism(1, oRandom);
        ++oAmbitions[oWorld.m_fn_iGet(DYN_cyclist_gene_i_ambition, 1)];
        ++oNationalisms[oWorld.m_fn_iGet(DYN_cyclist_gene_i_nationalism, 1)];
    }
    const double adAmbition[] = {0.1, 0.2, 0.4, 0.2, 0.1};
    for (int iLevel = 1; iLevel <= 5; ++iLevel)
        EXPECT_NEAR(static_cast<double>(oAmbitions[iLevel]) / iNumDraws, adAmbition[iLevel - 1], 0.02) << iLevel;
    const double adThree[] = {0.2, 0.6, 0.2};
    for (int iLevel = 1; iLevel <= 3; ++iLevel)
        EXPECT_NEAR(static_cast<double>(oNationalisms[iLevel]) / iNumDraws, adThree[iLevel - 1], 0.02) << iLevel;
    // Indexing the maps above adds any missing level with a count of 0, so these sizes can only
    // reveal levels outside 1 to 5 and 1 to 3.
    EXPECT_EQ(oAmbitions.size(), 5u);
    EXPECT_EQ(oNationalisms.size(), 3u);
}

// A float decides whether a cap is lowered, 0.33 included; then one integer picks the
// characteristic among eight and another the size of the cut. The cut does not grow evenly: steps
// 0 and 11 give 84, 12 gives 83, 36 gives 81 and 99 gives 70. The cases reuse rider 10, so finding
// a single lowered cap each time also shows that the call first resets the earlier one.
TEST(RandomInit, AYoungRiderMayHaveOneCapLoweredNeverOnTheFourFreeCharacteristics)
{
    SWorld oWorld;
    LogCapture oLog;
    const struct
    {
        float m_fDraw;
        int m_iCarac;
        int m_iStep;
        int m_iColumn;
        int m_iCap;
    } aCases[] = {
        {0.33f, 0, 0, DYN_cyclist_charac_i_plain_max, 84},     {0.0f, 7, 99, DYN_cyclist_charac_i_hill_max, 70},
        {0.1f, 2, 11, DYN_cyclist_charac_i_timetrial_max, 84}, {0.1f, 3, 12, DYN_cyclist_charac_i_sprint_max, 83},
        {0.1f, 4, 36, DYN_cyclist_charac_i_endurance_max, 81},
    };
    for (const auto& roCase : aCases)
    {
        CScriptedRandom oRandom({roCase.m_fDraw}, {roCase.m_iCarac, roCase.m_iStep});
        oWorld.m_oProcess.m_fn_vInitCaps(10, true, oRandom);
        EXPECT_EQ(oWorld.m_fn_oLoweredCaps(10), (std::map<int, int>{{roCase.m_iColumn, roCase.m_iCap}}))
            << roCase.m_iCarac << " " << roCase.m_iStep;
        EXPECT_TRUE(oRandom.m_fn_bUsedUp());
    }
    EXPECT_TRUE(oLog.m_fn_bContains("  - carac Limit\xe9 : proba:0.33 rand:0.10"));
    EXPECT_TRUE(oLog.m_fn_bContains("  - limitation sur la carac 7 : 70"));
    // No integers are scripted, so a draw of 0.34 that went on to pick a characteristic would fail
    // the test.
    CScriptedRandom oAbove({0.34f});
    oWorld.m_oProcess.m_fn_vInitCaps(10, true, oAbove);
    EXPECT_TRUE(oWorld.m_fn_oLoweredCaps(10).empty());

    // Over many draws: a third of the young riders, one cap each, from 84 down to 70.
    CRandom oRandom(5);
    constexpr int iNumDraws = 3000;
    int iLowered = 0;
    std::map<int, int> oColumns;
    for (int i = 0; i < iNumDraws; ++i)
    {
        oWorld.m_oProcess.m_fn_vInitCaps(10, true, oRandom);
        const std::map<int, int> oLowered = oWorld.m_fn_oLoweredCaps(10);
        // Fatal on purpose: the loop stops at the first rider with two lowered caps instead of
        // repeating the failure thousands of times.
        ASSERT_LE(oLowered.size(), 1u);
        for (const auto& [iColumn, iCap] : oLowered)
        {
            ++iLowered;
            ++oColumns[iColumn];
            EXPECT_TRUE(iCap >= 70 && iCap <= 84) << iCap;
        }
    }
    EXPECT_NEAR(static_cast<double>(iLowered) / iNumDraws, 0.33, 0.03);
    // Eight columns seen, and none of the four below, means that every characteristic open to
    // lowering was reached.
    EXPECT_EQ(oColumns.size(), 8u);
    for (const int iFree : {DYN_cyclist_charac_i_downhilling_max, DYN_cyclist_charac_i_cobble_max,
                            DYN_cyclist_charac_i_acceleration_max, DYN_cyclist_charac_i_baroudeur_max})
        EXPECT_EQ(oColumns.count(iFree), 0u) << iFree;
}

TEST(RandomInit, TheClimateCategoryGivesTheLikedAndHatedTemperaturesAndWeathers)
{
    // Area 21's shares: categories 1 to 6 take 0.2, 0.2, 0.2, 0.1, 0.1, 0.1; 7 the rest.
    const struct
    {
        const char* m_szCase;
        // An initializer_list does not own its values. They live as long as aCases because the
        // list is initialised directly inside it; a row built from another list would not extend
        // their life.
        std::initializer_list<float> m_afDraws; // u0, r, x, E, G, y
        tdList m_aiLikedTemperatures;
        tdList m_aiHatedTemperatures;
        tdList m_aiLikedWeathers;
        tdList m_aiHatedWeathers;
    } aCases[] = {
        {"no preference", {0.41f}, {}, {}, {}, {}},
        {"category 1, minds rain", {0.4f, 0.05f, 0.5f, 0.1f, 0.1f, 0.2f}, {6, 7}, {2, 3}, {1, 2}, {5}},
        {"category 1 without a liked weather still minds rain", {0.1f, 0.1f, 0.9f, 0.5f, 0.1f, 0.5f}, {6, 7}, {1, 2}, {}, {4, 5}},
        {"category 2, dry weather only", {0.1f, 0.3f, 0.1f, 0.6f, 0.6f, 0.05f}, {5, 6}, {1, 2}, {1}, {5}},
        {"category 3, no hated temperature", {0.1f, 0.5f, 0.1f, 0.9f, 0.3f}, {4, 5}, {}, {4}, {}},
        {"category 4", {0.1f, 0.65f, 0.1f, 0.1f, 0.6f}, {3, 4}, {6, 7}, {2, 3}, {}},
        {"category 5 hates no weather", {0.1f, 0.75f, 0.1f, 0.1f, 0.95f}, {2, 3}, {6, 7}, {3, 4}, {}},
        {"category 6", {0.1f, 0.85f, 0.6f, 0.9f, 0.1f}, {1, 2}, {5, 6}, {4, 5}, {}},
        {"category 7 without a liked weather", {0.1f, 0.95f, 0.2f, 0.1f, 0.1f, 0.29f}, {}, {}, {}, {4, 5}},
        {"category 7 with one", {0.1f, 0.95f, 0.1f, 0.1f, 0.7f, 0.8f}, {}, {}, {1, 2}, {}},
    };
    SWorld oWorld;
    for (const auto& roCase : aCases)
    {
        oWorld.m_fn_vClearClimate(9);
        CScriptedRandom oRandom(roCase.m_afDraws);
        oWorld.m_oProcess.m_fn_vDrawClimatePreferences(9, 21, oRandom);
        // Leftover draws mean that the code took a shorter path than the case describes, even if
        // the lists happen to match.
        EXPECT_TRUE(oRandom.m_fn_bUsedUp()) << roCase.m_szCase;
        EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_temperature_liked, 9), roCase.m_aiLikedTemperatures) << roCase.m_szCase;
        EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_temperature_hated, 9), roCase.m_aiHatedTemperatures) << roCase.m_szCase;
        EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_weather_liked, 9), roCase.m_aiLikedWeathers) << roCase.m_szCase;
        EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_weather_hated, 9), roCase.m_aiHatedWeathers) << roCase.m_szCase;
    }
}

// Whatever the draws, the hated weathers must stay empty for categories 5 and 6, so this is
// checked on each of the 1000 passes, while the shares of likes are checked on the totals.
TEST(RandomInit, YoungRidersOfTheWarmestCategoriesNeverHateAWeather)
{
    SWorld oWorld;
    CRandom oRandom(31);
    for (const int iCategory : {5, 6})
    {
        // A share of 1 for one category and 0 for the other five leaves nothing for category 7,
        // whatever the fixture held before.
        oWorld.m_fn_vSetClimateShares(21, {0.0f, 0.0f, 0.0f, 0.0f, iCategory == 5 ? 1.0f : 0.0f, iCategory == 6 ? 1.0f : 0.0f});
        int iWithLikes = 0;
        int iEmpty = 0;
        for (int i = 0; i < 1000; ++i)
        {
            oWorld.m_fn_vClearClimate(9);
            oWorld.m_oProcess.m_fn_vDrawClimatePreferences(9, 21, oRandom);
            EXPECT_TRUE(oWorld.m_fn_aiList(DYN_cyclist_gene_li_weather_hated, 9).empty()) << iCategory;
            iWithLikes += oWorld.m_fn_aiList(DYN_cyclist_gene_li_weather_liked, 9).empty() ? 0 : 1;
            // In these two categories a rider with a preference gets liked temperatures, so an
            // empty list marks a rider without one. The expected 0.28 further down is 0.4 * 0.7.
            iEmpty += oWorld.m_fn_aiList(DYN_cyclist_gene_li_temperature_liked, 9).empty() ? 1 : 0;
        }
        // 60 % have no preference at all; 70 % of the others like a weather.
        EXPECT_NEAR(iEmpty / 1000.0, 0.6, 0.05) << iCategory;
        EXPECT_NEAR(iWithLikes / 1000.0, 0.28, 0.05) << iCategory;
    }
}

// The signal is fired without any init hook, so the process must answer it from its construction
// on. One call covers the traits, the caps and the favourite races of rider 9.
TEST(RandomInit, AYoungRiderGetsEveryTraitWhenTheGenerationAsks)
{
    SWorld oWorld;
    LogCapture oLog;
    RegFire2(RandomInitYoungCyclist(), 9, 21);
    EXPECT_TRUE(oLog.m_fn_bContains("Young Random Init : T.Irons"));
    EXPECT_TRUE(oLog.m_fn_bContains("  - carac Limit\xe9 : proba:0.33"));
    for (const int iColumn : {DYN_cyclist_gene_i_ambition, DYN_cyclist_gene_i_nationalism, DYN_cyclist_gene_i_press_pro,
                              DYN_cyclist_gene_i_press_social, DYN_cyclist_gene_i_press_media})
        EXPECT_GE(oWorld.m_fn_iGet(iColumn, 9), 1) << iColumn;
    // Country 6 is of group 2, rider 9 of type 3.
    EXPECT_EQ(oWorld.m_fn_aiList(DYN_cyclist_gene_li_favourite_races, 9), (tdList{23, 123}));

    // An unknown area gives no climate, with a report.
    CScriptedRandom oRandom({0.1f});
    // The signal above may have given rider 9 a climate from area 21, which has to go before the
    // empty list can prove anything.
    oWorld.m_fn_vClearClimate(9);
    oWorld.m_oProcess.m_fn_vDrawClimatePreferences(9, 99, oRandom);
    EXPECT_TRUE(oLog.m_fn_bContains("no new-rider area 99 for the climate of rider 9"));
    EXPECT_TRUE(oWorld.m_fn_aiList(DYN_cyclist_gene_li_temperature_liked, 9).empty());
}
