// The texts the road paintings read of the game's data: the riders of the host country in the
// race and the host country's tags file.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "raceclient/world/World.h"
#include "raceclient/race/ClientData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RoadTagTextsTest : public ClientRaceTest
{
protected:
    RoadTagTextsTest() : ClientRaceTest(RACE_FULL_FIELD_DB) {}
};

} // namespace

TEST_F(RoadTagTextsTest, TheHostsRidersInTheRaceAndItsTagsFile)
{
    DBS_CDatabaseData& roDatabase = m_fn_roDatabase();
    const int iRace = DBS_CAccessor(&roDatabase, STA_stage_fkIDrace).iGet(EROW_Key, 1);
    ASSERT_NE(iRace, 0);
    const int iHost = 3;
    DBS_CAccessor(&roDatabase, STA_race_fkIDcountry).iSet(EROW_Key, iRace, iHost);
    DBS_CAccessor oName(&roDatabase, DYN_cyclist_gene_sz_lastname);
    DBS_CAccessor oCountry(&roDatabase, DYN_cyclist_fkIDcountry);
    DBS_CAccessor oRace(&roDatabase, DYN_cyclist_fkIDrace);
    ASSERT_GE(oName.GetNumRows(), 3);
    oCountry.iSetAllRows(1);
    // Rows 0 and 1 of the host country in the race, row 2 of the host country elsewhere.
    for (int iRow : {0, 1, 2})
    {
        oCountry.iSet(EROW_Index, iRow, iHost);
        oRace.iSet(EROW_Index, iRow, iRow == 2 ? iRace + 1 : iRace);
        oName.szSet(EROW_Index, iRow, ("Host" + std::to_string(iRow)).c_str());
    }
    IRC2_SRoadTagTexts oTexts = IRC2_CWorld::s_fn_oReadRoadTagTexts(&roDatabase, 1);
    EXPECT_EQ(oTexts.m_iHostCountry, iHost);
    EXPECT_EQ(oTexts.m_vecHostRiders, (std::vector<std::string>{"Host0", "Host1"}));
    EXPECT_EQ(oTexts.m_strTagsFile, IRC2_fnGetStringByKey(&roDatabase, STA_country_gene_sz_tags_file, iHost));

    // No rider of the host country in the race: none, and the paintings fall back on the favourites.
    oCountry.iSetAllRows(1);
    oTexts = IRC2_CWorld::s_fn_oReadRoadTagTexts(&roDatabase, 1);
    EXPECT_TRUE(oTexts.m_vecHostRiders.empty());
    // No database: nothing to paint by name.
    EXPECT_TRUE(IRC2_CWorld::s_fn_oReadRoadTagTexts(nullptr, 1).m_aFavourites[0].empty());
}
