// The riders' outfits composed from their parts in a run folder of the test's own: which parts a
// jersey kind and a cold level take, the leader's jersey falling back from the team's to the
// race's to the classification's picture, a champion's jersey hiding the sponsors, the pipings
// naming the disk-cache entry, and the race number centred on its patches.
#include "ClientRaceFixture.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "race/client/World.h"
#include "render/RenderTextures.h"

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

// An uncompressed 32-bit TGA of one colour, rows from the top.
void fnWritePicture(const std::filesystem::path& _oPath, int _iWidth, int _iHeight, std::uint32_t _uiColour)
{
    std::filesystem::create_directories(_oPath.parent_path());
    std::vector<std::uint8_t> vecBytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int iSide : {_iWidth, _iHeight})
    {
        vecBytes.push_back(static_cast<std::uint8_t>(iSide & 0xFF));
        vecBytes.push_back(static_cast<std::uint8_t>(iSide >> 8));
    }
    vecBytes.push_back(32);
    vecBytes.push_back(0x28);
    for (int i = 0; i < _iWidth * _iHeight; ++i)
        for (int b = 0; b < 4; ++b)
            vecBytes.push_back(static_cast<std::uint8_t>(_uiColour >> (8 * b)));
    std::ofstream(_oPath, std::ios::binary).write(reinterpret_cast<const char*>(vecBytes.data()), static_cast<std::streamsize>(vecBytes.size()));
}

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
        fnWritePicture(oTeam / "tst_maillot.tga", 395, 245, s_uiJersey);
        fnWritePicture(oTeam / "tst_transfert_av.tga", 79, 52, s_uiSponsor);
        fnWritePicture(oTeam / "tst_transfert_ar.tga", 69, 46, s_uiSponsor);
        fnWritePicture(oTeam / "tst_manchettes.tga", 141, 133, s_uiSleeves);
        fnWritePicture(oTeam / "tst_jambieres.tga", 140, 226, s_uiLegs);
        fnWritePicture(oTeam / "tst_maillot_toptour.tga", 395, 245, s_uiChampion);
        fnWritePicture("TQ_Textures/cycliste/dossard_d.tga", 42, 36, s_uiPatch);
        fnWritePicture("TQ_Textures/cycliste/dossard_g.tga", 42, 36, s_uiPatch);
        fnWritePicture("TQ_Textures/cycliste/dossard_numbers.tga", 104, 14, s_uiDigit);
        fnWritePicture("TQ_Textures/cycliste/classements/default_maillot_time.tga", 395, 169, s_uiLeader);
        fnWritePicture("TQ_Textures/cycliste/classements/default_maillot_points.tga", 395, 169, s_uiLeader);
        fnWritePicture("TQ_Textures/cycliste/race/tour_maillot_points.tga", 395, 169, s_uiRaceLeader);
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
    fnWritePicture("TQ_Textures/cycliste/classements/WorldChampion_lisere_a.tga", 6, 64, s_uiSleeves);
    fnWritePicture("TQ_Textures/cycliste/classements/WorldChampion_lisere_b.tga", 6, 64, s_uiLegs);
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
