// The wish tables: every range boundary of every line, the month that follows January's
// draw, fixed months without a draw, the order of a range's rows, and the months an unknown
// specialisation skips.
#include "manager/season/LeaderWishTables.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A written wish with its month.
struct SWritten
{
    int m_iMonth;
    GM2_SWish m_oWish;
};

// Runs a table with a draw for each month (0 when the month is not given), recording the
// months drawn and the wishes written.
struct CRun
{
    // The table is run inside the constructor, so a CRun is complete once it exists. GoogleTest's
    // fatal ASSERT macros cannot be used in a constructor, hence the EXPECT followed by an early
    // return, which leaves both lists empty when the type has no table.
    CRun(int _iType, int _iSpecialisation, int _iCountry, std::vector<std::pair<int, int>> _aoDraws = {})
    {
        const GM2_SWishTable* poTable = GM2_fnGetLeaderWishTable(_iType);
        EXPECT_NE(poTable, nullptr) << "type " << _iType;
        if (poTable == nullptr)
            return;
        // The first callback answers the draws and the second receives the wishes. The draw
        // callback holds a reference to the constructor's parameter, so it may be called during
        // this call but not after the constructor has ended.
        GM2_fnRunLeaderWishTable(
            *poTable, _iSpecialisation, _iCountry,
            [this, &_aoDraws](int _iMonth) {
                // Recorded before the lookup, so a month the test did not script still counts as
                // drawn.
                m_aiDrawnMonths.push_back(_iMonth);
                // The first pair for a month wins; a second pair for the same month would be
                // ignored.
                for (const auto& roDraw : _aoDraws)
                    if (roDraw.first == _iMonth)
                        return roDraw.second;
                return 0;
            },
            [this](int _iMonth, const GM2_SWish& _roWish) { m_aoWritten.push_back({_iMonth, _roWish}); });
    }

    // Keeps the order in which the wishes were written, which the tests compare position by
    // position.
    std::vector<SWritten> m_fn_aoMonth(int _iMonth) const
    {
        std::vector<SWritten> aoMonth;
        for (const SWritten& roWritten : m_aoWritten)
            if (roWritten.m_iMonth == _iMonth)
                aoMonth.push_back(roWritten);
        return aoMonth;
    }
    // Tells a month that drew 0 from a month that asked for no draw; the wishes alone cannot show
    // the difference.
    bool m_fn_bDrew(int _iMonth) const
    {
        for (const int iMonth : m_aiDrawnMonths)
            if (iMonth == _iMonth)
                return true;
        return false;
    }

    std::vector<int> m_aiDrawnMonths;
    std::vector<SWritten> m_aoWritten;
};

// Drops the empty race slots, which hold 0, and keeps the order of the rest: 294 followed by zeros
// becomes {294}.
std::vector<int> fnRaces(const GM2_SWish& _roWish)
{
    std::vector<int> aiRaces;
    for (const int iRace : _roWish.m_aiRaces)
        if (iRace != 0)
            aiRaces.push_back(iRace);
    return aiRaces;
}

// The leader types that must have a table.
constexpr int g_aiTypes[] = {15, 16, 17, 21, 22, 23};
// A country no line names: it reaches the lines for every other country.
constexpr int g_iOtherCountry = 99;

} // namespace

// Walks the tables themselves instead of a copied list: for each range it runs the table at the
// lowest and the highest draw and expects exactly the rows of that range. With ranges ending at 89
// and 100 the draws would be 0, 89, 90 and 100.
TEST(LeaderWishTablesTest, EveryRangeBoundaryWritesItsRowsInOrder)
{
    for (const int iType : g_aiTypes)
    {
        const GM2_SWishTable* poTable = GM2_fnGetLeaderWishTable(iType);
        ASSERT_NE(poTable, nullptr);
        // A specialisation the table knows, for the lines that do not choose by it.
        int iKnownSpecialisation = 0;
        // Stops at the first line whose first specialisation is not 0.
        for (int i = 0; i < poTable->m_iNumLines && iKnownSpecialisation == 0; ++i)
            iKnownSpecialisation = poTable->m_aoLines[i].m_aiSpecialisations[0];

        for (int iLine = 0; iLine < poTable->m_iNumLines; ++iLine)
        {
            const GM2_SWishLine& roLine = poTable->m_aoLines[iLine];
            // The first specialisation and the first country listed stand for the whole line; 0 in
            // the first place means that the line does not choose by that value.
            const int iSpecialisation = roLine.m_aiSpecialisations[0] != 0 ? roLine.m_aiSpecialisations[0] : iKnownSpecialisation;
            const int iCountry = roLine.m_aiCountries[0] != 0 ? roLine.m_aiCountries[0] : g_iOtherCountry;
            // A range stores just its upper end, so its lower end is carried over from the range
            // before.
            int iFrom = 0;
            for (const GM2_SWishRange& roRange : roLine.m_aoRanges)
            {
                // After a range ending at 100 the next start is 101, and the entries left in the
                // array are not part of the line.
                if (iFrom > 100)
                    break;
                for (const int iDraw : {iFrom, roRange.m_iTo})
                {
                    // Only the month under test is scripted and the other months draw 0, so a
                    // February line is reached through a January draw of 0.
                    const CRun oRun(iType, iSpecialisation, iCountry, {{roLine.m_iMonth, iDraw}});
                    const std::vector<SWritten> aoMonth = oRun.m_fn_aoMonth(roLine.m_iMonth);
                    std::vector<GM2_SWish> aoExpected;
                    // Operator 0 marks an unused wish slot of the range.
                    for (const GM2_SWish& roWish : roRange.m_aoWishes)
                        if (roWish.m_iOperator != 0)
                            aoExpected.push_back(roWish);
                    const std::string strWhere = "type " + std::to_string(iType) + ", line " + std::to_string(iLine) +
                                                 " (month " + std::to_string(roLine.m_iMonth) + "), draw " + std::to_string(iDraw);
                    // A line with a fixed month must write its rows without calling the draw
                    // callback at all.
                    EXPECT_EQ(oRun.m_fn_bDrew(roLine.m_iMonth), roLine.m_bDraw) << strWhere;
                    // Fatal, because the loop below indexes both lists by the expected size.
                    ASSERT_EQ(aoMonth.size(), aoExpected.size()) << strWhere;
                    for (std::size_t i = 0; i < aoExpected.size(); ++i)
                    {
                        EXPECT_EQ(aoMonth[i].m_oWish.m_iOperator, aoExpected[i].m_iOperator) << strWhere;
                        EXPECT_EQ(fnRaces(aoMonth[i].m_oWish), fnRaces(aoExpected[i])) << strWhere;
                    }
                }
                iFrom = roRange.m_iTo + 1;
            }
            // A last range ending at 95 would leave 96 here, and a draw from 96 to 100 would match
            // no range.
            EXPECT_EQ(iFrom, 101) << "type " << iType << ", line " << iLine << ": the ranges must end at 100";
        }
    }
}

// Checks both limits of the tables: months from 1 to 10, and a null answer for types that have no
// wishes.
TEST(LeaderWishTablesTest, OnlyTheMonthsUpToOctoberAndTypesWithWishes)
{
    for (const int iType : g_aiTypes)
    {
        const GM2_SWishTable* poTable = GM2_fnGetLeaderWishTable(iType);
        for (int i = 0; i < poTable->m_iNumLines; ++i)
        {
            EXPECT_GE(poTable->m_aoLines[i].m_iMonth, 1);
            EXPECT_LE(poTable->m_aoLines[i].m_iMonth, 10);
        }
    }
    for (const int iType : {0, 14, 18, 19, 20, 25, 26, 28, 33})
        EXPECT_EQ(GM2_fnGetLeaderWishTable(iType), nullptr) << "type " << iType;
}

// January's draw decides whether February is drawn at all. For type 15 a January of 89 leads to a
// February draw and 90 does not; for type 16 the change lies between 94 and 95; type 21 still
// draws February after 100.
TEST(LeaderWishTablesTest, FebruaryFollowsJanuarysDraw)
{
    struct SCase
    {
        int m_iType;
        int m_iSpecialisation;
        int m_iJanuary;
        bool m_bFebruary;
    };
    const SCase aoCases[] = {{15, 2, 89, true}, {15, 2, 90, false}, {16, 5, 94, true}, {16, 5, 95, false},
                             {17, 8, 89, true}, {17, 8, 100, false}, {21, 14, 100, true}};
    for (const SCase& roCase : aoCases)
    {
        const CRun oRun(roCase.m_iType, roCase.m_iSpecialisation, 2, {{1, roCase.m_iJanuary}, {2, 100}});
        EXPECT_EQ(oRun.m_fn_bDrew(2), roCase.m_bFebruary) << "type " << roCase.m_iType << ", January " << roCase.m_iJanuary;
        // Without a draw, February must not be filled by a fixed row either.
        if (!roCase.m_bFebruary)
        {
            EXPECT_TRUE(oRun.m_fn_aoMonth(2).empty()) << "type " << roCase.m_iType;
        }
    }
}

TEST(LeaderWishTablesTest, ACountryTwentyCobbleLeaderHasHisJanuaryWithoutADraw)
{
    // No draw is scripted, yet a draw would still be recorded with the answer 0, so the next check
    // really shows that January asked for none.
    const CRun oRun(22, 53, 20);
    EXPECT_FALSE(oRun.m_fn_bDrew(1));
    const std::vector<SWritten> aoJanuary = oRun.m_fn_aoMonth(1);
    ASSERT_EQ(aoJanuary.size(), 1u);
    EXPECT_EQ(aoJanuary[0].m_oWish.m_iOperator, 3);
    EXPECT_EQ(fnRaces(aoJanuary[0].m_oWish), (std::vector<int>{294}));
}

// The order matters to whoever reads the rows later: the menus' test answers from the first row
// that decides. Here the wish for race 26 must precede the refusal of race 25.
TEST(LeaderWishTablesTest, AJulyWishAmongOthersComesBeforeItsRefusal)
{
    const CRun oRun(23, 21, 7, {{7, 70}});
    const std::vector<SWritten> aoJuly = oRun.m_fn_aoMonth(7);
    ASSERT_EQ(aoJuly.size(), 2u);
    EXPECT_EQ(aoJuly[0].m_oWish.m_iOperator, 4);
    EXPECT_EQ(fnRaces(aoJuly[0].m_oWish), (std::vector<int>{26}));
    EXPECT_EQ(aoJuly[1].m_oWish.m_iOperator, 5);
    EXPECT_EQ(fnRaces(aoJuly[1].m_oWish), (std::vector<int>{25}));
}

TEST(LeaderWishTablesTest, AnUnknownSpecialisationSkipsTheMonthsThatChooseByIt)
{
    struct SCase
    {
        int m_iType;
        int m_iSpecialisation;
        std::set<int> m_oMonths;  // the months written
        std::size_t m_uiReports;  // one per skipped month
    };
    // Type 23 shows the sum: two months written and eight reported make up the ten months. Type 22
    // accepts an unknown specialisation without a report.
    const SCase aoCases[] = {
        {15, 11, {1, 3, 4, 5}, 5},           // January draws 0: February follows it, and draws nothing
        {16, 11, {1, 2, 3, 7}, 5},
        {17, 11, {1, 3, 4, 9, 10}, 3},       // no row May to August
        {21, 11, {1, 2, 3, 8, 10}, 4},
        {23, 11, {1, 10}, 8},
        {22, 99, {1, 2, 3, 4, 5, 6, 7, 8, 10}, 0},
    };
    for (const SCase& roCase : aoCases)
    {
        // A new capture for each case keeps one type's reports out of the next type's count.
        LogCapture oLog;
        const CRun oRun(roCase.m_iType, roCase.m_iSpecialisation, 2);
        // A set, because one month may write several wishes.
        std::set<int> oMonths;
        for (const SWritten& roWritten : oRun.m_aoWritten)
            oMonths.insert(roWritten.m_iMonth);
        EXPECT_EQ(oMonths, roCase.m_oMonths) << "type " << roCase.m_iType;
        EXPECT_EQ(oLog.m_fn_uiCount("mauvaise specialisation"), roCase.m_uiReports) << "type " << roCase.m_iType;
    }
}
