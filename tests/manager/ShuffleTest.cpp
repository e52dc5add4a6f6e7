// The random order of a table (sort direction 42), which the rules use to draw teams and
// riders, repeats under the run's seed, so that a game's tests and a seeded run can be
// replayed draw for draw.
#include "ManagerTestSupport.h"

#include "core/tools/Random.h"
#include "database/Accessor.h"
#include "database/Table.h"
#include "gamedata/Schema.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> fnShuffledRiders(std::uint32_t _uiSeed)
{
    CRandom_fnSetRunSeed(_uiSeed);
    auto poDatabase = fnLoadFixture("game");
    DBS_CAccessor oRiders(poDatabase.get(), DYN_cyclist_IDcyclist);
    oRiders.Sort(DBS_CTable::SORT_RANDOM);
    std::vector<int> aiOrder;
    for (int i = 0; i < oRiders.GetNumRows(); ++i)
        aiOrder.push_back(oRiders.GetRow(i, EROW_SortedIndex, EROW_Key));
    CRandom_fnClearRunSeed();
    return aiOrder;
}

} // namespace

TEST(Shuffle, TheRandomOrderOfATableRepeatsUnderTheRunsSeed)
{
    const std::vector<int> aiFirst = fnShuffledRiders(2007);
    EXPECT_EQ(fnShuffledRiders(2007), aiFirst);
    EXPECT_NE(aiFirst, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(fnShuffledRiders(2008), aiFirst);
}
