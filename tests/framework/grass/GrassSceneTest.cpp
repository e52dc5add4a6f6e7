// The grass field built from its configuration over the GPU recorder: the settings and maps read
// (and refused), the blades' draws, the grid of regions and the first pool, the camera's view
// and the regions it culls, the pool as the camera moves, and the data of a filled mesh.
#include "framework/grass/GrassScene.h"

#include "GrassTestSupport.h"

#include "devices/gl/null/GpuRecorder.h"
#include "render/Renderer.h"
#include "render/ShaderLibrary.h"
#include "scene/AlphaProperty.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Drives GrassScene over a GPU recorder in place of a window. Each test writes a configuration to
// grass.xml, lets LoadConfig build regions and a pool of meshes from it, and reads the result back
// through the getters; the camera tests call SetCamera and then UpdateFromCamera before they look
// at the meshes. The atlas is written to the working directory first, because the configurations
// name it by a relative path.
class GrassSceneTest : public ::testing::Test
{
protected:
    // The renderer is handed the device here, so m_oDevice has to stay declared before
    // m_oRenderer: members are initialised in the order of their declaration, whatever this list
    // says.
    GrassSceneTest() : m_oDevice(64, 64), m_oRenderer(m_oDevice) {}
    void SetUp() override { ASSERT_TRUE(fnWriteAtlas()); }

    // A new field under the parent, built from the configuration text over the blades.
    std::unique_ptr<GrassScene> m_fn_poBuild(const std::string& _strConfig, std::vector<GrassLayer>& _rvecBlades, float _fRegionSize = 400.0f,
                                             int _iMeshCount = 0)
    {
        // Each build overwrites the same grass.xml, so a test that calls LoadConfig itself after a
        // build reads the text of that last build.
        fnWriteText("grass.xml", _strConfig);
        auto poGrass = std::make_unique<GrassScene>(&m_oRenderer, m_spParent.get(), 1);
        // The null pointers stand where a caller may give the field's corners; without them the
        // bounds come from the blades. A mesh count of 0 leaves the pool's size to be computed.
        // The blades go in by a reference that is not const, because the random settings are
        // written into the caller's own vector.
        poGrass->LoadConfig("grass.xml", "", _rvecBlades, _fRegionSize, nullptr, nullptr, _iMeshCount);
        return poGrass;
    }
    // Counts the meshes that stand for a region at the moment. A free mesh stays in the pool with
    // a region of -1, so the size of the pool says nothing about what is in view.
    static int s_fn_iHeldMeshes(const GrassScene& _roGrass)
    {
        return static_cast<int>(std::count_if(_roGrass.GetMeshes().begin(), _roGrass.GetMeshes().end(),
                                              [](const std::unique_ptr<GrassMesh>& _rpoMesh) { return _rpoMesh->m_iRegion >= 0; }));
    }

    // Declared first, so it is built before the device and the renderer and destroyed after them;
    // what they report at either end still finds the capture in place.
    LogCapture m_oLog;
    Plat_CGpuRecorder m_oDevice;
    Render_CRenderer m_oRenderer;
    // The branch of each field is hung under this node, and some tests count its children to see
    // that a build leaves one branch or none.
    Scene_TPointer<Scene_CNode> m_spParent = new Scene_CNode();
};

} // namespace

// Gives nearly every setting a value of its own, so that a value read into the wrong member shows
// up, then checks the scene branch that was built from them.
TEST_F(GrassSceneTest, SettingsAreReadOverTheDefaults)
{
    // A square of 4 x 4 blades standing 1 unit apart; the first argument is the blades per side,
    // not their total.
    std::vector<GrassLayer> vecBlades = fnField(4, 1.0f);
    // Three map elements stand in the text but nummap is 2, and the second element has another
    // name: it must be read all the same, and the third must not.
    const auto poGrass = m_fn_poBuild(fnConfig("minwidth=\"0.5\" maxwidth=\"0.9\" minheight=\"0.3\" maxheight=\"0.7\" "
                                               "beginalphadistance=\"40\" endalphadistance=\"60\" alphatestvalue=\"84\" alphablend=\"1\" "
                                               "randomheight=\"1\" nummap=\"2\"",
                                               "<map UMin=\"0\" UMax=\"64\" VMin=\"0\" VMax=\"32\" chance=\"30\"/>"
                                               "<a UMin=\"64\" UMax=\"256\" VMin=\"32\" VMax=\"64\" chance=\"70\"/>"
                                               "<map UMin=\"0\" UMax=\"1\" VMin=\"0\" VMax=\"1\" chance=\"5\"/>"),
                                      vecBlades);
    EXPECT_EQ(poGrass->GetTexturePath(), "atlas.tga");
    EXPECT_EQ(poGrass->GetWidthRange()[0], 0.5f);
    EXPECT_EQ(poGrass->GetWidthRange()[1], 0.9f);
    EXPECT_EQ(poGrass->GetHeightRange()[1], 0.7f);
    float fBegin = 0.0f;
    float fRange = 0.0f;
    poGrass->GetFadeDistances(fBegin, fRange);
    EXPECT_EQ(fBegin, 40.0f);
    // The fade is kept as a begin and a length, not as a begin and an end: 60 - 40 = 20.
    EXPECT_EQ(fRange, 20.0f);
    EXPECT_TRUE(poGrass->IsRandom(GrassEngine::eRandomHeight));
    EXPECT_FALSE(poGrass->IsRandom(GrassEngine::eRandomWidth));
    // Only nummap maps are read, in texels of the atlas, whatever their elements' names.
    ASSERT_EQ(poGrass->GetMaps().size(), 2u);
    // 30 + 70. The chance of 5 on the third element would make it 105 if that element were
    // counted.
    EXPECT_EQ(poGrass->GetTotalChance(), 100);
    // The atlas is 256 x 64 texels, so a UMax of 64 becomes 64 / 256 = 0.25 and a VMax of 32
    // becomes 32 / 64 = 0.5.
    EXPECT_EQ(poGrass->GetMaps()[0].m_fUMax, 0.25f);
    EXPECT_EQ(poGrass->GetMaps()[0].m_fVMax, 0.5f);
    EXPECT_EQ(poGrass->GetMaps()[1].m_fUMin, 0.25f);
    EXPECT_EQ(poGrass->GetMaps()[1].m_fUMax, 1.0f);
    EXPECT_EQ(poGrass->GetMaps()[1].m_iChance, 70);
    // The branch: texture node under the parent, the grass root alpha-tested and blended, its
    // meshes drawn with the grass program.
    ASSERT_EQ(m_spParent->GetChildCount(), 1);
    EXPECT_EQ(m_spParent->GetAt(0), poGrass->GetTextureNode());
    const auto* poAlpha = static_cast<Scene_CAlphaProperty*>(poGrass->GetRoot()->GetProperty(Scene_CProperty::eAlpha));
    ASSERT_NE(poAlpha, nullptr);
    EXPECT_TRUE(poAlpha->m_bTesting);
    EXPECT_EQ(poAlpha->m_ucReference, 84);
    EXPECT_TRUE(poAlpha->m_bBlending);
    // Stops the test here if the pool is empty, since the next lines index its first mesh.
    ASSERT_FALSE(poGrass->GetMeshes().empty());
    EXPECT_EQ(poGrass->GetMeshes()[0]->m_spShape->GetShaderName(), Render_CShaderLibrary::s_szFieldGrass);
    EXPECT_EQ(poGrass->GetMeshes()[0]->m_spShape->GetParent(), poGrass->GetRoot());
}

// With no nummap attribute the count reads 0, so the map element in the text is passed over and
// the map that covers the whole atlas stays. The draws then have no chances to go by and fall back
// to map 0.
TEST_F(GrassSceneTest, NumMapZeroKeepsTheWholeAtlasAndRandomMapGivesEveryBladeMapZero)
{
    std::vector<GrassLayer> vecBlades = fnField(6, 1.0f);
    // Every blade starts with a map index and the mirror flag set, so that both must have been
    // cleared for the byte to read 0 at the end.
    for (GrassLayer& roBlade : vecBlades)
        roBlade.m_ucMap = 5 | GrassLayer::s_ucMirror;
    const auto poGrass = m_fn_poBuild(fnConfig("randommap=\"1\"", "<map UMin=\"0\" UMax=\"64\" VMin=\"0\" VMax=\"64\" chance=\"10\"/>"),
                                      vecBlades);
    ASSERT_EQ(poGrass->GetMaps().size(), 1u);
    const GrassMap& roMap = poGrass->GetMaps()[0];
    EXPECT_EQ(roMap.m_fUMin, 0.0f);
    EXPECT_EQ(roMap.m_fUMax, 1.0f);
    EXPECT_EQ(roMap.m_fVMin, 0.0f);
    EXPECT_EQ(roMap.m_fVMax, 1.0f);
    EXPECT_EQ(roMap.m_iChance, 100);
    // The total sums only the maps read from the configuration, so the chance of 100 on the kept
    // map does not enter it.
    EXPECT_EQ(poGrass->GetTotalChance(), 0);
    for (const GrassLayer& roBlade : vecBlades)
        EXPECT_EQ(roBlade.m_ucMap, 0);
}

TEST_F(GrassSceneTest, AFadeEndNotBeyondItsBeginKeepsTheFadeLength)
{
    // A missing end reads 0, which is not beyond 50, so the third case falls under the same rule
    // as the first. In the last case the missing begin reads 0 and the end of 20 lies beyond it,
    // which gives a length of 20 - 0.
    const struct
    {
        const char* m_szSettings;
        float m_fBegin;
        float m_fRange;
    } aoCases[] = {
        {"beginalphadistance=\"50\" endalphadistance=\"40\"", 50.0f, 37.5f},
        {"beginalphadistance=\"50\" endalphadistance=\"50\"", 50.0f, 37.5f},
        {"beginalphadistance=\"50\"", 50.0f, 37.5f},
        {"beginalphadistance=\"50\" endalphadistance=\"80\"", 50.0f, 30.0f},
        {"endalphadistance=\"20\"", 0.0f, 20.0f},
    };
    for (const auto& roCase : aoCases)
    {
        std::vector<GrassLayer> vecBlades = fnField(2, 1.0f);
        const auto poGrass = m_fn_poBuild(fnConfig(roCase.m_szSettings), vecBlades);
        // Starts from a value that no case expects, so an output left unwritten fails the
        // comparison.
        float fBegin = -1.0f;
        float fRange = -1.0f;
        poGrass->GetFadeDistances(fBegin, fRange);
        EXPECT_EQ(fBegin, roCase.m_fBegin) << roCase.m_szSettings;
        EXPECT_EQ(fRange, roCase.m_fRange) << roCase.m_szSettings;
    }
}

// An absent attribute counts as 0 and does not keep the value the field was constructed with:
// mipmapping is on in a fresh GrassScene and off after this build.
TEST_F(GrassSceneTest, MissingAttributesReadZeroAndRandomiseNothing)
{
    std::vector<GrassLayer> vecBlades = fnField(5, 1.0f);
    // One map byte differs from zero, so a build that cleared the maps without being asked to
    // would be noticed.
    vecBlades[3].m_ucMap = 0x80;
    // A copy from before the build is needed for the comparison, because LoadConfig can write into
    // the vector it is given.
    const std::vector<GrassLayer> vecPlanted = vecBlades;
    const auto poGrass = m_fn_poBuild(fnConfig(""), vecBlades);
    EXPECT_EQ(poGrass->GetWidthRange()[0], 0.0f);
    EXPECT_EQ(poGrass->GetWidthRange()[1], 0.0f);
    EXPECT_EQ(poGrass->GetHeightRange()[0], 0.0f);
    EXPECT_EQ(poGrass->GetAlphaTestValue(), 0);
    EXPECT_FALSE(poGrass->IsAlphaBlending());
    EXPECT_FALSE(poGrass->IsMipmapping());
    for (int i = 0; i < GrassEngine::eRandomCount; ++i)
        EXPECT_FALSE(poGrass->IsRandom(static_cast<GrassEngine::ERandom>(i)));
    ASSERT_EQ(vecBlades.size(), vecPlanted.size());
    for (std::size_t i = 0; i < vecBlades.size(); ++i)
    {
        EXPECT_EQ(vecBlades[i].m_ucMap, vecPlanted[i].m_ucMap);
        EXPECT_EQ(vecBlades[i].m_ucWidth, vecPlanted[i].m_ucWidth);
        EXPECT_EQ(vecBlades[i].m_ucHeight, vecPlanted[i].m_ucHeight);
        EXPECT_EQ(vecBlades[i].m_ucWind, vecPlanted[i].m_ucWind);
        EXPECT_EQ(vecBlades[i].m_ucNoise, vecPlanted[i].m_ucNoise);
    }
}

// Builds two fields from equal blades and equal settings and compares the bytes drawn. Both the
// range of each byte and the repetition matter, as the same configuration has to grow the same
// field again.
TEST_F(GrassSceneTest, NoiseBytesStayWithinTheirRangeAndRepeatForOneSeed)
{
    const std::string strConfig = fnConfig("randomnoise=\"1\" randomwind=\"1\" randomheight=\"1\" minheight=\"0.5\" maxheight=\"1.5\"");
    std::vector<GrassLayer> vecFirst = fnField(20, 1.0f);
    // Copied before the first build, so both builds start from the same bytes.
    std::vector<GrassLayer> vecSecond = vecFirst;
    // The noise starts at 100, far above the 20 allowed below, so a blade that was not drawn again
    // cannot pass by chance.
    for (const GrassLayer& roBlade : vecFirst)
        ASSERT_EQ(roBlade.m_ucNoise, 100);
    // The field itself is dropped at the end of the statement; what the test looks at is the bytes
    // left behind in the vector.
    m_fn_poBuild(strConfig, vecFirst);
    m_fn_poBuild(strConfig, vecSecond);
    // -0.2 .. 0.2 of 100: a negative draw holds at 0 and never wraps to a large byte.
    int iZero = 0;
    int iAbove = 0;
    for (std::size_t i = 0; i < vecFirst.size(); ++i)
    {
        EXPECT_LE(vecFirst[i].m_ucNoise, 20);
        iZero += vecFirst[i].m_ucNoise == 0 ? 1 : 0;
        iAbove += vecFirst[i].m_ucNoise > 4 ? 1 : 0;
        // The wind (0.05 .. 0.15 of 100) and the height drawn once each.
        EXPECT_GE(vecFirst[i].m_ucWind, 5);
        EXPECT_LE(vecFirst[i].m_ucWind, 15);
        // A height factor is stored as 25 steps to the unit and cut to a whole number: 0.5 x 25 =
        // 12.5 gives 12, and 1.5 x 25 = 37.5 gives 37.
        EXPECT_GE(vecFirst[i].m_ucHeight, 12);
        EXPECT_LE(vecFirst[i].m_ucHeight, 37);
        EXPECT_EQ(vecFirst[i].m_ucNoise, vecSecond[i].m_ucNoise);
        EXPECT_EQ(vecFirst[i].m_ucWind, vecSecond[i].m_ucWind);
        EXPECT_EQ(vecFirst[i].m_ucHeight, vecSecond[i].m_ucHeight);
    }
    // Both counts must be above zero: some draws were negative and held at 0, and others came out
    // clearly positive, so the bytes are neither all clamped nor all tiny.
    EXPECT_GT(iZero, 0);
    EXPECT_GT(iAbove, 0);
}

// Checks the spread of the draws over 900 blades with wide limits, so the test rests on the
// proportions and not on one exact sequence.
TEST_F(GrassSceneTest, RandomMapsFollowTheirChancesAndMirrorSome)
{
    std::vector<GrassLayer> vecBlades = fnField(30, 1.0f);
    m_fn_poBuild(fnConfig("randommap=\"1\" nummap=\"3\"", "<m UMin=\"0\" UMax=\"64\" VMin=\"0\" VMax=\"64\" chance=\"10\"/>"
                                                        "<m UMin=\"64\" UMax=\"128\" VMin=\"0\" VMax=\"64\" chance=\"0\"/>"
                                                        "<m UMin=\"128\" UMax=\"256\" VMin=\"0\" VMax=\"64\" chance=\"90\"/>"),
                 vecBlades);
    int aiCount[3] = {0, 0, 0};
    int iMirrored = 0;
    for (const GrassLayer& roBlade : vecBlades)
    {
        // The map byte carries the index and the mirror flag together; without the mask a mirrored
        // blade would give an index beyond the three counters.
        const int iMap = roBlade.m_ucMap & GrassLayer::s_ucMapIndex;
        ASSERT_LT(iMap, 3);
        ++aiCount[iMap];
        iMirrored += (roBlade.m_ucMap & GrassLayer::s_ucMirror) != 0 ? 1 : 0;
    }
    // A map without chance is reached only by a draw of 0, which the first map takes.
    EXPECT_EQ(aiCount[1], 0);
    // Chances of 90 to 10 make about 810 blades against 90, a ratio of 9; a factor of 4 leaves
    // room for the scatter of the draws.
    EXPECT_GT(aiCount[2], aiCount[0] * 4);
    // Between 180 and 360 of the 900 blades are mirrored, that is, between a fifth and two fifths.
    EXPECT_GT(iMirrored, 900 / 5);
    EXPECT_LT(iMirrored, 900 * 2 / 5);
}

// The number of columns is the extent divided by the region size, cut to a whole number, plus one:
// 1000 / 400 = 2.5 gives 3, and 100 / 10 = 10 gives 11. The regions then share the extent evenly
// and so come out smaller than the size asked for. An extent of 0 still gives one region.
TEST_F(GrassSceneTest, RegionsCoverTheFieldAndSizeTheFirstPool)
{
    const struct
    {
        int m_iBlades;
        float m_fStep;
        float m_fRegionSize;
        const char* m_szFade;
        int m_iColumns;
        int m_iMeshes;
    } aoCases[] = {
        // 3 x 3 regions of 333 x 333: 16 x 100² / 333² is below 1.
        {11, 100.0f, 400.0f, "beginalphadistance=\"100\"", 3, 1},
        // 11 x 11 regions of 9.1: the fade sees them all, held to 16.
        {11, 10.0f, 10.0f, "beginalphadistance=\"100\"", 11, 16},
        // 3 x 3 regions of 33.3: 16 x 20² / 33.3² = 5.76.
        {11, 10.0f, 50.0f, "beginalphadistance=\"20\"", 3, 5},
        // A region larger than the field: one region, one mesh.
        {5, 1.0f, 400.0f, "beginalphadistance=\"100\"", 1, 1},
        // One blade: no extent, still one region.
        {1, 1.0f, 400.0f, "beginalphadistance=\"100\"", 1, 1},
    };
    for (const auto& roCase : aoCases)
    {
        std::vector<GrassLayer> vecBlades = fnField(roCase.m_iBlades, roCase.m_fStep);
        const auto poGrass = m_fn_poBuild(fnConfig(roCase.m_szFade), vecBlades, roCase.m_fRegionSize);
        EXPECT_EQ(poGrass->GetColumns(), roCase.m_iColumns) << roCase.m_iBlades << " blades " << roCase.m_fStep << " apart";
        EXPECT_EQ(poGrass->GetRows(), roCase.m_iColumns);
        EXPECT_EQ(static_cast<int>(poGrass->GetMeshes().size()), roCase.m_iMeshes) << roCase.m_szFade;
        int iCount = 0;
        // GetRegions hands back the first of iCount regions lying in a row, stored row by column
        // in one array; the count comes through the reference.
        GrassRegion* poRegions = poGrass->GetRegions(iCount);
        ASSERT_EQ(iCount, roCase.m_iColumns * roCase.m_iColumns);
        // Every blade lands in one block of one region, each region dirty after the build.
        std::size_t uiBlades = 0;
        for (int i = 0; i < iCount; ++i)
        {
            EXPECT_TRUE(poRegions[i].m_bDirty);
            for (const std::vector<GrassLayer>& roBlock : poRegions[i].m_vecBlocks)
                uiBlades += roBlock.size();
        }
        // The sum over all blocks catches a blade lost on the edge of the grid as well as one put
        // into two regions.
        EXPECT_EQ(uiBlades, vecBlades.size());
    }
    // A mesh count given replaces the computed one.
    std::vector<GrassLayer> vecBlades = fnField(3, 1.0f);
    // A computed pool would hold a single mesh for so small a field, so 3 can only come from the
    // argument.
    EXPECT_EQ(m_fn_poBuild(fnConfig(""), vecBlades, 400.0f, 3)->GetMeshes().size(), 3u);
}

// The 100 x 100 blades span 9.9 units and fall into one region of 10000 blades. A block takes 8192
// of them, which at four corners each is 32768 vertices and fits the 16-bit indices of the
// triangles; the other 1808 go into a second block.
TEST_F(GrassSceneTest, ARegionSplitsItsBladesIntoBlocksOfAMesh)
{
    std::vector<GrassLayer> vecBlades = fnField(100, 0.1f);
    const auto poGrass = m_fn_poBuild(fnConfig(""), vecBlades);
    int iCount = 0;
    GrassRegion* poRegions = poGrass->GetRegions(iCount);
    ASSERT_EQ(iCount, 1);
    ASSERT_EQ(poRegions[0].m_vecBlocks.size(), 2u);
    EXPECT_EQ(poRegions[0].m_vecBlocks[0].size(), 8192u);
    EXPECT_EQ(poRegions[0].m_vecBlocks[1].size(), 10000u - 8192u);
    // Its box reaches from the ground to the top of the tallest blade.
    EXPECT_FLOAT_EQ(poRegions[0].m_oMin.z, 0.0f);
    // The blades keep the default height byte of 25, which the height unit turns into 1 unit above
    // the ground.
    EXPECT_FLOAT_EQ(poRegions[0].m_oMax.z, 25 * GrassLayer::s_fHeightUnit);
}

// The corners are those of one blade's card, turned about the vertical axis only, so that blades
// stay upright however the camera is pitched. Looking along +x is a yaw of 0 and leaves corner 0
// at (0, 0.5); looking along +y turns it by 90 degrees to (-0.5, 0).
TEST_F(GrassSceneTest, TheBillboardTurnsWithTheCameraYaw)
{
    std::vector<GrassLayer> vecBlades = fnField(4, 1.0f);
    auto poGrass = m_fn_poBuild(fnConfig(""), vecBlades);
    const struct
    {
        Scene_CPoint3 m_oDirection;
        Scene_CPoint3 m_oUp;
        Scene_CPoint3 m_oCorner0;
    } aoCases[] = {
        // Straight down: atan2(0, 0) is a yaw of 0.
        {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 1.0f}},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 1.0f}},
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-0.5f, 0.0f, 1.0f}},
    };
    for (const auto& roCase : aoCases)
    {
        // The temporary pointer is gone at the end of this statement, so the field itself has to
        // keep hold of what UpdateFromCamera needs from the camera on the next line.
        poGrass->SetCamera(fnCamera({1.0f, 1.0f, 5.0f}, roCase.m_oDirection, roCase.m_oUp).get());
        poGrass->UpdateFromCamera();
        const std::array<Scene_CPoint3, 4>& raoCorners = poGrass->GetBillboardCorners();
        EXPECT_NEAR(raoCorners[0].x, roCase.m_oCorner0.x, 1e-6f);
        EXPECT_NEAR(raoCorners[0].y, roCase.m_oCorner0.y, 1e-6f);
        // The turn does not touch the height, so z is compared exactly, while x and y pass through
        // a sine and cosine and need a tolerance.
        EXPECT_EQ(raoCorners[0].z, 1.0f);
        // Corner 1 across from 0, corners 2 and 3 at the foot below 1 and 0.
        EXPECT_NEAR(raoCorners[1].x, -raoCorners[0].x, 1e-6f);
        EXPECT_NEAR(raoCorners[1].y, -raoCorners[0].y, 1e-6f);
        EXPECT_EQ(raoCorners[2].x, raoCorners[1].x);
        EXPECT_EQ(raoCorners[2].z, 0.0f);
        EXPECT_EQ(raoCorners[3].y, raoCorners[0].y);
    }
    // Without a camera nothing changes.
    GrassScene oEmpty;
    oEmpty.UpdateFromCamera();
    // A field that was never given a camera keeps its corners at zero; a corner 0 worked out from
    // a view would stand at a height of 1.
    EXPECT_EQ(oEmpty.GetBillboardCorners()[0].z, 0.0f);
}

// The far side of the view is drawn in to the end of the fade, begin 20 plus length 10, so regions
// whose blades would be wholly faded are culled too. Points 1 unit short of 30 and 1 unit beyond
// it pin the plane down.
TEST_F(GrassSceneTest, TheCullingVolumeEndsWithTheFade)
{
    std::vector<GrassLayer> vecBlades = fnField(4, 1.0f);
    auto poGrass = m_fn_poBuild(fnConfig("beginalphadistance=\"20\" endalphadistance=\"30\""), vecBlades);
    poGrass->SetCamera(fnCamera({0.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}).get());
    poGrass->UpdateFromCamera();
    const auto& raoPlanes = poGrass->GetCullingPlanes();
    // The plane normals point out of the volume: a point is outside as soon as it lies on the
    // positive side of one plane, and inside only if it is on the positive side of none.
    auto fnOutside = [&raoPlanes](const Scene_CPoint3& _roPoint) {
        return std::any_of(raoPlanes.begin(), raoPlanes.end(),
                           [&_roPoint](const GrassEngine::SPlane& _roPlane) { return _roPlane.m_oNormal.Dot(_roPoint) + _roPlane.m_fD > 0.0f; });
    };
    EXPECT_FALSE(fnOutside({10.0f, 0.0f, 2.0f}));
    EXPECT_FALSE(fnOutside({29.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(fnOutside({31.0f, 0.0f, 2.0f}));
    EXPECT_TRUE(fnOutside({-1.0f, 0.0f, 2.0f}));
    // The box holds the eye and the far corners.
    const std::array<float, 4>& rafBox = poGrass->GetCullingBox();
    // The box is kept as least x, least y, greatest x, greatest y. With the eye at the origin
    // looking along +x, the eye gives the least x and the far corners give the rest.
    EXPECT_EQ(rafBox[0], 0.0f);
    EXPECT_FLOAT_EQ(rafBox[2], 30.0f);
    // The half width at the far end is the distance times the tangent of half the horizontal
    // angle: 45 degrees x 4/3 = 60, half of it 30, and 30 x tan 30 is about 17.3.
    EXPECT_FLOAT_EQ(rafBox[3], 30.0f * std::tan(0.7853981f * 1.3333334f / 2.0f));
}

// First brings meshes into use, then moves the camera so far off that its box does not meet the
// grid at all. Each mesh must be given back, and the pool must neither grow nor shrink.
TEST_F(GrassSceneTest, ACullingBoxBesideTheGridHidesEveryMeshAndFillsNone)
{
    std::vector<GrassLayer> vecBlades = fnField(20, 5.0f);
    auto poGrass = m_fn_poBuild(fnConfig("beginalphadistance=\"20\" endalphadistance=\"30\""), vecBlades, 20.0f);
    poGrass->SetCamera(fnCameraAt({-5.0f, 10.0f, 5.0f}, {20.0f, 10.0f, 0.0f}).get());
    poGrass->UpdateFromCamera();
    // Without meshes in use here, the checks below would pass on a pool that had never been
    // filled.
    ASSERT_GT(s_fn_iHeldMeshes(*poGrass), 0);
    EXPECT_FALSE(poGrass->IsAllCulled());
    const std::size_t uiPool = poGrass->GetMeshes().size();
    // Far beside the field, looking away from it.
    poGrass->SetCamera(fnCameraAt({-500.0f, 10.0f, 5.0f}, {-600.0f, 10.0f, 0.0f}).get());
    poGrass->UpdateFromCamera();
    EXPECT_EQ(poGrass->GetMeshes().size(), uiPool);
    for (const std::unique_ptr<GrassMesh>& rpoMesh : poGrass->GetMeshes())
    {
        // A free mesh has neither region nor block, is culled, and has a bound of radius 0, so
        // nothing of its last region is left to draw or to be tested against the view.
        EXPECT_EQ(rpoMesh->m_iRegion, -1);
        EXPECT_EQ(rpoMesh->m_iBlock, -1);
        EXPECT_TRUE(rpoMesh->m_spShape->GetAppCulled());
        EXPECT_EQ(rpoMesh->m_spShape->GetFixedBound().GetRadius(), 0.0f);
    }
}

// The pool grows when a view needs more meshes than it has and never shrinks, so after the flight
// its size is the larger of the most meshes held in one frame and the size it started with.
// Starting with 1 shows the growth; starting with 12 shows that spare meshes stay.
TEST_F(GrassSceneTest, ThePoolHoldsTheMostBlocksSeenAtOnce)
{
    std::vector<GrassLayer> vecBlades = fnField(40, 5.0f);
    for (const int iInitial : {1, 12})
    {
        // LoadConfig may write into the blades, so each round gets its own copy and both start
        // from the same field.
        std::vector<GrassLayer> vecField = vecBlades;
        auto poGrass = m_fn_poBuild(fnConfig("beginalphadistance=\"20\" endalphadistance=\"30\""), vecField, 20.0f, iInitial);
        int iMost = 0;
        // Along the field and back, turning at each end.
        for (int iFrame = 0; iFrame < 120; ++iFrame)
        {
            // x runs from 0 up to 210 at frame 60 and back down to 3.5 at frame 119, over a field
            // 195 units wide, so regions enter and leave the view at both ends.
            const float fX = iFrame < 60 ? static_cast<float>(iFrame) * 3.5f : static_cast<float>(120 - iFrame) * 3.5f;
            const float fLook = iFrame < 60 ? 1.0f : -1.0f;
            poGrass->SetCamera(fnCameraAt({fX, 100.0f, 4.0f}, {fX + fLook * 10.0f, 100.0f + static_cast<float>(iFrame % 7 - 3), 0.0f}).get());
            poGrass->UpdateFromCamera();
            // The most meshes are taken over all frames, as the last frame alone may show fewer
            // than an earlier one.
            iMost = std::max(iMost, s_fn_iHeldMeshes(*poGrass));
        }
        EXPECT_GT(iMost, 1);
        EXPECT_EQ(static_cast<int>(poGrass->GetMeshes().size()), std::max(iMost, iInitial));
    }
}

// Checks the vertex layout that the grass program reads. The four corners of a blade share its
// foot as their position; the corner number, the height and the top weights travel in further
// texture coordinate sets, and the card is spread from them.
TEST_F(GrassSceneTest, AFilledMeshHoldsFourCornersABlade)
{
    std::vector<GrassLayer> vecBlades = fnField(2, 1.0f);
    // Blades 1 and 2 use the same map, one mirrored and one not, so their expected coordinates
    // differ only by the exchange of left and right.
    vecBlades[1].m_ucMap = 1 | GrassLayer::s_ucMirror;
    vecBlades[2].m_ucMap = 1;
    vecBlades[3].m_ucMap = 9; // beyond the maps: drawn with map 0
    auto poGrass = m_fn_poBuild(fnConfig("nummap=\"2\"", "<m UMin=\"0\" UMax=\"64\" VMin=\"0\" VMax=\"64\" chance=\"1\"/>"
                                                         "<m UMin=\"64\" UMax=\"192\" VMin=\"16\" VMax=\"48\" chance=\"1\"/>"),
                                vecBlades);
    EXPECT_TRUE(m_oLog.m_fn_bContains("1 blades name a map beyond the 2 maps"));
    poGrass->SetCamera(fnCameraAt({-5.0f, 0.5f, 2.0f}, {1.0f, 0.5f, 0.0f}).get());
    poGrass->UpdateFromCamera();
    ASSERT_EQ(s_fn_iHeldMeshes(*poGrass), 1);
    const GrassMesh& roMesh = *poGrass->GetMeshes()[0];
    const Scene_CTriShapeData& roData = *roMesh.m_spData;
    EXPECT_FALSE(roMesh.m_spShape->GetAppCulled());
    EXPECT_EQ(roMesh.m_iBladeCount, 4);
    // Four blades make 4 x 4 = 16 vertices and 4 x 2 = 8 triangles in use, while the arrays keep
    // the full capacity of a mesh, so a refill only has to change the active counts.
    EXPECT_EQ(roData.GetActiveVertexCount(), 16);
    EXPECT_EQ(roData.GetActiveTriangleCount(), 8);
    EXPECT_EQ(roData.GetVertexCount(), GrassMesh::s_iVertexCapacity);
    // UA is the coordinate of corners 0 and 3, UB that of corners 1 and 2. Map 1 spans 64 / 256 =
    // 0.25 to 192 / 256 = 0.75: unmirrored blade 2 has 0.75 and 0.25, mirrored blade 1 has them
    // swapped.
    const struct
    {
        float m_fUA;
        float m_fUB;
        float m_fVMin;
        float m_fVMax;
    } aoAtlas[4] = {{0.25f, 0.0f, 0.0f, 1.0f}, {0.25f, 0.75f, 0.25f, 0.75f}, {0.75f, 0.25f, 0.25f, 0.75f}, {0.25f, 0.0f, 0.0f, 1.0f}};
    for (int iBlade = 0; iBlade < 4; ++iBlade)
    {
        const GrassLayer& roBlade = vecBlades[static_cast<std::size_t>(iBlade)];
        const std::size_t b = static_cast<std::size_t>(iBlade) * 4u;
        // Quad k: (b, b+1, b+3) and (b+3, b+1, b+2).
        const auto& raTriangles = roData.GetTriangles();
        // Blade n starts at vertex 4n and at triangle 2n, hence b / 2. For blade 3, b is 12, and
        // triangles 6 and 7 are (12, 13, 15) and (15, 13, 14).
        EXPECT_EQ(raTriangles[b / 2], (std::array<std::uint16_t, 3>{static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(b + 1),
                                                                  static_cast<std::uint16_t>(b + 3)}));
        EXPECT_EQ(raTriangles[b / 2 + 1], (std::array<std::uint16_t, 3>{static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 1),
                                                                      static_cast<std::uint16_t>(b + 2)}));
        const Scene_CColor oBase{40.0f / 255.0f, 200.0f / 255.0f, 20.0f / 255.0f, 0.0f};
        for (std::size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(roData.m_vecPositions[b + k], (Scene_CPoint3{roBlade.m_afPosition[0], roBlade.m_afPosition[1], 0.0f}));
            EXPECT_EQ(roData.m_vecNormals[b + k], (Scene_CPoint3{0.0f, 0.0f, 1.0f}));
            const Scene_CColor& roColor = roData.m_vecColors[b + k];
            EXPECT_EQ(roColor.a, 0.0f);
            // Corners 2 and 3 are the foot and keep the colour of the blade exactly; the two top
            // corners are varied, and the result must still lie within 0 and 1.
            if (k >= 2)
                EXPECT_EQ(roColor, oBase);
            else
                for (const float fChannel : {roColor.r, roColor.g, roColor.b})
                {
                    EXPECT_GE(fChannel, 0.0f);
                    EXPECT_LE(fChannel, 1.0f);
                }
            const float fU = k == 0 || k == 3 ? aoAtlas[iBlade].m_fUA : aoAtlas[iBlade].m_fUB;
            // The top corners take VMin and the foot takes VMax.
            const float fV = k < 2 ? aoAtlas[iBlade].m_fVMin : aoAtlas[iBlade].m_fVMax;
            EXPECT_EQ(roData.m_vecUVSets[0][b + k].u, fU) << "blade " << iBlade << " corner " << k;
            EXPECT_EQ(roData.m_vecUVSets[0][b + k].v, fV) << "blade " << iBlade << " corner " << k;
            // Set 1 carries the corner number, which tells the four otherwise equal positions
            // apart, and the height of the blade: a byte of 25 x 0.04 = 1 unit.
            EXPECT_EQ(roData.m_vecUVSets[1][b + k].u, static_cast<float>(k));
            EXPECT_EQ(roData.m_vecUVSets[1][b + k].v, 25.0f * 0.04f);
            // Set 2 is 1 at the top corners and 0 at the foot, so whatever is scaled by it leaves
            // the foot of the blade in place.
            EXPECT_EQ(roData.m_vecUVSets[2][b + k].u, k < 2 ? 1.0f : 0.0f);
            EXPECT_EQ(roData.m_vecUVSets[2][b + k].v, k < 2 ? 1.0f : 0.0f);
        }
        // The top corners' colours vary from the base.
        EXPECT_NE(roData.m_vecColors[b], oBase);
    }
    // The mesh is bound by its region.
    int iCount = 0;
    const GrassRegion* poRegions = poGrass->GetRegions(iCount);
    // The bound is fixed to that of the region, because the vertices hold only the feet of the
    // blades and a bound worked out from them would miss their height and spread.
    EXPECT_EQ(roMesh.m_spShape->GetFixedBound().GetCenter(), poRegions[0].m_oCenter);
    EXPECT_EQ(roMesh.m_spShape->GetFixedBound().GetRadius(), poRegions[0].m_fRadius);
}

// A second LoadConfig on the same field keeps its meshes. They must forget their old region: the
// old field and the new one each have just region 0, so a mesh that still held that number would
// look filled already and go on showing the 16 former blades.
TEST_F(GrassSceneTest, AFieldBuiltTwiceFillsItsMeshesAgain)
{
    std::vector<GrassLayer> vecBlades = fnField(4, 1.0f);
    auto poGrass = m_fn_poBuild(fnConfig(""), vecBlades);
    poGrass->SetCamera(fnCameraAt({-5.0f, 1.5f, 2.0f}, {1.0f, 1.5f, 0.0f}).get());
    poGrass->UpdateFromCamera();
    ASSERT_EQ(s_fn_iHeldMeshes(*poGrass), 1);
    // The new blades stand 100 units away from the old ones, so the camera of the first half
    // cannot see them and the one below sees nothing else.
    std::vector<GrassLayer> vecMore = fnField(2, 1.0f, 100.0f, 100.0f);
    poGrass->LoadConfig("grass.xml", "", vecMore, 400.0f);
    // The former meshes moved under the new root, free, and another set came.
    EXPECT_EQ(poGrass->GetMeshes().size(), 2u);
    EXPECT_EQ(s_fn_iHeldMeshes(*poGrass), 0);
    EXPECT_EQ(m_spParent->GetChildCount(), 1);
    for (const std::unique_ptr<GrassMesh>& rpoMesh : poGrass->GetMeshes())
    {
        EXPECT_EQ(rpoMesh->m_spShape->GetParent(), poGrass->GetRoot());
        // One controller for each mesh, the former one included: moving a mesh under the new root
        // must not attach a second.
        EXPECT_EQ(rpoMesh->m_spShape->GetControllers().size(), 1u);
    }
    poGrass->SetCamera(fnCameraAt({95.0f, 100.5f, 2.0f}, {101.0f, 100.5f, 0.0f}).get());
    poGrass->UpdateFromCamera();
    EXPECT_EQ(s_fn_iHeldMeshes(*poGrass), 1);
    // The first mesh comes from the first build and held 16 blades; 4 shows that it was filled
    // again from the new field.
    EXPECT_EQ(poGrass->GetMeshes()[0]->m_iBladeCount, 4);
}

// ---- Bad input -------------------------------------------------------------------------------

TEST_F(GrassSceneTest, AConfigurationThatCannotBeReadBuildsNoGrass)
{
    // Each case stops the reading one step later: no file, text that does not parse, no settings
    // element, no texture named, a texture that cannot be loaded. A null text means that no file
    // is written.
    const struct
    {
        const char* m_szText;
        const char* m_szReport;
    } aoCases[] = {
        {nullptr, "Pas de fichier de configuration FieldGrass"},
        {"<grass><settings texture=\"atlas.tga\"", "Pas de fichier de configuration FieldGrass"},
        {"<grass/>", "holds no settings element"},
        {"<grass><settings minwidth=\"1\"/></grass>", "name no texture"},
        {"<grass><settings texture=\"missing.tga\"/></grass>", "missing.tga"},
    };
    for (const auto& roCase : aoCases)
    {
        // Takes away the file of the case before, or of an earlier test; removing a file that is
        // not there is no error.
        std::filesystem::remove("grass.xml");
        if (roCase.m_szText != nullptr)
            fnWriteText("grass.xml", roCase.m_szText);
        std::vector<GrassLayer> vecBlades = fnField(3, 1.0f);
        GrassScene oGrass(&m_oRenderer, m_spParent.get(), 1);
        oGrass.LoadConfig("grass.xml", "", vecBlades, 400.0f);
        EXPECT_TRUE(m_oLog.m_fn_bContains(roCase.m_szReport)) << roCase.m_szReport;
        // Starts at -1, so the 0 below must have been written by GetRegions along with its null
        // result.
        int iCount = -1;
        EXPECT_EQ(oGrass.GetRegions(iCount), nullptr);
        EXPECT_EQ(iCount, 0);
        EXPECT_TRUE(oGrass.GetMeshes().empty());
        EXPECT_EQ(m_spParent->GetChildCount(), 0);
    }
    // An empty path builds nothing and says nothing.
    std::vector<GrassLayer> vecBlades = fnField(3, 1.0f);
    GrassScene oGrass(&m_oRenderer, m_spParent.get(), 1);
    // The log already holds the reports of the cases above, so silence is measured by comparing
    // the count before and after the call.
    const std::size_t uiReports = fnCountOccurrences(m_oLog.m_fn_strText(), "Grass");
    oGrass.LoadConfig("", "", vecBlades, 400.0f);
    EXPECT_TRUE(oGrass.GetMeshes().empty());
    EXPECT_EQ(fnCountOccurrences(m_oLog.m_fn_strText(), "Grass"), uiReports);
}

// The named file is missing, so the default configuration is read in its place, and the missing
// one is still reported.
TEST_F(GrassSceneTest, AMissingConfigurationFallsBackToTheDefaultOne)
{
    // The folders must exist before the file can be written into them.
    std::filesystem::create_directories("GamePlay/StageBuilder/Grass");
    fnWriteText(GrassScene::s_szDefaultConfig, fnConfig("beginalphadistance=\"12\""));
    std::vector<GrassLayer> vecBlades = fnField(3, 1.0f);
    GrassScene oGrass(&m_oRenderer, m_spParent.get(), 1);
    oGrass.LoadConfig("absent.xml", "", vecBlades, 400.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("absent.xml cannot be read"));
    float fBegin = 0.0f;
    float fRange = 0.0f;
    oGrass.GetFadeDistances(fBegin, fRange);
    // Only the default file holds a begin of 12, so the value tells which file was read.
    EXPECT_EQ(fBegin, 12.0f);
    EXPECT_FALSE(oGrass.GetMeshes().empty());
}

// Two kinds of bad value are mixed here: text that is no finite number reads 0, and a number out
// of range is held to the nearest limit. Both are reported, and the field is built regardless.
TEST_F(GrassSceneTest, ValuesThatAreNoNumbersReadZeroAndAreReported)
{
    std::vector<GrassLayer> vecBlades = fnField(3, 1.0f);
    const auto poGrass = m_fn_poBuild(fnConfig("minwidth=\"wide\" maxwidth=\"0.8\" beginalphadistance=\"nan\" randomheight=\"yes\" "
                                               "alphatestvalue=\"300\" nummap=\"2\"",
                                               "<m UMin=\"-8\" UMax=\"512\" VMin=\"0\" VMax=\"64\" chance=\"x\"/>"
                                               "<m UMin=\"0\" UMax=\"64\" VMin=\"0\" VMax=\"80\" chance=\"-5\"/>"),
                                      vecBlades);
    EXPECT_TRUE(m_oLog.m_fn_bContains("minwidth=\"wide\""));
    EXPECT_TRUE(m_oLog.m_fn_bContains("beginalphadistance=\"nan\""));
    EXPECT_TRUE(m_oLog.m_fn_bContains("randomheight=\"yes\""));
    EXPECT_TRUE(m_oLog.m_fn_bContains("alphatestvalue=300"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("UMin=-8"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("VMax=80"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("chance=-5"));
    EXPECT_EQ(poGrass->GetWidthRange()[0], 0.0f);
    EXPECT_EQ(poGrass->GetWidthRange()[1], 0.8f);
    float fBegin = -1.0f;
    float fRange = 0.0f;
    poGrass->GetFadeDistances(fBegin, fRange);
    EXPECT_EQ(fBegin, 0.0f);
    EXPECT_FALSE(poGrass->IsRandom(GrassEngine::eRandomHeight));
    // 300 does not fit the byte of the alpha test and is held at 255; a plain conversion could
    // have wrapped it to 44.
    EXPECT_EQ(poGrass->GetAlphaTestValue(), 255);
    // Maps held inside the atlas, weights never negative.
    ASSERT_EQ(poGrass->GetMaps().size(), 2u);
    // In texels, UMin -8 is held to 0 and UMax 512 to the atlas width of 256, which gives 0 to 1;
    // a VMax of 80 is held to 64 in the same way.
    EXPECT_EQ(poGrass->GetMaps()[0].m_fUMin, 0.0f);
    EXPECT_EQ(poGrass->GetMaps()[0].m_fUMax, 1.0f);
    EXPECT_EQ(poGrass->GetMaps()[1].m_fVMax, 1.0f);
    // The chance "x" reads 0 and -5 is held at 0. A negative weight would otherwise take away from
    // the chances of the other maps.
    EXPECT_EQ(poGrass->GetTotalChance(), 0);
    EXPECT_FALSE(poGrass->GetMeshes().empty());
}

// One such blade would spoil the bounds, and with them the size of the grid and the bound of each
// region. They are dropped before the bounds are taken, and the others are planted as usual.
TEST_F(GrassSceneTest, BladesWhosePositionIsNoNumberAreLeftOut)
{
    std::vector<GrassLayer> vecBlades = fnField(3, 1.0f);
    vecBlades[1].m_afPosition[0] = std::nanf("");
    vecBlades[4].m_afPosition[2] = INFINITY;
    const auto poGrass = m_fn_poBuild(fnConfig("randomheight=\"1\""), vecBlades);
    EXPECT_TRUE(m_oLog.m_fn_bContains("2 blades of 9 have a position that is no number"));
    // The blades at x = 2 are untouched, so the greatest x is still that of the full 3 x 3 field.
    EXPECT_EQ(poGrass->GetBoundsMax().x, 2.0f);
    int iCount = 0;
    GrassRegion* poRegions = poGrass->GetRegions(iCount);
    ASSERT_EQ(iCount, 1);
    ASSERT_EQ(poRegions[0].m_vecBlocks.size(), 1u);
    // 9 blades less the 2 dropped.
    EXPECT_EQ(poRegions[0].m_vecBlocks[0].size(), 7u);
    EXPECT_TRUE(std::isfinite(poRegions[0].m_fRadius));
}

TEST_F(GrassSceneTest, NoBladeAndNoCornersOrNoRegionSizeBuildNoRegions)
{
    std::vector<GrassLayer> vecNone;
    auto poGrass = m_fn_poBuild(fnConfig(""), vecNone);
    int iCount = -1;
    EXPECT_EQ(poGrass->GetRegions(iCount), nullptr);
    EXPECT_EQ(iCount, 0);
    EXPECT_TRUE(poGrass->GetMeshes().empty());
    poGrass->SetCamera(fnCameraAt({0.0f, 0.0f, 5.0f}, {10.0f, 0.0f, 0.0f}).get());
    poGrass->UpdateFromCamera();
    // A field without regions takes an update from the camera and counts as wholly culled.
    EXPECT_TRUE(poGrass->IsAllCulled());

    // No blade within given corners: the regions are cut, all empty.
    const float afMin[3] = {0.0f, 0.0f, 0.0f};
    const float afMax[3] = {100.0f, 100.0f, 10.0f};
    GrassScene oCorners(&m_oRenderer, m_spParent.get(), 1);
    // Corners given by the caller set the extent in place of the blades, so a field can be cut
    // before anything is planted: 100 / 40 = 2.5 gives 3 columns. The configuration is the one the
    // build above left on disk.
    oCorners.LoadConfig("grass.xml", "", vecNone, 40.0f, afMin, afMax);
    EXPECT_EQ(oCorners.GetColumns(), 3);
    EXPECT_NE(oCorners.GetRegions(iCount), nullptr);

    // Zero, negative and no number are refused as sizes. The last one is positive, but a field 20
    // units wide would be cut into 20 million columns, so the limit on the number of regions
    // refuses it.
    for (const float fSize : {0.0f, -5.0f, std::nanf(""), 1e-6f})
    {
        std::vector<GrassLayer> vecBlades = fnField(3, 10.0f);
        auto poBad = m_fn_poBuild(fnConfig(""), vecBlades, fSize);
        EXPECT_EQ(poBad->GetRegions(iCount), nullptr) << fSize;
        EXPECT_TRUE(poBad->GetMeshes().empty());
    }
    EXPECT_TRUE(m_oLog.m_fn_bContains("a region size of 0 cuts no field"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("cuts the field into more than"));
}

// Width and height are stored in steps of 1/25, wind and noise in steps of 1/100, cut and not
// rounded: 0.999 x 25 = 24.975 gives 24. Values are held to 0..255 and no number becomes 0,
// because converting a float outside the range of a byte is undefined in C++.
TEST(GrassLayerTest, FactorsAreStoredAsBytesHeldToTheirRange)
{
    const struct
    {
        float m_fWidth;
        float m_fHeight;
        float m_fWind;
        float m_fNoise;
        std::uint8_t m_aucBytes[4];
    } aoCases[] = {
        {1.0f, 0.5f, 0.1f, 1.0f, {25, 12, 10, 100}},
        {0.999f, 2.0f, 2.55f, 0.019f, {24, 50, 255, 1}},
        {11.0f, -0.2f, 3.0f, std::nanf(""), {255, 0, 255, 0}},
    };
    for (const auto& roCase : aoCases)
    {
        GrassLayer oBlade;
        // The map byte is passed with high and low bits set and has to arrive unchanged; it is not
        // a factor and is not scaled.
        oBlade.Set(1.0f, 2.0f, 3.0f, 10, 20, 30, roCase.m_fWidth, roCase.m_fHeight, 0x83, roCase.m_fWind, roCase.m_fNoise);
        EXPECT_EQ(oBlade.m_ucWidth, roCase.m_aucBytes[0]) << roCase.m_fWidth;
        EXPECT_EQ(oBlade.m_ucHeight, roCase.m_aucBytes[1]) << roCase.m_fHeight;
        EXPECT_EQ(oBlade.m_ucWind, roCase.m_aucBytes[2]) << roCase.m_fWind;
        EXPECT_EQ(oBlade.m_ucNoise, roCase.m_aucBytes[3]) << roCase.m_fNoise;
        EXPECT_EQ(oBlade.m_ucMap, 0x83);
        EXPECT_EQ(oBlade.m_aucColor[2], 30);
        EXPECT_EQ(oBlade.m_afPosition[1], 2.0f);
    }
    // The default bytes stand for a factor of 1 each: 25 / 25 for the sizes, 100 / 100 for noise
    // and wind.
    const GrassLayer oDefault;
    EXPECT_EQ(oDefault.m_aucColor[0], 255);
    EXPECT_EQ(oDefault.m_ucWidth, 25);
    EXPECT_EQ(oDefault.m_ucHeight, 25);
    EXPECT_EQ(oDefault.m_ucNoise, 100);
    EXPECT_EQ(oDefault.m_ucWind, 100);
}

// Uses a field built without renderer, parent or configuration, so the values read are those of
// the constructor, and the getters and setters have to work before any LoadConfig.
TEST(GrassEngineTest, FurtherMembersKeepWhatTheyAreGiven)
{
    GrassScene oGrass;
    int iCount = -1;
    EXPECT_EQ(oGrass.GetRegions(iCount), nullptr);
    EXPECT_EQ(iCount, 0);
    // The setter stores what it is given, even a negative length; the rule that keeps the former
    // length belongs to the reading of the configuration.
    oGrass.SetFadeDistances(10.0f, -3.0f);
    float fBegin = 0.0f;
    float fRange = 0.0f;
    oGrass.GetFadeDistances(fBegin, fRange);
    EXPECT_EQ(fBegin, 10.0f);
    EXPECT_EQ(fRange, -3.0f);
    EXPECT_EQ(oGrass.GetWindDirection(), (Scene_CPoint3{1.0f, 0.3f, 0.0f}));
    oGrass.SetWindDirection(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(oGrass.GetWindDirection(), (Scene_CPoint3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(oGrass.GetCameraPosition(), (Scene_CPoint3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(oGrass.GetMaps().size(), 1u);
    EXPECT_EQ(oGrass.GetNoiseRange()[0], -0.2f);
    EXPECT_EQ(oGrass.GetWindRange()[1], 0.15f);
    EXPECT_TRUE(oGrass.IsMipmapping());
    // Releasing a field that has no regions must leave it as it was.
    oGrass.ReleaseRegions();
    EXPECT_EQ(oGrass.GetRegions(iCount), nullptr);
}
