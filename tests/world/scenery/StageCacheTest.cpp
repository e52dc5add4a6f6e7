// The end of a stage build's cache: pending parts written in order, the audience records next to
// the border part, their 56-byte form, and entries that are missing, short or from a larger
// model set.
#include "SceneryTestSupport.h"

#include "render/HardDriveCache.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "world/scenery/BuiltStage.h"
#include "world/scenery/RoadBorderAudience.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class StageCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The cache is one global object, handed over with the function that deletes it. Each test
        // of the fixture gets a new one and TearDown removes it, so the plain test at the end of
        // the file runs with none.
        GFHardDriveCache_fnSet(new GFHardDriveCache("cache", "config", 1u << 20), &GFHardDriveCache::s_fn_vDelete);
        // A fatal failure in SetUp keeps the test body from running on a cache that did not start.
        ASSERT_TRUE(GFHardDriveCache_fnGet()->Initialize());
    }
    void TearDown() override { GFHardDriveCache_fnDelete(); }

    static GFHardDriveCache& m_fn_roCache() { return *GFHardDriveCache_fnGet(); }

    // Audience data with that many models loaded and records of those model numbers.
    static void m_fn_vFill(RoadBorderAudienceData& _roData, int _iNumModels, const std::vector<std::int8_t>& _vecModels)
    {
        // Empty nodes are enough as models, since only their number matters when loaded model
        // numbers are brought into range.
        for (int i = 0; i < _iNumModels; ++i)
            _roData.GetModels().push_back(new Scene_CNode());
        _roData.Resize(_vecModels.size());
        for (std::size_t i = 0; i < _vecModels.size(); ++i)
        {
            _roData.GetRecords()[i].m_iModel = _vecModels[i];
            // The x position carries the record's own number, so a record can be recognised after
            // it was saved and loaded.
            _roData.GetRecords()[i].m_afPosition = {static_cast<float>(i), 2.0f, 3.0f};
        }
    }

    SceneryReports m_oReports;
};

} // namespace

TEST_F(StageCache, ARecordIsFiftySixLittleEndianBytes)
{
    RoadBorderAudienceRecord oRecord;
    EXPECT_EQ(oRecord.m_iModel, -1);
    oRecord.m_afPosition = {1.5f, -2.0f, 0.0f};
    oRecord.m_iModel = 7;
    std::uint8_t aucBytes[RoadBorderAudienceRecord::s_uiSize];
    // The filler shows that Write sets all 56 bytes: one it skipped, even in the padding, would
    // still be 0xAA and not the expected value.
    std::memset(aucBytes, 0xAA, sizeof(aucBytes));
    oRecord.Write(aucBytes);
    // Twelve floats take 48 bytes and the last row 8. The low byte comes first: 1.0 is 0x3F800000
    // and is stored as 00 00 80 3F.
    const std::uint8_t aucGolden[RoadBorderAudienceRecord::s_uiSize] = {
        0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,          // rotation, first row
        0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0,          // second row
        0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F,          // third row
        0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0, 0, 0, 0, // position
        7, 0xFF, 0xFF, 0x00, 0x01, 0x03, 0x00, 0x00,              // model, settings, padding
    };
    EXPECT_EQ(std::memcmp(aucBytes, aucGolden, sizeof(aucGolden)), 0);

    RoadBorderAudienceRecord oRead;
    // A new record already has the default settings, so they and the model are changed first;
    // otherwise the comparisons would pass even if Read left them alone.
    oRead.m_iModel = 0;
    oRead.m_aucSettings = {};
    oRead.Read(aucGolden);
    EXPECT_EQ(oRead.m_afPosition, oRecord.m_afPosition);
    EXPECT_EQ(oRead.m_afRotation, oRecord.m_afRotation);
    EXPECT_EQ(oRead.m_iModel, 7);
    EXPECT_EQ(oRead.m_aucSettings, oRecord.m_aucSettings);
}

TEST_F(StageCache, LoadedModelNumbersNameAModelLoadedNow)
{
    RoadBorderAudienceData oSaved;
    // The entry is saved with nine models loaded and read below with five, so 7 becomes 7 mod 5 =
    // 2 while 3 stays 3. The -1 is taken as an unsigned number before the remainder.
    m_fn_vFill(oSaved, 9, {7, -1, 3});
    ASSERT_TRUE(oSaved.SaveToCache("key.audience"));

    RoadBorderAudienceData oLoaded;
    // The one record put in beforehand must be replaced by the three that are loaded, not kept in
    // front of them.
    m_fn_vFill(oLoaded, 5, {1});
    ASSERT_TRUE(oLoaded.LoadFromCache("key.audience"));
    ASSERT_EQ(oLoaded.GetRecords().size(), 3u);
    EXPECT_EQ(oLoaded.GetRecords()[0].m_iModel, 2);
    EXPECT_EQ(oLoaded.GetRecords()[1].m_iModel, 0); // (2^32 - 1) mod 5
    EXPECT_EQ(oLoaded.GetRecords()[2].m_iModel, 3);
    EXPECT_EQ(oLoaded.GetRecords()[1].m_afPosition[0], 1.0f);
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);

    // No entry: false, the records kept.
    EXPECT_FALSE(oLoaded.LoadFromCache("other.audience"));
    EXPECT_EQ(oLoaded.GetRecords().size(), 3u);
    EXPECT_FALSE(oLoaded.IsWithoutModels());
    // No model loaded: the numbers stay as read (255 for none) and the data says so.
    RoadBorderAudienceData oNoModels;
    // With no models there is nothing to divide by, so the remainder is not taken. The two records
    // made here give way to the three of the entry.
    m_fn_vFill(oNoModels, 0, {4, 4});
    ASSERT_TRUE(oNoModels.LoadFromCache("key.audience"));
    ASSERT_EQ(oNoModels.GetRecords().size(), 3u);
    EXPECT_EQ(oNoModels.GetRecords()[0].GetModel(), 7);
    EXPECT_EQ(oNoModels.GetRecords()[1].GetModel(), 255);
    EXPECT_TRUE(oNoModels.IsWithoutModels());
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 0u);
}

TEST_F(StageCache, AnEntryOfBrokenRecordsLoadsItsWholeRecordsOnly)
{
    RoadBorderAudienceRecord oRecord;
    oRecord.m_iModel = 1;
    // Two records and ten bytes more make 2 * 56 + 10 = 122 bytes, the number in the expected
    // report.
    std::vector<std::uint8_t> vecBytes(2 * RoadBorderAudienceRecord::s_uiSize + 10, 0x11);
    oRecord.Write(vecBytes.data());
    oRecord.Write(vecBytes.data() + RoadBorderAudienceRecord::s_uiSize);
    ASSERT_TRUE(m_fn_roCache().SaveBuffer("short.audience", vecBytes.data(), static_cast<std::uint32_t>(vecBytes.size())));

    RoadBorderAudienceData oLoaded;
    m_fn_vFill(oLoaded, 3, {});
    ASSERT_TRUE(oLoaded.LoadFromCache("short.audience"));
    // The ten bytes at the end are dropped and reported, but the load still succeeds with the two
    // whole records.
    EXPECT_EQ(oLoaded.GetRecords().size(), 2u);
    EXPECT_EQ(oLoaded.GetRecords()[1].m_iModel, 1);
    EXPECT_TRUE(m_oReports.m_fn_bRaised("audience cache entry of 122 bytes: not whole records"));

    // An empty entry is an empty list.
    ASSERT_TRUE(m_fn_roCache().SaveBuffer("empty.audience", vecBytes.data(), 0));
    // Unlike a missing entry, an empty one loads successfully and clears the two records left from
    // the load before.
    ASSERT_TRUE(oLoaded.LoadFromCache("empty.audience"));
    EXPECT_TRUE(oLoaded.GetRecords().empty());
}

TEST_F(StageCache, PendingPartsAreSavedInOrderAndTheBorderPartBringsTheAudience)
{
    RoadBorderAudienceData oAudience;
    m_fn_vFill(oAudience, 4, {0, 1, 2, 3, 2});
    std::string strAudienceKey;
    {
        // Without the border part: the parts only.
        CStageData oStage;
        World_SBuiltStage oBuilt;
        // The key of the stage made last (a new stage resets the build's key).
        strAudienceKey = RoadBorderAudienceData::GetCacheKey();
        // The key is kept outside this scope because the second stage and the later load both use
        // it.
        EXPECT_EQ(strAudienceKey, StageBuilder_GetCacheKey() + StageBuilder_GetStageCacheName() + ".audience");
        oBuilt.m_poAudienceData = &oAudience;
        oBuilt.fnAddPendingCacheObject("road part", oStage.fnGetRoadNetwork()->GetScenePart(0, false).get());
        World_fnSavePendingCacheObjects(oStage, oBuilt);
        EXPECT_TRUE(oBuilt.m_vecPendingCacheObjects.empty());
        EXPECT_TRUE(m_fn_roCache().IsCached("road part"));
        // The audience data was set, yet it is not written: only the border part brings it along.
        EXPECT_FALSE(m_fn_roCache().IsCached(strAudienceKey));
    }
    {
        CStageData oStage;
        World_SBuiltStage oBuilt;
        oBuilt.m_poAudienceData = &oAudience;
        Scene_TPointer<Scene_CNode> spBorder = oStage.fnGetRoadNetwork()->GetScenePart(6, false);
        // The extra child lets the part be recognised when it is read back at the end.
        spBorder->AttachChild(fnTriangle("bank"));
        oBuilt.fnAddPendingCacheObject("border part", spBorder.get());
        oBuilt.fnAddPendingCacheObject("city part", oStage.fnGetRoadNetwork()->GetScenePart(1, false).get());
        World_fnSavePendingCacheObjects(oStage, oBuilt);
        EXPECT_TRUE(oBuilt.m_vecPendingCacheObjects.empty());
        EXPECT_TRUE(m_fn_roCache().IsCached("border part"));
        EXPECT_TRUE(m_fn_roCache().IsCached("city part"));
        EXPECT_TRUE(m_fn_roCache().IsCached(strAudienceKey));
    }
    // The next build of the stage finds the same records.
    RoadBorderAudienceData oNextBuild;
    // Four models are loaded as at the time of saving, so the model numbers come back unchanged: 2
    // mod 4 is 2.
    m_fn_vFill(oNextBuild, 4, {});
    ASSERT_TRUE(oNextBuild.LoadFromCache(strAudienceKey));
    ASSERT_EQ(oNextBuild.GetRecords().size(), 5u);
    EXPECT_EQ(oNextBuild.GetRecords()[4].m_iModel, 2);
    Scene_TPointer<Scene_CObject> spBorder;
    EXPECT_TRUE(m_fn_roCache().LoadObject("border part", spBorder, nullptr, nullptr, nullptr));
    ASSERT_NE(spBorder, nullptr);
    ASSERT_NE(spBorder->AsNode(), nullptr);
    EXPECT_EQ(spBorder->AsNode()->GetChildCount(), 1);
}

TEST(StageCacheWithoutCache, IsReportedAndWritesNothing)
{
    SceneryReports oReports;
    RoadBorderAudienceData oAudience;
    // The two records show that a failed load leaves the list as it was.
    oAudience.Resize(2);
    EXPECT_FALSE(oAudience.SaveToCache("key"));
    EXPECT_FALSE(oAudience.LoadFromCache("key"));
    EXPECT_EQ(oAudience.GetRecords().size(), 2u);
    CStageData oStage;
    World_SBuiltStage oBuilt;
    oBuilt.fnAddPendingCacheObject("road part", oStage.fnGetRoadNetwork()->GetScenePart(0, false).get());
    World_fnSavePendingCacheObjects(oStage, oBuilt);
    // The pending list is emptied even though nothing could be written, so the built stage does
    // not hold on to the parts.
    EXPECT_TRUE(oBuilt.m_vecPendingCacheObjects.empty());
    EXPECT_TRUE(oReports.m_fn_bRaised("The cache manager is not yet instantiated"));
}
