// The crops of the hedged fields: the cultures file, the culture map and the planting in rows.
#include "LandscapeTestSupport.h"

#include "framework/grass/GrassScene.h"
#include "devices/gl/null/GpuRecorder.h"
#include "render/GFContext.h"
#include "render/Renderer.h"
#include "platform/FileSystem.h"
#include "world/testkit/ForestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Four kinds, three cultures (one of two kinds), and the hedge with two crop fields.
const char* const s_szCultures = R"(<fieldgrass>
  <header nummap="4" numculture="3" numfieldtype="3"/>
  <maps>
    <map name="wheat" minwidth="0.4" maxwidth="0.6" minheight="0.8" maxheight="1.0" minwind="0.1" maxwind="0.2"/>
    <map name="maize" minwidth="0.8" maxwidth="1.0" minheight="1.8" maxheight="2.2" minwind="0.2" maxwind="0.3"/>
    <map name="wheat" minwidth="0.5" maxwidth="0.5" minheight="0.9" maxheight="0.9" minwind="0.1" maxwind="0.1"/>
    <map name="sunflower" minwidth="1" maxwidth="1" minheight="1.4" maxheight="1.6" minwind="0.1" maxwind="0.2"/>
  </maps>
  <cultures>
    <culture name="cereal" iRowX="0" iRowY="20" nummap="1"><m name="wheat"/></culture>
    <culture name="maize" iRowX="3" iRowY="2" nummap="1"><m name="maize"/></culture>
    <culture name="mixed" iRowX="1" iRowY="1" nummap="2"><m name="sunflower"/><m name="barley"/></culture>
  </cultures>
  <fieldtypes>
    <type name="hedge" r="0" g="64" b="0" numculture="0"/>
    <type name="rotation" r="200" g="180" b="40" numculture="2"><c name="cereal"/><c name="maize"/></type>
    <type name="maize" r="90" g="160" b="30" numculture="1"><c name="maize"/></type>
  </fieldtypes>
</fieldgrass>)";

// Gives each test a landscape of 4 by 4 hedged-field cells and catches what is reported while it
// works. The cultures file and the culture map are not loaded here: a test loads the text first,
// then sets a map or calls fnPlant.
class LandscapeCulturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        WorldTestkit_SLandscapeShape oShape;
        oShape.m_usCells = 4;
        // The bounds start at 1000, not 0, so a lookup or a planting that forgot to subtract the
        // origin would show. Each cell is 100 / 4 = 25 units wide.
        oShape.m_fMinX = 1000.0f;
        oShape.m_fMinY = 1000.0f;
        oShape.m_fMaxX = 1100.0f;
        oShape.m_fMaxY = 1100.0f;
        m_poLandscape = WorldTestkit_fnMakeLandscape(oShape, m_spScene.get());
        // Climates are set on vertices, and 4 cells have 5 vertices a side, hence the inclusive
        // bound.
        for (int iX = 0; iX <= 4; ++iX)
            for (int iY = 0; iY <= 4; ++iY)
                m_poLandscape->SetClimateOverride(iX, iY, CLIMAT_FIELD2);
        // Planting needs both this option and the grass flag. Both are shared by the whole
        // program, so TearDown puts them back to 0.
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 2);
        GFContext::GetInstance().m_ucGrass = 1;
    }
    void TearDown() override
    {
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 0);
        GFContext::GetInstance().m_ucGrass = 0;
    }

    // Plants the whole grid with the map of one colour, again until the field type is not left
    // out (at most ten times).
    const std::vector<GrassLayer>& fnPlant(std::uint32_t _uiColour)
    {
        WorldTestkit_fnSetCultureMap(*m_poLandscape, WorldTestkit_fnMakeCultureMap(2, 2, [=](int, int) { return _uiColour; }));
        // The kit and the models are locals handed to the placement, so it has to be ended before
        // this method returns.
        ForestDesc::KitDesc oKit = WorldTestkit_fnMakeForestKit(1, 1000.0f);
        WorldTestkit_CForestModels oModels(1, 1);
        m_poLandscape->BeginForestPlacement(oKit, oModels);
        std::vector<std::pair<int, int>> vecCells;
        // Cells count from 0 to 3, one fewer than the vertices in SetUp.
        for (int iX = 0; iX < 4; ++iX)
            for (int iY = 0; iY < 4; ++iY)
                vecCells.push_back({iX, iY});
        // Planting stops at the first call that yields blades, so the blades of two successful
        // calls do not add up and a test can check exact counts. A colour that grows nothing goes
        // through all ten tries.
        for (int iTry = 0; iTry < 10 && m_poLandscape->m_vecFieldGrassBlades.empty(); ++iTry)
            m_poLandscape->PlantFieldCultures(vecCells);
        m_poLandscape->EndForestPlacement();
        // This is a reference to the landscape's own list, not a copy, so a later planting can
        // change what the caller sees.
        return m_poLandscape->m_vecFieldGrassBlades;
    }

    // Declared first, so it is already listening when SetUp builds the landscape and is destroyed
    // after it.
    LandscapeReports m_oReports;
    Scene_TPointer<Scene_CNode> m_spScene = WorldTestkit_fnMakeScene();
    std::unique_ptr<CLandscape> m_poLandscape;
};

TEST_F(LandscapeCulturesTest, TheFileIsReadInOrderWithRowsClampedAndNamesResolvedFromTheLastEntryBack)
{
    m_poLandscape->LoadFieldCulturesText(s_szCultures, "cultures.xml");
    ASSERT_EQ(m_poLandscape->GetFieldMaps().size(), 4u);
    ASSERT_EQ(m_poLandscape->GetCultures().size(), 3u);
    ASSERT_EQ(m_poLandscape->GetFieldTypes().size(), 3u);
    const LandscapeCulture& roCereal = m_poLandscape->GetCultures()[0];
    // The file says 0 and 20, and the steps come out as 1 and 10: both ends of the range are
    // clamped.
    EXPECT_EQ(roCereal.m_iRowX, 1);
    EXPECT_EQ(roCereal.m_iRowY, 10);
    // Two maps named "wheat": the later one.
    EXPECT_EQ(roCereal.m_vecMaps, std::vector<int>{2});
    // An unknown name adds nothing and is reported.
    EXPECT_EQ(m_poLandscape->GetCultures()[2].m_vecMaps, std::vector<int>{3});
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Error in cultures.xml : Map barley not found"));
    const LandscapeFieldType& roRotation = m_poLandscape->GetFieldTypes()[1];
    EXPECT_EQ(roRotation.m_vecCultures, (std::vector<int>{0, 1}));
    // Colours keep the 0 to 255 scale of the file, they are not brought down to 0 to 1.
    EXPECT_EQ(roRotation.m_fR, 200.0f);
    EXPECT_EQ(roRotation.m_iLeftOut, 0);
    EXPECT_FLOAT_EQ(m_poLandscape->GetFieldMaps()[1].m_fMaxHeight, 2.2f);
    // The unknown "barley" is the one thing reported; clamped steps and the doubled "wheat" pass
    // silently.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 1u);
}

TEST_F(LandscapeCulturesTest, MissingFilesAndShortSectionsAreReportedAndKeepWhatWasRead)
{
    // The working folder serves as the data folder and holds no such file, so the load fails and
    // leaves the lists empty.
    m_poLandscape->LoadFieldCultures();
    EXPECT_TRUE(m_oReports.m_fn_bRaised("Error cannot load " + m_poLandscape->GetFieldGrassXml(CLIMAT_FIELD2)));
    EXPECT_TRUE(m_poLandscape->GetCultures().empty());
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1010.0f, 1010.0f, 0.0f}), -1);

    struct SCase
    {
        const char* m_szText;
        std::size_t m_uiMaps, m_uiCultures, m_uiTypes;
        const char* m_szReport;
    };
    // In order: a header that promises 3 maps where 2 exist, a culture without maps, a field type
    // naming an unknown culture, and text that breaks off. The first three keep the entries that
    // could be read, even the faulty culture and type themselves.
    const SCase aoCases[] = {
        {"<f><h nummap='3' numculture='0' numfieldtype='0'/><m><a name='a'/><a name='b'/></m></f>", 2, 0, 0, "Error in bad.xml"},
        {"<f><h nummap='1' numculture='1' numfieldtype='0'/><m><a name='a'/></m><c><k name='k' nummap='0'/></c></f>", 1, 1, 0,
         "Error in bad.xml culture k must have map"},
        {"<f><h nummap='1' numculture='1' numfieldtype='1'/><m><a name='a'/></m><c><k name='k' nummap='1'><x name='a'/></k></c>"
         "<t><y name='y' numculture='1'><z name='none'/></y></t></f>",
         1, 1, 1, "Error in bad.xml : Culture none not found"},
        {"<f><h nummap='1'", 0, 0, 0, "Error cannot load bad.xml"},
    };
    for (const SCase& roCase : aoCases)
    {
        // Each case has its own reports, so a message from an earlier case cannot satisfy this
        // one.
        LandscapeReports oReports;
        // The same landscape is loaded again each time. The last case expects 0 entries after one
        // that left 1 of each, so a load also has to clear the old lists when the text cannot be
        // parsed.
        m_poLandscape->LoadFieldCulturesText(roCase.m_szText, "bad.xml");
        EXPECT_EQ(m_poLandscape->GetFieldMaps().size(), roCase.m_uiMaps) << roCase.m_szText;
        EXPECT_EQ(m_poLandscape->GetCultures().size(), roCase.m_uiCultures) << roCase.m_szText;
        EXPECT_EQ(m_poLandscape->GetFieldTypes().size(), roCase.m_uiTypes) << roCase.m_szText;
        EXPECT_TRUE(oReports.m_fn_bRaised(roCase.m_szReport)) << roCase.m_szText;
    }
}

TEST_F(LandscapeCulturesTest, TheCultureMapTilesOverTheTerrainAndGivesTheLastFieldTypeOfItsColour)
{
    m_poLandscape->LoadFieldCulturesText(s_szCultures, "cultures.xml");
    // The field types are loaded but there is no map yet, which also gives -1.
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1010.0f, 1010.0f, 0.0f}), -1);
    // Left half hedge, right half the rotation; the map repeats every 150.
    WorldTestkit_fnSetCultureMap(*m_poLandscape, WorldTestkit_fnMakeCultureMap(4, 4, [](int _iX, int) {
                                     return _iX < 2 ? 0x004000u : 0xC8B428u;
                                 }));
    // Positions count from the lower bound, 1000. Four texels over 150 units are 37.5 each, so x
    // 1010 is 10 in, texel 0, hedge. x 1100 is 100 in, texel 2, rotation, and x 1160 wraps from
    // 160 back to 10.
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1010.0f, 1010.0f, 0.0f}), 0);
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1100.0f, 1010.0f, 0.0f}), 1);
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1160.0f, 1010.0f, 0.0f}), 0);
    // Left of the bounds the map still repeats, never read outside itself.
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({990.0f, 1010.0f, 0.0f}), 1);
    // Far outside it still holds: -1000000 leaves a remainder of -100, which wraps to 50, texel 1,
    // hedge.
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1000.0f - 1.0e6f, 1000.0f + 3.0e5f, 0.0f}), 0);
    // A map of 32-bit texels and odd sides is read the same way.
    auto spWide = std::make_shared<Render_CPixelData>(3u, 5u, Render_SPixelFormat::m_fn_oRGBA32());
    for (std::size_t uiTexel = 0; uiTexel < 15; ++uiTexel)
    {
        std::uint8_t* pui8Texel = spWide->m_fn_pui8GetPixels() + uiTexel * 4;
        // Blue comes first in memory whatever the format's name suggests: the maize type has r 90,
        // g 160 and b 30, and it is found from the bytes 30, 160, 90.
        pui8Texel[0] = 30;
        pui8Texel[1] = 160;
        pui8Texel[2] = 90;
        pui8Texel[3] = 255;
    }
    WorldTestkit_fnSetCultureMap(*m_poLandscape, spWide);
    // The offsets 0, 49.9, 149.99 and 300 test the start of the map, the edge between two texels
    // of 50, the last texel and two full repeats.
    for (const float fX : {1000.0f, 1049.9f, 1149.99f, 1300.0f})
        EXPECT_EQ(m_poLandscape->GetFieldCultureAt({fX, 1100.0f, 0.0f}), 2) << fX;
    // A colour of no field type.
    WorldTestkit_fnSetCultureMap(*m_poLandscape, WorldTestkit_fnMakeCultureMap(1, 1, [](int, int) { return 0x123456u; }));
    EXPECT_EQ(m_poLandscape->GetFieldCultureAt({1010.0f, 1010.0f, 0.0f}), -1);
    // The single report is the unknown "barley" from loading; lookups report nothing, even for a
    // colour without a type.
    EXPECT_EQ(m_oReports.m_fn_uiCount(), 1u);
}

TEST_F(LandscapeCulturesTest, EvenCellRowsGrowTheFirstCultureOddRowsTheSecondInRowsOfTheirSteps)
{
    m_poLandscape->LoadFieldCulturesText(s_szCultures, "cultures.xml");
    // This colour is 200, 180, 40, the "rotation" type, which has two cultures to alternate.
    const std::vector<GrassLayer>& rvecBlades = fnPlant(0xC8B428u);
    ASSERT_FALSE(rvecBlades.empty());
    // Despite the name, these count by kind: slot 0 the cereal's kind 2, slot 1 anything else.
    std::size_t auiPerRow[2] = {0, 0};
    for (const GrassLayer& roBlade : rvecBlades)
    {
        // Turns the position into cell rows: y 1030 gives 30 / 25 = 1.2, so row 1, an odd one,
        // where maize of kind 1 is expected.
        const float fLocalY = (roBlade.m_afPosition[1] - 1000.0f) / 25.0f;
        const int iRow = static_cast<int>(std::floor(fLocalY));
        // The byte is masked because the map index is only part of it.
        const int iMap = roBlade.m_ucMap & GrassLayer::s_ucMapIndex;
        // Blades on a border between rows are left out, since rounding could put them in either.
        // 0.02 of a cell is 0.5 units, one plant step.
        if (std::fabs(fLocalY - std::round(fLocalY)) > 0.02f)
        {
            EXPECT_EQ(iMap, iRow % 2 == 0 ? 2 : 1) << roBlade.m_afPosition[1];
        }
        ++auiPerRow[iMap == 2 ? 0 : 1];
        EXPECT_GE(roBlade.m_aucColor[0], 231);
        EXPECT_LE(roBlade.m_aucColor[0], 255);
    }
    // A cell is planted two plants a unit (50 x 50 spots): the cereal every (1, 10), the maize
    // every (3, 2); two rows of each culture's cells.
    EXPECT_EQ(auiPerRow[0], 8u * 50u * 5u);
    EXPECT_EQ(auiPerRow[1], 8u * 17u * 25u);
    // The cereal's kind is fixed: 0.5 wide, 0.9 high, sway 0.1.
    for (const GrassLayer& roBlade : rvecBlades)
        if ((roBlade.m_ucMap & GrassLayer::s_ucMapIndex) == 2)
        {
            // Sizes and sway are stored as bytes. Exact values can be checked here because this
            // kind has equal minimum and maximum; the maize varies within its ranges.
            EXPECT_EQ(roBlade.m_ucWidth, 12);
            EXPECT_EQ(roBlade.m_ucHeight, 22);
            EXPECT_EQ(roBlade.m_ucWind, 10);
            EXPECT_EQ(roBlade.m_ucNoise, 100);
        }
}

TEST_F(LandscapeCulturesTest, HedgeGroundAnUnknownColourOrNoGrassFlagPlantsNoBlade)
{
    m_poLandscape->LoadFieldCulturesText(s_szCultures, "cultures.xml");
    // Hedge is a known field type but lists no culture, while the next colour matches no type.
    // Both must stay bare.
    EXPECT_TRUE(fnPlant(0x004000u).empty());
    EXPECT_TRUE(fnPlant(0x010203u).empty());
    GFContext::GetInstance().m_ucGrass = 0;
    EXPECT_TRUE(fnPlant(0x5AA01Eu).empty());
    GFContext::GetInstance().m_ucGrass = 1;
    // The same colour as just before, with only the flag changed, so the flag was what stopped the
    // planting.
    EXPECT_FALSE(fnPlant(0x5AA01Eu).empty());
}

TEST_F(LandscapeCulturesTest, SideFilesFollowTheClimateTextureAndReleaseDropsTheImages)
{
    // The names are built with backslashes after the data path. Only the strings are compared, so
    // the files need not exist.
    const std::string strFolder = StageBuilder_GetDataPath() + "TQ_Stages\\textures\\";
    EXPECT_EQ(m_poLandscape->GetFieldGrassXml(CLIMAT_FIELD2), strFolder + "Default_Field2_FieldGrass.xml");
    EXPECT_EQ(m_poLandscape->GetFieldGrassMapName(CLIMAT_FIELD2), strFolder + "Default_Field2_FieldGrass.bmp");
    EXPECT_EQ(m_poLandscape->GetGrassTextureName(CLIMAT_LAND), strFolder + "Default_Land_Grass.dds");
    LandscapeClimate& roClimate = m_poLandscape->GetClimates()[CLIMAT_FIELD2];
    roClimate.m_spFieldMapImage = WorldTestkit_fnMakeCultureMap(1, 1, [](int, int) { return 0u; });
    // Both members share one image, so Release has to clear each of them, not just the first.
    roClimate.m_spGrassImage = roClimate.m_spFieldMapImage;
    roClimate.Release();
    EXPECT_EQ(roClimate.m_spFieldMapImage, nullptr);
    EXPECT_EQ(roClimate.m_spGrassImage, nullptr);
    EXPECT_EQ(roClimate.m_spColourImage, nullptr);
}

// The hedged fields' file as the game ships it: read as cultures and as a grass configuration
// without a report, and every colour of its map is a field type's.
TEST(LandscapeCulturesContentTest, TheFieldGrassFileLoadsInBothReadersAndEveryMapColourIsAFieldTypes)
{
    LandscapeReports oReports;
    const std::string strGame = std::string(VZV_GAME_DIR) + "/";
    StageBuilder_SetDataPath(strGame);
    Scene_TPointer<Scene_CNode> spScene = WorldTestkit_fnMakeScene();
    WorldTestkit_SLandscapeShape oShape;
    oShape.m_usCells = 4;
    std::unique_ptr<CLandscape> poLandscape = WorldTestkit_fnMakeLandscape(oShape, spScene.get());
    // Besides the cultures this also fills the climate's map image, which is read below.
    poLandscape->LoadFieldCultures();
    EXPECT_GE(poLandscape->GetFieldTypes().size(), 4u);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);

    const Render_CPixelData* poMap = poLandscape->GetClimates()[CLIMAT_FIELD2].m_spFieldMapImage.get();
    ASSERT_NE(poMap, nullptr);
    const float fRepeat = Landscape_fnGetMappingSizes().m_fField2;
    std::set<int> setTypes;
    for (std::uint32_t uiY = 0; uiY < poMap->m_fn_uiGetHeight(); ++uiY)
        for (std::uint32_t uiX = 0; uiX < poMap->m_fn_uiGetWidth(); ++uiX)
        {
            // Samples the middle of each texel. With 4 texels over 150 units, texel 1 would give
            // 1.5 / 4 * 150 = 56.25, well inside 37.5 to 75, where rounding cannot tip it into a
            // neighbour.
            const float fX = (static_cast<float>(uiX) + 0.5f) / static_cast<float>(poMap->m_fn_uiGetWidth()) * fRepeat;
            const float fY = (static_cast<float>(uiY) + 0.5f) / static_cast<float>(poMap->m_fn_uiGetHeight()) * fRepeat;
            const int iType = poLandscape->GetFieldCultureAt({fX, fY, 0.0f});
            ASSERT_GE(iType, 0) << uiX << "," << uiY;
            setTypes.insert(iType);
        }
    // Hedge ground and every field type of the file: cereals, maize, sunflowers, roots, fallow.
    std::set<int> setAll;
    for (int iType = 0; iType < static_cast<int>(poLandscape->GetFieldTypes().size()); ++iType)
        setAll.insert(iType);
    EXPECT_EQ(poLandscape->GetFieldTypes().size(), 6u);
    // Equal sets mean that each field type of the file has at least one texel on the map. Unknown
    // colours have already failed the check in the loop.
    EXPECT_EQ(setTypes, setAll);

    // The recorder stands in for a real graphics device, so no window is opened. It is declared
    // before the renderer, and the renderer before the grass, so that each outlives what uses it.
    Plat_CGpuRecorder oDevice(64, 64);
    Render_CRenderer oRenderer(oDevice);
    Scene_TPointer<Scene_CNode> spParent = new Scene_CNode();
    GrassScene oGrass(&oRenderer, spParent.get(), 1);
    std::vector<GrassLayer> vecBlades(3);
    // The path is resolved first because GetFieldGrassXml returns it with backslashes.
    oGrass.LoadConfig(Plat_fnResolvePath(poLandscape->GetFieldGrassXml(CLIMAT_FIELD2)), strGame, vecBlades, 400.0f);
    // The two readers go through the same file on their own, so their numbers of kinds have to
    // agree.
    EXPECT_EQ(oGrass.GetMaps().size(), poLandscape->GetFieldMaps().size());
    EXPECT_NE(oGrass.GetTextureNode(), nullptr);
    EXPECT_EQ(oReports.m_fn_uiCount(), 0u);
}

} // namespace
