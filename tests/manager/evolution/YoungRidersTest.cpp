// The yearly young riders: the pool's old riders leave with their scouting rows, every area
// gets its batch with names from the local database, the fixed values and the characteristics
// of the rider type, the potential respected; the sponsorships end. Authored tables at fault
// are reported and never loop or read outside a list.
#include "manager/results/evolution/GameProcess_YoungRiders.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/ManagerTestSupport.h"
#include "manager/base/GameManager_Abstract.h"
#include "rules/ManagerSignals.h"
#include "manager/results/evolution/GameProcess_CyclistFuture.h"
#include "manager/results/evolution/GameProcess_CyclistRandomInit.h"
#include "support/LogCapture.h"

#include <map>
#include <set>

namespace {

constexpr int g_iYear = 2007;
// The pool rider of 21 the fixture keeps in area 7.
constexpr int g_iKeptPoolRider = 9;

// Counts the progress steps of the generation.
class CProgressCount
{
public:
    CProgressCount()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CProgressCount::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    int m_fn_iUpdate(int, int _iCount, float, float, const char* _szText)
    {
        EXPECT_STREQ(_szText, "Young riders");
        EXPECT_EQ(_iCount, 3);
        return ++m_iSteps;
    }
    int m_iSteps = 0;

private:
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};

// Answers IsPotentialReached with a fixed answer, after the common services.
class CPotentialAnswer
{
public:
    explicit CPotentialAnswer(int _iAnswer) : m_iAnswer(_iAnswer)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CPotentialAnswer::m_fn_iAnswer);
        Reg_fnConnect(fn_poEvent_IsPotentialReached(), &m_oSlot);
    }
    int m_fn_iAnswer(int, DBS_CDatabaseData*) const { return m_iAnswer; }

private:
    int m_iAnswer;
    Reg_CSlot<int(int, DBS_CDatabaseData*)> m_oSlot;
};

// The game and local databases of the fixture, the services the generation fires, and the
// processes that answer a new young rider.
struct SYoungWorld
{
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("evolution_game/game");
    std::unique_ptr<DBS_CDatabaseData> m_poLocal = fnLoadFixture("evolution_game/local");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    CLocalDatabaseAnswer m_oLocalAnswer{m_poLocal.get()};
    GM2_CGameManager_Common m_oCommon;
    CIntAnswer m_oYear{fn_poEvent_GetCurrentYear(), g_iYear};
    GM2_CGameProcess_CyclistFuture m_oFuture;
    GM2_CGameProcess_CyclistRandomInit m_oRandomInit;

    DBS_CDatabaseData* m_fn_poDb() const { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iCyclist) const
    {
        return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Key, _iCyclist);
    }
    float m_fn_fGet(int _iColumn, int _iCyclist) const
    {
        return DBS_CAccessor(m_fn_poDb(), _iColumn).fGet(EROW_Key, _iCyclist);
    }
    std::string m_fn_strGet(int _iColumn, int _iCyclist) const
    {
        return DBS_CAccessor(m_fn_poDb(), _iColumn).szGet(EROW_Key, _iCyclist);
    }
    // The riders of the pool by area, in row order (the fixture's kept rider left out).
    std::map<int, std::vector<int>> m_fn_oNewRiders() const
    {
        std::map<int, std::vector<int>> oByArea;
        DBS_CAccessor oKeys(m_fn_poDb(), DYN_cyclist_IDcyclist);
        for (int i = 0; i < oKeys.GetNumRows(); ++i)
        {
            const int iCyclist = oKeys.iGet(EROW_Index, i);
            if (m_fn_iGet(DYN_cyclist_fkIDteam, iCyclist) == DYN_team_YOUNG_FREE_RIDERS && iCyclist != g_iKeptPoolRider)
                oByArea[m_fn_iGet(DYN_cyclist_fkIDnewrider_area, iCyclist)].push_back(iCyclist);
        }
        return oByArea;
    }
    void m_fn_vSetCountries(int _iArea, const std::vector<int>& _aiCountries) const
    {
        DBS_CAccessor oList(m_fn_poDb(), STA_newrider_area_gene_li_countries);
        oList.SetListSize(EROW_Key, _iArea, static_cast<int>(_aiCountries.size()));
        for (std::size_t i = 0; i < _aiCountries.size(); ++i)
            oList.iListSet(EROW_Key, _iArea, static_cast<int>(i), _aiCountries[i]);
    }
};

} // namespace

// Seven young riders in ten are 18, then 19, 20 and 21 in ever fewer numbers: each band ends on
// its bound.
TEST(YoungRiders, TheDrawnAgeFollowsItsBands)
{
    const std::pair<float, int> aoCases[] = {{0.0f, 18},  {70.0f, 18},  {70.01f, 19}, {85.0f, 19},
                                             {85.01f, 20}, {95.0f, 20}, {95.01f, 21}, {100.0f, 21}};
    for (const auto& [fDraw, iAge] : aoCases)
        EXPECT_EQ(GM2_fnGetYoungRiderDrawnAge(fDraw), iAge) << fDraw;
}

TEST(YoungRiders, ABirthOnTheFirstOfJanuaryOrNovemberShiftsTheAge)
{
    const struct
    {
        int m_iDay, m_iMonth, m_iDrawnAge;
        int m_iAge, m_iBirthYear;
    } aCases[] = {
        {1, 1, 18, 17, g_iYear - 18}, {1, 11, 18, 19, g_iYear - 19}, {2, 1, 18, 18, g_iYear - 19},
        {15, 6, 20, 20, g_iYear - 21}, {1, 1, 21, 20, g_iYear - 21}, {31, 12, 19, 19, g_iYear - 20},
    };
    for (const auto& roCase : aCases)
    {
        const GM2_SYoungRiderAge oAge = GM2_fnGetYoungRiderAge(roCase.m_iDay, roCase.m_iMonth, roCase.m_iDrawnAge, g_iYear);
        EXPECT_EQ(oAge.m_iAge, roCase.m_iAge) << roCase.m_iDay << "/" << roCase.m_iMonth;
        EXPECT_EQ(oAge.m_iBirthYear, roCase.m_iBirthYear) << roCase.m_iDay << "/" << roCase.m_iMonth;
    }
}

TEST(YoungRiders, TheOldPoolRidersLeaveWithAllTheirScoutingRowsAndEveryAreaGetsItsBatch)
{
    SYoungWorld oWorld;
    LogCapture oLog;
    CProcessRecorder oReports;
    CProgressCount oProgress;
    fn_poGetRandom()->m_fn_vSetSeed(3);
    GM2_CGameProcess_YoungRiders oProcess;
    oProcess.m_fn_vOnYearTurn(SystemTime());
    EXPECT_TRUE(oReports.m_astrReports.empty()) << oReports.m_astrReports.front();
    EXPECT_TRUE(oLog.m_fn_bContains("starting process 'Young Riders'"));

    // Rider 8 (22) is gone with both his scouting rows; rider 9 (21) and his row stay.
    EXPECT_FALSE(DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_IDcyclist).IsKey(8) &&
                 oWorld.m_fn_strGet(DYN_cyclist_gene_sz_lastname, 8) == "Hale");
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_fkIDteam, g_iKeptPoolRider), DYN_team_YOUNG_FREE_RIDERS);
    DBS_CAccessor oScouted(oWorld.m_fn_poDb(), DYN_scouting_fkIDcyclist);
    std::multiset<int> oScoutedRiders;
    for (int i = 0; i < oScouted.GetNumRows(); ++i)
        oScoutedRiders.insert(oScouted.iGet(EROW_Index, i));
    EXPECT_EQ(oScoutedRiders, (std::multiset<int>{1, 9}));

    const std::map<int, std::vector<int>> oNew = oWorld.m_fn_oNewRiders();
    // Area 7 already holds its maximum plus one: no new rider.
    EXPECT_EQ(oNew.count(7), 0u);
    ASSERT_EQ(oNew.count(21), 1u);
    ASSERT_EQ(oNew.count(3), 1u);
    const std::size_t uiNum21 = oNew.at(21).size();
    const std::size_t uiNum3 = oNew.at(3).size();
    EXPECT_TRUE(uiNum21 == 1 || uiNum21 == 2) << uiNum21;
    EXPECT_TRUE(uiNum3 >= 2 && uiNum3 <= 4) << uiNum3;
    EXPECT_EQ(oProgress.m_iSteps, static_cast<int>(uiNum21 + uiNum3));

    for (const auto& [iArea, aiRiders] : oNew)
        for (const int iCyclist : aiRiders)
        {
            SCOPED_TRACE(iCyclist);
            const int iCountry = oWorld.m_fn_iGet(DYN_cyclist_fkIDcountry, iCyclist);
            const std::string strFirst = oWorld.m_fn_strGet(DYN_cyclist_gene_sz_firstname, iCyclist);
            const std::string strLast = oWorld.m_fn_strGet(DYN_cyclist_gene_sz_lastname, iCyclist);
            if (iArea == 21)
                EXPECT_EQ(iCountry, 5);
            else
                EXPECT_TRUE(iCountry == 5 || iCountry == 6) << iCountry;
            // Country 5 has a single first name, country 6 a single last name.
            if (iCountry == 5)
            {
                EXPECT_EQ(strFirst, "Ana");
                EXPECT_TRUE(strLast == "Lee" || strLast == "Ma") << strLast;
                EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_fkIDnationalteam, iCyclist), 70);
            }
            else
            {
                EXPECT_TRUE(strFirst == "Bo" || strFirst == "Cy" || strFirst == "Di") << strFirst;
                EXPECT_EQ(strLast, "Xu");
            }
            EXPECT_EQ(oWorld.m_fn_strGet(DYN_cyclist_gene_sz_shortname, iCyclist), strFirst.substr(0, 1) + "." + strLast);
            EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_regional, iCyclist), iArea == 21 ? 1 : 0);

            const std::pair<int, int> aFixed[] = {
                {DYN_cyclist_fkIDphoto, 74},         {DYN_cyclist_fkIDcyclist_state, 3},
                {DYN_cyclist_fkIDstatut, 8},         {DYN_cyclist_prerace_i_cyclist, -1},
                {DYN_cyclist_fkIDstaff_trainer, 2018}, {DYN_cyclist_gene_i_race_level, 1},
                {DYN_cyclist_fkIDseason_quality_last_year, 3}, {DYN_cyclist_fkIDseason_quality, 3},
                {DYN_cyclist_gene_i_future_state, GM2_eFuture_NoTeam},
            };
            for (const auto& [iColumn, iValue] : aFixed)
                EXPECT_EQ(oWorld.m_fn_iGet(iColumn, iCyclist), iValue) << iColumn;
            EXPECT_EQ(oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral, iCyclist), 100.0f);
            EXPECT_EQ(oWorld.m_fn_fGet(DYN_cyclist_gene_f_moral_2, iCyclist), 100.0f);
            const int iDecline = oWorld.m_fn_iGet(DYN_cyclist_gene_i_decline_age, iCyclist);
            EXPECT_TRUE(iDecline >= 28 && iDecline <= 35) << iDecline;

            // The moral history and the drawn traits came from their processes.
            EXPECT_EQ(DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_lf_moral_history).GetListSize(EROW_Key, iCyclist),
                      GM2_NUM_MORAL_WEEKS);
            EXPECT_GE(oWorld.m_fn_iGet(DYN_cyclist_gene_i_ambition, iCyclist), 1);

            const int iType = oWorld.m_fn_iGet(DYN_cyclist_fkIDtype_cyclist, iCyclist);
            const int iClass = oWorld.m_fn_iGet(DYN_cyclist_gene_i_potential, iCyclist);
            EXPECT_TRUE(iType >= 1 && iType <= 7) << iType;
            EXPECT_TRUE(iClass >= 1 && iClass <= 8) << iClass;
            // The characteristics of the type's bounds (the fixture's types share one range),
            // less whole points when above the potential, which they are not any more.
            const float fLow = DBS_CAccessor(oWorld.m_fn_poDb(), STA_type_cyclist_gene_f_plain_min).fGet(EROW_Key, iType);
            const float fHigh = DBS_CAccessor(oWorld.m_fn_poDb(), STA_type_cyclist_gene_f_plain_max).fGet(EROW_Key, iType);
            for (int iCarac = 0; iCarac < 12; ++iCarac)
            {
                const float fValue = RegFire2(GetCyclistCarac(), iCarac, iCyclist);
                EXPECT_LE(fValue, fHigh) << iCarac;
                if (iCarac >= 9)
                {
                    EXPECT_GE(fValue, fLow) << iCarac;
                }
            }
            EXPECT_EQ(RegFire2(fn_poEvent_IsPotentialReached(), iCyclist, oWorld.m_fn_poDb()), 0);

            const float fHeight = oWorld.m_fn_fGet(DYN_cyclist_gene_f_height, iCyclist);
            EXPECT_TRUE(fHeight >= 160.0f && fHeight <= 192.0f) << fHeight;
            if (iType == 2)
            {
                EXPECT_LE(fHeight, 177.0f);
            }
            if (iType == 3 || iType == 6)
            {
                EXPECT_GE(fHeight, 180.0f);
            }

            const int iDay = oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_day, iCyclist);
            const int iMonth = oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_month, iCyclist);
            const int iAge = oWorld.m_fn_iGet(DYN_cyclist_gene_i_age, iCyclist);
            EXPECT_TRUE(iMonth >= 1 && iMonth <= 12 && iDay >= 1 && iDay <= 31) << iDay << "/" << iMonth;
            EXPECT_TRUE(iAge >= 17 && iAge <= 22) << iAge;
        }

    // No sponsorship survives the batch.
    DBS_CAccessor oSponsor(oWorld.m_fn_poDb(), DYN_cyclist_fkIDteam_young_sponsor);
    DBS_CAccessor oLevel(oWorld.m_fn_poDb(), DYN_cyclist_gene_i_young_sponsor_level);
    EXPECT_EQ(oSponsor.iGet(EROW_Max, 0), 0);
    EXPECT_EQ(oLevel.iGet(EROW_Max, 0), 0);
}

// On 1 January the game's current year is still the one that ends: the batch of the year
// turn counts its ages from the new year, as the batch of a career started that year would.
TEST(YoungRiders, TheYearTurnsBatchIsBornInTheNewYear)
{
    for (const bool bYearTurn : {false, true})
    {
        SCOPED_TRACE(bYearTurn ? "year turn" : "init");
        SYoungWorld oWorld;
        fn_poGetRandom()->m_fn_vSetSeed(5);
        GM2_CGameProcess_YoungRiders oProcess;
        if (bYearTurn)
            oProcess.m_fn_vOnYearTurn(fnDateUTC(g_iYear + 1, 1, 1));
        else
            oProcess.m_fn_vOnInit();
        const int iYear = bYearTurn ? g_iYear + 1 : g_iYear;
        int iChecked = 0;
        for (const auto& [iArea, aiRiders] : oWorld.m_fn_oNewRiders())
            for (const int iCyclist : aiRiders)
            {
                const bool bNovemberFirst = oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_day, iCyclist) == 1 &&
                                            oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_month, iCyclist) == 11;
                const int iAge = oWorld.m_fn_iGet(DYN_cyclist_gene_i_age, iCyclist) - (bNovemberFirst ? 1 : 0);
                EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_year, iCyclist), iYear - iAge - 1) << iCyclist;
                ++iChecked;
            }
        EXPECT_GT(iChecked, 0);
    }
}

TEST(YoungRiders, AnAreaWhoseMinimumIsItsMaximumGetsThatManyOrOneMore)
{
    std::set<std::size_t> oCounts21;
    std::set<std::size_t> oCounts3;
    for (int iSeed = 1; iSeed <= 12; ++iSeed)
    {
        SYoungWorld oWorld;
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        GM2_CGameProcess_YoungRiders oProcess;
        oProcess.m_fn_vOnInit();
        const std::map<int, std::vector<int>> oNew = oWorld.m_fn_oNewRiders();
        oCounts21.insert(oNew.count(21) != 0 ? oNew.at(21).size() : 0);
        oCounts3.insert(oNew.count(3) != 0 ? oNew.at(3).size() : 0);
        EXPECT_EQ(oNew.count(7), 0u);
    }
    EXPECT_EQ(oCounts21, (std::set<std::size_t>{1, 2}));
    EXPECT_EQ(*oCounts3.begin(), 2u);
    EXPECT_LE(*oCounts3.rbegin(), 4u);
}

// The riders who left the world since the last batch are made up for: with the pool emptied
// by the teams' signings, an area gets its share of the leavers, never past its maximum (area
// 3 holds 2 to 4 by its draw, 3 or 4 once four riders retired; area 7's maximum is 0).
TEST(YoungRiders, TheNextBatchMakesUpForTheRidersWhoLeftUpToEachAreasMaximum)
{
    std::set<std::size_t> oCountsWithoutLeavers;
    for (int iSeed = 1; iSeed <= 12; ++iSeed)
        for (const bool bLeavers : {false, true})
        {
            SCOPED_TRACE(iSeed);
            SCOPED_TRACE(bLeavers ? "leavers" : "no leaver");
            SYoungWorld oWorld;
            fn_poGetRandom()->m_fn_vSetSeed(static_cast<std::uint32_t>(iSeed));
            GM2_CGameProcess_YoungRiders oProcess;
            oProcess.m_fn_vOnInit();
            // The batch signs with team 1; four of its riders retire when there are leavers.
            int iRetired = 0;
            for (const auto& [iArea, aiRiders] : oWorld.m_fn_oNewRiders())
                for (const int iCyclist : aiRiders)
                    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_fkIDteam).iSet(EROW_Key, iCyclist, 1);
            for (int iCyclist : {1, 3, 4, 5})
                if (bLeavers)
                {
                    DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_fkIDcyclist_state).iSet(EROW_Key, iCyclist, 5);
                    ++iRetired;
                }
            ASSERT_EQ(iRetired, bLeavers ? 4 : 0);
            oProcess.m_fn_vOnYearTurn(fnDateUTC(g_iYear + 1, 1, 1));
            const std::map<int, std::vector<int>> oNew = oWorld.m_fn_oNewRiders();
            EXPECT_EQ(oNew.count(7), 0u);
            const std::size_t uiNum3 = oNew.count(3) != 0 ? oNew.at(3).size() : 0;
            const std::size_t uiNum21 = oNew.count(21) != 0 ? oNew.at(21).size() : 0;
            EXPECT_LE(uiNum3, 4u);
            EXPECT_GE(uiNum21, 1u);
            if (bLeavers)
                EXPECT_GE(uiNum3, 3u);
            else
                oCountsWithoutLeavers.insert(uiNum3);
        }
    // Without leavers the draw alone decides, down to the minimum.
    EXPECT_EQ(*oCountsWithoutLeavers.begin(), 2u);
}

TEST(YoungRiders, TheRuntimeGeneratorRestartsAtZeroWhenTheProcessIsMade)
{
    // The first rider's birth month and day are the first two draws of the sequence of seed 0.
    Basic_fnSRand(0);
    const int iMonth = 1 + Basic_fnRand() % 12;
    const int iDays = iMonth == 2 ? 28 : (iMonth == 4 || iMonth == 6 || iMonth == 9 || iMonth == 11) ? 30 : 31;
    const int iDay = 1 + Basic_fnRand() % iDays;

    SYoungWorld oWorld;
    Basic_fnSRand(12345);
    GM2_CGameProcess_YoungRiders oProcess;
    oProcess.m_fn_vCreateYoungRiders(g_iYear);
    const int iFirst = oWorld.m_fn_oNewRiders().at(3).front();
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_month, iFirst), iMonth);
    EXPECT_EQ(oWorld.m_fn_iGet(DYN_cyclist_gene_i_birth_day, iFirst), iDay);
}

TEST(YoungRiders, LoweringToThePotentialStopsWhenNoCharacteristicIsAbove50)
{
    SYoungWorld oWorld;
    CPotentialAnswer oAlwaysReached(1);
    GM2_CGameProcess_YoungRiders oProcess;
    oProcess.m_fn_vCreateYoungRiders(g_iYear);
    for (const auto& [iArea, aiRiders] : oWorld.m_fn_oNewRiders())
        for (const int iCyclist : aiRiders)
        {
            const int iType = oWorld.m_fn_iGet(DYN_cyclist_fkIDtype_cyclist, iCyclist);
            const float fLow = DBS_CAccessor(oWorld.m_fn_poDb(), STA_type_cyclist_gene_f_plain_min).fGet(EROW_Key, iType);
            for (int iCarac = 0; iCarac < 9; ++iCarac)
            {
                const float fValue = RegFire2(GetCyclistCarac(), iCarac, iCyclist);
                // Lowered to 50 or just below; one already below 50 kept.
                EXPECT_TRUE(fValue <= 50.0f && (fValue > 49.0f || fValue >= fLow)) << iCyclist << " " << iCarac << " " << fValue;
            }
            // The three that never count stay as drawn.
            for (int iCarac = 9; iCarac < 12; ++iCarac)
                EXPECT_GE(RegFire2(GetCyclistCarac(), iCarac, iCyclist), fLow) << iCarac;
        }
}

// A young rider takes a full name no rider holds: with "Ana Lee" held, the first young rider of
// country 5 (a single first name, two last names) is "Ana Ma" whatever the draw.
TEST(YoungRiders, AYoungRiderTakesAFullNameNoRiderHolds)
{
    for (int iSeed = 1; iSeed <= 8; ++iSeed)
    {
        SCOPED_TRACE(iSeed);
        SYoungWorld oWorld;
        // Area 3 draws in country 6 only, so that area 21's riders are the first of country 5.
        oWorld.m_fn_vSetCountries(3, {6});
        DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_sz_firstname).szSet(EROW_Key, g_iKeptPoolRider, "Ana");
        DBS_CAccessor(oWorld.m_fn_poDb(), DYN_cyclist_gene_sz_lastname).szSet(EROW_Key, g_iKeptPoolRider, "Lee");
        LogCapture oLog;
        fn_poGetRandom()->m_fn_vSetSeed(iSeed);
        GM2_CGameProcess_YoungRiders oProcess;
        oProcess.m_fn_vCreateYoungRiders(g_iYear);
        const std::map<int, std::vector<int>> oNew = oWorld.m_fn_oNewRiders();
        ASSERT_EQ(oNew.count(21), 1u);
        const int iFirst = oNew.at(21).front();
        EXPECT_EQ(oWorld.m_fn_strGet(DYN_cyclist_gene_sz_firstname, iFirst) + " " + oWorld.m_fn_strGet(DYN_cyclist_gene_sz_lastname, iFirst),
                  "Ana Ma");
        EXPECT_EQ(oWorld.m_fn_strGet(DYN_cyclist_gene_sz_shortname, iFirst), "A.Ma");
        // A second one finds every pair of the country taken: he keeps the drawn one.
        if (oNew.at(21).size() > 1)
        {
            EXPECT_EQ(oWorld.m_fn_strGet(DYN_cyclist_gene_sz_firstname, oNew.at(21)[1]), "Ana");
        }
        EXPECT_EQ(oLog.m_fn_uiCount("ASSERT !"), 0u) << oLog.m_fn_strText();
    }
}

TEST(YoungRiders, AuthoredTablesAtFaultAreReportedAndTheRidersStillMade)
{
    const struct
    {
        const char* m_szCase;
        void (*m_pfnBreak)(SYoungWorld&);
        const char* m_szReport;
    } aCases[] = {
        {"a country without names", [](SYoungWorld& _roWorld) { _roWorld.m_fn_vSetCountries(21, {9}); },
         "no first name for country 9: one is drawn among all"},
        {"an area without countries", [](SYoungWorld& _roWorld) { _roWorld.m_fn_vSetCountries(21, {}); },
         "new-rider area 21 lists no country: its riders get none"},
        {"shares beyond the whole",
         [](SYoungWorld& _roWorld) { DBS_CAccessor(_roWorld.m_fn_poDb(), STA_newrider_area_gene_f_rider_type_2).fSet(EROW_Key, 21, 90.0f); },
         "shares that do not fit in 100: they add up to 170"},
        {"a maximum below the minimum",
         [](SYoungWorld& _roWorld) { DBS_CAccessor(_roWorld.m_fn_poDb(), STA_newrider_area_gene_i_young_riders_max).iSet(EROW_Key, 21, 0); },
         "new-rider area 21: a maximum of 0 young riders below the minimum 1"},
        {"empty name tables", [](SYoungWorld& _roWorld) { DBS_CAccessor(_roWorld.m_poLocal.get(), STA_newrider_firstname).DeleteAllRows(); },
         "no first name for the young riders"},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_szCase);
        SYoungWorld oWorld;
        roCase.m_pfnBreak(oWorld);
        LogCapture oLog;
        GM2_CGameProcess_YoungRiders oProcess;
        oProcess.m_fn_vCreateYoungRiders(g_iYear);
        EXPECT_TRUE(oLog.m_fn_bContains(roCase.m_szReport));
        const std::map<int, std::vector<int>> oNew = oWorld.m_fn_oNewRiders();
        ASSERT_EQ(oNew.count(21), 1u);
        EXPECT_FALSE(oNew.at(21).empty());
        for (const int iCyclist : oNew.at(21))
            EXPECT_FALSE(oWorld.m_fn_strGet(DYN_cyclist_gene_sz_shortname, iCyclist).empty());
    }
}

TEST(YoungRiders, WithoutALocalDatabaseTheRidersHaveNoNameAndItIsReported)
{
    SYoungWorld oWorld;
    CLocalDatabaseAnswer oNoLocal(nullptr);
    LogCapture oLog;
    GM2_CGameProcess_YoungRiders oProcess;
    oProcess.m_fn_vCreateYoungRiders(g_iYear);
    EXPECT_TRUE(oLog.m_fn_bContains("no local database: the young riders get no name"));
    EXPECT_EQ(oWorld.m_fn_strGet(DYN_cyclist_gene_sz_lastname, oWorld.m_fn_oNewRiders().at(21).front()), "");
}
