// The riders' outfits composed from their parts in a run folder of the test's own: which parts a
// jersey kind and a cold level take, the leader's jersey falling back from the team's to the
// race's to the classification's picture, a champion's jersey hiding the sponsors, the pipings
// naming the disk-cache entry, the race number centred on its patches; with a renderer the
// texture compressed with its mipmaps and kept in the disk cache for the next race start.
#include "ClientRaceFixture.h"
#include "TgaFile.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "raceclient/world/World.h"
#include "core/basic/Assert.h"
#include "picture/DdsPicture.h"
#include "devices/gl/null/GpuRecorder.h"
#include "render/HardDriveCache.h"
#include "render/RenderTextures.h"
#include "render/Renderer.h"
#include "render/TextPicture.h"
#include "stage/StageServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t s_uiBase = 0xFF808080;
constexpr std::uint32_t s_uiJersey = 0xFFC01010;
constexpr std::uint32_t s_uiSponsor = 0xFFFFFFFF;
constexpr std::uint32_t s_uiSleeves = 0xFF1030C0;
constexpr std::uint32_t s_uiLegs = 0xFF10A010;
constexpr std::uint32_t s_uiPatch = 0xFFF0F0F0;
constexpr std::uint32_t s_uiDigit = 0xFF000000;
constexpr std::uint32_t s_uiLeader = 0xFFF0D000;
constexpr std::uint32_t s_uiRaceLeader = 0xFFE08000;
constexpr std::uint32_t s_uiChampion = 0xFF40E0E0;

class RiderTexturesTest : public ClientRaceTest
{
protected:
    RiderTexturesTest()
    {
        const char* szTemp = std::getenv("TMPDIR");
        m_oRun = std::filesystem::path(szTemp != nullptr ? szTemp : "/tmp") / "rider_textures" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(m_oRun);
        std::filesystem::create_directories(m_oRun);
        m_oWorkingFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_oRun);

        // A team, one of its riders and a race, with their texture codes.
        DBS_CDatabaseData& roDatabase = m_fn_roDatabase();
        DBS_CAccessor oRiders(&roDatabase, DYN_cyclist_IDcyclist);
        m_iCyclist = oRiders.iGet(EROW_Index, 0);
        m_iTeam = DBS_CAccessor(&roDatabase, DYN_cyclist_fkIDteam).iGet(EROW_Key, m_iCyclist);
        m_iRace = DBS_CAccessor(&roDatabase, STA_race_IDrace).iGet(EROW_Index, 0);
        DBS_CAccessor(&roDatabase, DYN_team_gene_sz_texture).szSet(EROW_Key, m_iTeam, "tst");
        DBS_CAccessor(&roDatabase, STA_race_gene_sz_texture_prefix).szSet(EROW_Key, m_iRace, "tour");

        const std::filesystem::path oTeam = "TQ_Textures/cycliste/team/tst";
        IRC2_fnWriteTgaFile(oTeam / "tst_maillot.tga", 395, 245, s_uiJersey);
        IRC2_fnWriteTgaFile(oTeam / "tst_transfert_av.tga", 79, 52, s_uiSponsor);
        IRC2_fnWriteTgaFile(oTeam / "tst_transfert_ar.tga", 69, 46, s_uiSponsor);
        IRC2_fnWriteTgaFile(oTeam / "tst_manchettes.tga", 141, 133, s_uiSleeves);
        IRC2_fnWriteTgaFile(oTeam / "tst_jambieres.tga", 140, 226, s_uiLegs);
        IRC2_fnWriteTgaFile(oTeam / "tst_maillot_toptour.tga", 395, 245, s_uiChampion);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/dossard_d.tga", 42, 36, s_uiPatch);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/dossard_g.tga", 42, 36, s_uiPatch);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/dossard_numbers.tga", 104, 14, s_uiDigit);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/classements/default_maillot_time.tga", 395, 169, s_uiLeader);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/classements/default_maillot_points.tga", 395, 169, s_uiLeader);
        IRC2_fnWriteTgaFile("TQ_Textures/cycliste/race/tour_maillot_points.tga", 395, 169, s_uiRaceLeader);
    }
    ~RiderTexturesTest() override { std::filesystem::current_path(m_oWorkingFolder); }

    // A composition over a grey base; the base is kept to be read.
    void m_fn_vCompose(int _iJerseyKind, int _iColdLevel, int _iRaceID, int _iNumber = 7)
    {
        m_poBase = std::make_unique<Render_CPixelData>(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
        for (int i = 0; i < 512 * 512; ++i)
            std::memcpy(m_poBase->m_fn_pui8GetPixels() + 4 * i, &s_uiBase, 4);
        m_spTexture = m_oWorld3D.m_fn_spGenerateTeamTextures(*m_poBase, m_iCyclist, m_iTeam, _iNumber, _iJerseyKind, _iColdLevel, _iRaceID);
    }
    std::uint32_t m_fn_uiAt(int _iX, int _iY) const
    {
        std::uint32_t uiPixel = 0;
        std::memcpy(&uiPixel, m_poBase->m_fn_pui8GetPixels() + 4 * (_iY * 512 + _iX), 4);
        return uiPixel;
    }

    std::filesystem::path m_oRun;
    std::filesystem::path m_oWorkingFolder;
    int m_iCyclist = 0;
    int m_iTeam = 0;
    int m_iRace = 0;
    IRC2_CWorld m_oWorld3D{1, 1};
    std::unique_ptr<Render_CPixelData> m_poBase;
    Scene_TPointer<Scene_CTexture> m_spTexture;
};

} // namespace

TEST_F(RiderTexturesTest, ATeamJerseyTakesTheTeamsPartsAndTheNumberPatchesOnly)
{
    m_fn_vCompose(0, 0, 0);
    EXPECT_EQ(m_oWorld3D.m_fn_roGetLastCacheName(), "shirt_team_tst_cold0.dds");
    EXPECT_FALSE(m_oWorld3D.m_fn_bLastDependsOnRace());
    EXPECT_EQ(m_fn_uiAt(10, 300), s_uiJersey);
    // The sponsors are part of the team's jersey picture: their own parts are for the leaders.
    EXPECT_EQ(m_fn_uiAt(70, 340), s_uiJersey);
    EXPECT_EQ(m_fn_uiAt(250, 400), s_uiPatch);
    EXPECT_EQ(m_fn_uiAt(400, 50), s_uiBase);
    // The texture holds the composed pixels.
    const auto* poTexture = dynamic_cast<const Render_CPixelTexture*>(m_spTexture.get());
    ASSERT_NE(poTexture, nullptr);
    EXPECT_EQ(poTexture->GetPixels()[300 * 512 + 10], s_uiJersey);
}

TEST_F(RiderTexturesTest, TheColdLevelAddsSleevesThenKneeWarmersThenLegWarmers)
{
    struct SCase
    {
        int m_iCold;
        bool m_bSleeves;
        bool m_bKnees;
        bool m_bLegs;
    };
    for (const SCase& roCase : {SCase{0, false, false, false}, SCase{1, true, false, false}, SCase{2, true, true, false},
                                SCase{3, true, true, true}})
    {
        m_fn_vCompose(0, roCase.m_iCold, 0);
        EXPECT_EQ(m_fn_uiAt(450, 60) == s_uiSleeves, roCase.m_bSleeves) << roCase.m_iCold;
        EXPECT_EQ(m_fn_uiAt(300, 50) == s_uiLegs, roCase.m_bKnees) << roCase.m_iCold;
        EXPECT_EQ(m_fn_uiAt(300, 180) == s_uiLegs, roCase.m_bLegs) << roCase.m_iCold;
        EXPECT_EQ(m_oWorld3D.m_fn_roGetLastCacheName(), "shirt_team_tst_cold" + std::to_string(roCase.m_iCold) + ".dds");
    }
}

TEST_F(RiderTexturesTest, ALeadersJerseyFallsBackFromTheTeamsToTheRacesToTheClassifications)
{
    // The time leader: neither the team's nor the race's picture, so the classification's
    // default, laid over the jersey's upper part.
    m_fn_vCompose(1, 0, m_iRace);
    EXPECT_TRUE(m_oWorld3D.m_fn_bLastDependsOnRace());
    EXPECT_EQ(m_fn_uiAt(10, 300), s_uiLeader);
    EXPECT_EQ(m_fn_uiAt(10, 500), s_uiJersey);
    // The points leader: the race's own picture.
    m_fn_vCompose(2, 0, m_iRace);
    EXPECT_EQ(m_fn_uiAt(10, 300), s_uiRaceLeader);
    // Without a race no leader's jersey is worn.
    m_fn_vCompose(1, 0, 0);
    EXPECT_EQ(m_fn_uiAt(10, 300), s_uiJersey);
    EXPECT_FALSE(m_oWorld3D.m_fn_bLastDependsOnRace());
}

TEST_F(RiderTexturesTest, AChampionsJerseyHidesTheSponsors)
{
    // The season's jersey has the team's own version: it covers the whole jersey, and the
    // sponsor prints the leaders' jerseys take are left off.
    m_fn_vCompose(5, 0, m_iRace);
    EXPECT_EQ(m_fn_uiAt(10, 500), s_uiChampion);
    EXPECT_EQ(m_fn_uiAt(70, 340), s_uiChampion);
    // A leader's jersey keeps them.
    m_fn_vCompose(3, 0, m_iRace);
    EXPECT_EQ(m_fn_uiAt(70, 340), s_uiSponsor);
}

TEST_F(RiderTexturesTest, APipingNamesTheCacheEntryOnlyWhenItsPictureExists)
{
    // The rider's country has no piping picture (the profiles world gives him none): left out.
    m_fn_vCompose(11, 0, 0);
    EXPECT_EQ(m_oWorld3D.m_fn_roGetLastCacheName(), "shirt_team_tst_cold0.dds");
    EXPECT_EQ(m_fn_uiAt(4, 300), s_uiJersey);
    // A former world champion's piping, from the classification's pictures, on both edges.
    IRC2_fnWriteTgaFile("TQ_Textures/cycliste/classements/WorldChampion_lisere_a.tga", 6, 64, s_uiSleeves);
    IRC2_fnWriteTgaFile("TQ_Textures/cycliste/classements/WorldChampion_lisere_b.tga", 6, 64, s_uiLegs);
    m_fn_vCompose(12, 0, 0);
    EXPECT_EQ(m_oWorld3D.m_fn_roGetLastCacheName(), "shirt_team_tst_cold0_lisereWorld.dds");
    EXPECT_EQ(m_fn_uiAt(4, 300), s_uiSleeves);
    EXPECT_EQ(m_fn_uiAt(191, 300), s_uiLegs);
}

TEST_F(RiderTexturesTest, TheRaceNumberIsCentredOnItsPatches)
{
    EXPECT_EQ(IRC2_CWorld::s_fn_iGetRaceNumberWidth(7), 10);
    EXPECT_EQ(IRC2_CWorld::s_fn_iGetRaceNumberWidth(105), 31);
    EXPECT_EQ(IRC2_CWorld::s_fn_iGetRaceNumberWidth(0), 11);
    // Number 7 on the left patch (247, 398, 42 x 36): one digit 10 wide from 247 + 16, 14 high
    // from 398 + 11.
    m_fn_vCompose(0, 0, 0, 7);
    EXPECT_EQ(m_fn_uiAt(262, 415), s_uiPatch);
    EXPECT_EQ(m_fn_uiAt(263, 415), s_uiDigit);
    EXPECT_EQ(m_fn_uiAt(272, 415), s_uiDigit);
    EXPECT_EQ(m_fn_uiAt(273, 415), s_uiPatch);
    EXPECT_EQ(m_fn_uiAt(263, 408), s_uiPatch);
    EXPECT_EQ(m_fn_uiAt(263, 409), s_uiDigit);
    // The part images stay read until the race start is over.
    EXPECT_GT(m_oWorld3D.m_fn_iGetNumCachedImages(), 0);
    m_oWorld3D.m_fn_vClearImageCache();
    EXPECT_EQ(m_oWorld3D.m_fn_iGetNumCachedImages(), 0);
}

namespace {

// The race start with a renderer: a renderer over the recording device and the program's disk
// cache in the test's run folder.
class RiderTexturesCacheTest : public RiderTexturesTest
{
protected:
    RiderTexturesCacheTest()
    {
        auto* poCache = new GFHardDriveCache((m_oRun / "cache").string(), (m_oRun / "config").string(), 64u << 20);
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
        EXPECT_TRUE(poCache->Initialize());
    }
    ~RiderTexturesCacheTest() override
    {
        m_spTexture = nullptr;
        GFHardDriveCache_fnDelete();
    }
    static GFHardDriveCache& s_fn_roCache() { return *GFHardDriveCache_fnGet(); }
    // The top level of a DXT1 texture as pixels, and its PSNR against the composed base.
    double m_fn_dPsnr(const Render_CDataTexture& _roTexture) const
    {
        const std::vector<std::uint32_t> vecDecoded = Render_fnLevelToArgb(*_roTexture.GetData(), 0);
        const std::vector<std::uint32_t> vecComposed = Render_fnLevelToArgb(*m_poBase, 0);
        double dSquares = 0.0;
        for (std::size_t i = 0; i < vecComposed.size(); ++i)
            for (int iShift : {0, 8, 16})
            {
                const double dError = static_cast<double>((vecDecoded[i] >> iShift) & 0xFFu) - static_cast<double>((vecComposed[i] >> iShift) & 0xFFu);
                dSquares += dError * dError;
            }
        const double dMean = dSquares / (3.0 * static_cast<double>(vecComposed.size()));
        return dMean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / dMean);
    }

    Plat_CGpuRecorder m_oDevice{64, 64};
    Render_CRenderer m_oRenderer{m_oDevice};
};

const Render_CDataTexture& fnAsCompressed(const Scene_TPointer<Scene_CTexture>& _rspTexture)
{
    const auto* poTexture = dynamic_cast<const Render_CDataTexture*>(_rspTexture.get());
    EXPECT_NE(poTexture, nullptr);
    static const Render_CDataTexture s_oEmpty(nullptr);
    return poTexture != nullptr && poTexture->GetData() ? *poTexture : s_oEmpty;
}

} // namespace

TEST_F(RiderTexturesCacheTest, ATeamTextureIsDxt1WithItsFullChainAndTheNextStartTakesItFromTheDiskCache)
{
    m_fn_vCompose(0, 1, 0, 7);
    const Render_CDataTexture& roFirst = fnAsCompressed(m_spTexture);
    ASSERT_TRUE(roFirst.GetData());
    EXPECT_TRUE(roFirst.GetData()->m_fn_roGetFormat() == Render_SPixelFormat::m_fn_oDXT1());
    EXPECT_EQ(roFirst.GetData()->m_fn_uiGetNumLevels(), 10u);
    EXPECT_EQ(roFirst.GetData()->m_fn_uiGetWidth(9), 1u);
    EXPECT_GE(m_fn_dPsnr(roFirst), 30.0);
    EXPECT_EQ(m_oWorld3D.m_fn_iGetNumCompositions(), 1);
    EXPECT_EQ(m_oWorld3D.m_fn_roGetLastCacheName(), "shirt_team_tst_cold1.dds");
    EXPECT_TRUE(s_fn_roCache().IsCached(m_oWorld3D.m_fn_roGetLastCacheEntry()));
    const std::vector<std::uint8_t> vecFirst(roFirst.GetData()->m_fn_pui8GetPixels(0),
                                             roFirst.GetData()->m_fn_pui8GetPixels(0) + roFirst.GetData()->m_fn_uiGetTotalSizeInBytes());

    // The next race start, in a world of its own: the same blocks, and nothing composed.
    IRC2_CWorld oNextWorld(1, 1);
    Render_CPixelData oBase(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
    const Scene_TPointer<Scene_CTexture> spNext = oNextWorld.m_fn_spGenerateTeamTextures(oBase, m_iCyclist, m_iTeam, 7, 0, 1, 0);
    const Render_CDataTexture& roNext = fnAsCompressed(spNext);
    ASSERT_TRUE(roNext.GetData());
    EXPECT_EQ(oNextWorld.m_fn_iGetNumCompositions(), 0);
    EXPECT_EQ(roNext.GetData()->m_fn_uiGetNumLevels(), 10u);
    EXPECT_TRUE(std::equal(vecFirst.begin(), vecFirst.end(), roNext.GetData()->m_fn_pui8GetPixels(0)));
    // Another number on the patches is another entry: composed, not taken from the first.
    oNextWorld.m_fn_spGenerateTeamTextures(oBase, m_iCyclist, m_iTeam, 8, 0, 1, 0);
    EXPECT_EQ(oNextWorld.m_fn_iGetNumCompositions(), 1);
    EXPECT_EQ(oNextWorld.m_fn_roGetLastCacheName(), "shirt_team_tst_cold1.dds");
    EXPECT_NE(oNextWorld.m_fn_roGetLastCacheEntry(), m_oWorld3D.m_fn_roGetLastCacheEntry());
}

TEST_F(RiderTexturesCacheTest, ACompositionOfTheRaceIsCompressedButNeverCached)
{
    m_fn_vCompose(2, 0, m_iRace);
    EXPECT_TRUE(m_oWorld3D.m_fn_bLastDependsOnRace());
    const Render_CDataTexture& roTexture = fnAsCompressed(m_spTexture);
    ASSERT_TRUE(roTexture.GetData());
    EXPECT_GE(m_fn_dPsnr(roTexture), 30.0);
    EXPECT_FALSE(s_fn_roCache().IsCached(m_oWorld3D.m_fn_roGetLastCacheEntry()));
    EXPECT_TRUE(s_fn_roCache().GetEntries().empty());
}

TEST_F(RiderTexturesCacheTest, ACacheEntryThatDoesNotLoadIsRemovedAndComposedAgain)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::uint8_t> m_vecBytes;
    };
    // Not a DDS at all; and a DDS of other sides (a 4 x 4 DXT1 of one level).
    std::vector<std::uint8_t> vecSmall;
    {
        Render_PPixelData poSmall = Render_fnCompressDxtChain(Pic_EDxt::DXT1, std::vector<std::uint32_t>(16, s_uiJersey), 4, 4);
        Pic_CDdsImage oImage;
        oImage.m_oHeader.m_uiWidth = 4;
        oImage.m_oHeader.m_uiHeight = 4;
        oImage.m_oHeader.m_uiLevels = 1;
        oImage.m_oHeader.m_eFormat = Pic_EDdsFormat::DXT1;
        oImage.m_avecLevels.emplace_back(poSmall->m_fn_pui8GetPixels(0), poSmall->m_fn_pui8GetPixels(0) + 8);
        vecSmall = Pic_fnEncodeDDSImage(oImage);
    }
    for (const SCase& roCase : {SCase{"garbage", std::vector<std::uint8_t>(300, 0x5A)}, SCase{"other sides", vecSmall}})
    {
        IRC2_CWorld oWorld(1, 1);
        Render_CPixelData oBase(512u, 512u, Render_SPixelFormat::m_fn_oRGBA32());
        oWorld.m_fn_spGenerateTeamTextures(oBase, m_iCyclist, m_iTeam, 3, 0, 0, 0);
        const std::string strEntry = oWorld.m_fn_roGetLastCacheEntry();
        const int iComposed = oWorld.m_fn_iGetNumCompositions();
        ASSERT_TRUE(s_fn_roCache().SaveBuffer(strEntry, roCase.m_vecBytes.data(), static_cast<std::uint32_t>(roCase.m_vecBytes.size())));

        const Scene_TPointer<Scene_CTexture> spTexture = oWorld.m_fn_spGenerateTeamTextures(oBase, m_iCyclist, m_iTeam, 3, 0, 0, 0);
        EXPECT_EQ(oWorld.m_fn_iGetNumCompositions(), iComposed + 1) << roCase.m_szName;
        ASSERT_TRUE(fnAsCompressed(spTexture).GetData()) << roCase.m_szName;
        EXPECT_EQ(fnAsCompressed(spTexture).GetData()->m_fn_uiGetNumLevels(), 10u) << roCase.m_szName;
        // The entry is whole again: the next start takes it.
        std::vector<std::uint8_t> vecStored;
        ASSERT_TRUE(s_fn_roCache().LoadBuffer(strEntry, vecStored));
        EXPECT_NE(vecStored, roCase.m_vecBytes) << roCase.m_szName;
        oWorld.m_fn_spGenerateTeamTextures(oBase, m_iCyclist, m_iTeam, 3, 0, 0, 0);
        EXPECT_EQ(oWorld.m_fn_iGetNumCompositions(), iComposed + 1) << roCase.m_szName;
    }
}

TEST_F(RiderTexturesTest, WithoutARendererTheTextureStaysUncompressedAndIsNeverCached)
{
    auto* poCache = new GFHardDriveCache((m_oRun / "cache").string(), (m_oRun / "config").string(), 64u << 20);
    GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
    ASSERT_TRUE(poCache->Initialize());
    m_fn_vCompose(0, 0, 0);
    m_fn_vCompose(0, 0, 0);
    EXPECT_NE(dynamic_cast<const Render_CPixelTexture*>(m_spTexture.get()), nullptr);
    EXPECT_EQ(m_oWorld3D.m_fn_iGetNumCompositions(), 2);
    EXPECT_TRUE(poCache->GetEntries().empty());
    GFHardDriveCache_fnDelete();
}

TEST_F(RiderTexturesTest, TheClientDressesItsRidersInTheirTeamsShirtOrTheirOwn)
{
    // The run folder gets the files the client reads at its construction, and the base shirt.
    for (const char* szFolder : {"GamePlay", "Blocs", "TQ_Meshes"})
        std::filesystem::copy(m_oWorkingFolder / szFolder, szFolder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    IRC2_fnWriteTgaFile("TQ_Textures/cycliste/cycliste_ref_d.tga", 512, 512, s_uiBase);
    // The team's first rider is a former world champion (the world has others): his shirt has
    // the piping.
    DBS_CAccessor(&m_fn_roDatabase(), DYN_cyclist_gene_i_was_world_champion).iSet(EROW_Key, m_iCyclist, 1);
    m_fn_roMakeServer();
    m_bComposeTextures = true;
    IRC2_CRace_Abstract& roClient = m_fn_roMakeClient();
    ASSERT_GT(roClient.m_fn_iGetNumCyclists(), 0);
    bool bOwn = false;
    bool bShared = false;
    for (int i = 0; i < roClient.m_fn_iGetNumCyclists(); ++i)
    {
        const IRC2_CCyclist& roCyclist = *roClient.m_fn_poGetCyclist(i);
        const Scene_CTexture* poTeamTexture = roCyclist.m_fn_poGetTeam()->m_fn_rspGetTexture().get();
        ASSERT_NE(poTeamTexture, nullptr) << i;
        ASSERT_NE(roCyclist.m_fn_rspGetTexture(), nullptr) << i;
        // A plain jersey is his team's shirt; anything else a composition of his own.
        const bool bPlain = roCyclist.m_fn_iGetJerseyKind() == 0;
        EXPECT_EQ(roCyclist.m_fn_rspGetTexture().get() == poTeamTexture, bPlain) << i;
        (bPlain ? bShared : bOwn) = true;
        if (roCyclist.m_fn_poGetTeam()->m_fn_iGetID() == m_iTeam)
        {
            const auto* poShirt = dynamic_cast<const Render_CPixelTexture*>(roCyclist.m_fn_rspGetTexture().get());
            ASSERT_NE(poShirt, nullptr);
            // The jersey's lower part is the team's whatever he wears over its top.
            EXPECT_EQ(poShirt->GetPixels()[500 * 512 + 10], s_uiJersey) << i;
        }
    }
    EXPECT_TRUE(bOwn);
    EXPECT_TRUE(bShared);
    // The part images went with the race start.
    EXPECT_EQ(roClient.m_fn_roGetWorld().m_fn_iGetNumCachedImages(), 0);
}
