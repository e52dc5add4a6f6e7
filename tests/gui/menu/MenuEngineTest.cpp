// The menu engine over a recording device: its start (screen factors, header list, camera,
// shared lists), the sprite pool, the kit and single tables, the cursor, the video, the
// viewport reset, the dump and the destruction checks.
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"

#include "gui/draw/FakeDevice.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// A sprite whose creation chain makes a vertex format, and that counts its resets and deaths.
class CountingSprite : public Menu_CSprite
{
public:
    // The counter is only pointed to and is raised in the destructor, so it must outlive the
    // sprite, including sprites the engine deletes in its own destructor.
    CountingSprite(Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind, int* _piDeleted)
        : Menu_CSprite(_poEngine, _eKind), m_piDeleted(_piDeleted)
    {
        // The chain holds exactly one command, so the number of vertex formats created equals the
        // number of creation chains sent.
        m_aoCommands[MENU_SPRITE_CREATION_CHAIN].m_fn_vSet(MultiAPI_ECommand_CreateVertexFormat, &m_oFormat, nullptr);
    }
    ~CountingSprite() override { ++*m_piDeleted; }
    // Counts the call and still runs the base's reset, so a sprite put back in the pool is cleaned
    // as usual.
    void m_fn_vReset() override
    {
        ++m_iResets;
        Menu_CSprite::m_fn_vReset();
    }

    int m_iResets = 0;
    MultiAPI_CVertexFormat m_oFormat;

private:
    int* m_piDeleted;
};

// A kit that names a mesh scene and counts its refreshes.
class SceneKit : public Menu_CKit
{
public:
    using Menu_CKit::Menu_CKit;
    // Only a mesh kit gives its name as a scene file. A material kit answers null, which lets the
    // search test show that it is passed over.
    const char* m_fn_szGetSceneFileName() const override
    {
        return m_fn_eGetKind() == Menu_eKit_Mesh ? m_fn_strGetName().c_str() : nullptr;
    }
    // Only counts and does not call the base, so a refresh can be seen without any kit files on
    // disk.
    void m_fn_vRefresh() override { ++m_iRefreshes; }
    int m_iRefreshes = 0;
};

// Replaces the engine's sprites and kits by the counting classes above, which is why tests may
// cast what the engine returns to them. Starting the engine is left to each test, because some
// check its state before the start or a start that fails. The engine is the last member, so it is
// destroyed while the counter, the device and the log still exist.
class MenuEngineTest : public ::testing::Test
{
protected:
    MenuEngineTest()
    {
        // The factory is set before the engine starts, so that no sprite of another class can be
        // made. It captures the fixture to reach the deletion counter.
        m_oEngine.m_fn_vSetSpriteFactory([this](Menu_CEngine* _poEngine, Menu_ESpriteKind _eKind) {
            return new CountingSprite(_poEngine, _eKind, &m_iDeleted);
        });
        m_oEngine.m_fn_vSetKitFactory([](Menu_CEngine* _poEngine, Menu_EKitKind _eKind, std::int32_t _iId, std::int32_t _iMode,
                                         std::int32_t _bOnDemand) { return new SceneKit(_poEngine, _eKind, _iId, _iMode, _bOnDemand); });
    }

    // Starts the engine with the values most tests share; a test that wants a full table lowers
    // the number of kits or sprites.
    void m_fn_vInit(int _iWidth, int _iHeight, int _iMaxKits = 128, int _iMaxSprites = 65535)
    {
        Menu_CViewport oViewport;
        oViewport.m_iWidth = _iWidth;
        oViewport.m_iHeight = _iHeight;
        m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, _iMaxKits, _iMaxSprites, 32, 1.0f, 3000.0f, 1);
    }
    std::size_t m_fn_uiCount(std::int32_t _iCode) const { return m_oDevice.m_fn_uiCount(_iCode); }

    LogCapture m_oLog;
    FakeDevice m_oDevice;
    int m_iDeleted = 0;
    Menu_CEngine m_oEngine;
};

} // namespace

TEST_F(MenuEngineTest, ScreenFactorsMapTheDesignScreenOntoTheViewport)
{
    struct SCase
    {
        int m_iWidth, m_iHeight;
        float m_fX, m_fY;
    };
    // The factor is the viewport's size over 1024 x 768: 1920 / 1024 = 1.875 and 1080 / 768 =
    // 1.40625, so the axes may differ. These fractions are exact in binary, which allows the
    // comparison without a tolerance.
    for (const SCase& roCase : {SCase{1024, 768, 1.0f, 1.0f}, SCase{800, 600, 0.78125f, 0.78125f}, SCase{1920, 1080, 1.875f, 1.40625f}})
    {
        // Each case needs its own engine, as an engine refuses a second start.
        FakeDevice oDevice;
        Menu_CEngine oEngine;
        Menu_CViewport oViewport;
        oViewport.m_iWidth = roCase.m_iWidth;
        oViewport.m_iHeight = roCase.m_iHeight;
        oEngine.m_fn_vInit(&oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        EXPECT_EQ(oEngine.m_fn_fGetScreenFactorX(), roCase.m_fX) << roCase.m_iWidth;
        EXPECT_EQ(oEngine.m_fn_fGetScreenFactorY(), roCase.m_fY) << roCase.m_iWidth;
        EXPECT_EQ(oEngine.m_fn_iGetViewportWidth(), roCase.m_iWidth);
        EXPECT_EQ(oEngine.m_fn_iGetViewportHeight(), roCase.m_iHeight);
    }
}

TEST_F(MenuEngineTest, InitBuildsTheHeaderListTheCameraAndTheTables)
{
    // The memory block and the defaults are there before the start.
    EXPECT_STREQ(m_oEngine.m_fn_poGetMemoryBlock()->m_fn_szGetName(), "Menu engine Memory Block");
    EXPECT_EQ(m_oEngine.m_fn_iGetDefaultColorShading(), 17);
    EXPECT_EQ(m_oEngine.m_fn_iGetDefaultBlending(), 4);
    EXPECT_EQ(m_oEngine.m_fn_fGetSpeedFactor(), 1.0f);
    m_fn_vInit(800, 600);
    EXPECT_EQ(m_oEngine.m_fn_iGet2DFormat(), 324);
    EXPECT_EQ(m_oEngine.m_fn_iGet2DUTFormat(), 322);
    // The table of single materials is sized from two start values: 128 kits times 32 gives 4096
    // entries.
    EXPECT_EQ(m_oEngine.m_fn_iGetMaxMaterials(), 128 * 32);

    // {47, viewport} → {56, 4} → {62, 64} → {36, view pair} → {37, projection} → {27}.
    const std::int32_t aiCodes[] = {47, 56, 62, 36, 37, 27};
    // The list is walked through its next pointers here and indexed as an array further down, so
    // the commands must be both linked and stored side by side.
    const MultiAPI_CCommand* poCommand = m_oEngine.m_fn_poGetHeaderList();
    for (std::int32_t iCode : aiCodes)
    {
        ASSERT_NE(poCommand, nullptr);
        EXPECT_EQ(poCommand->code, iCode);
        poCommand = poCommand->next;
    }
    EXPECT_EQ(poCommand, nullptr);
    const MultiAPI_CCommand* poHeader = m_oEngine.m_fn_poGetHeaderList();
    // The commands point at the engine's own viewport and matrices, so a change to those is seen
    // the next time the list runs, without building it again.
    EXPECT_EQ(poHeader[0].data, m_oEngine.m_fn_poGetViewport());
    EXPECT_EQ(*static_cast<const std::int32_t*>(poHeader[1].data), 4);
    EXPECT_EQ(*static_cast<const std::int32_t*>(poHeader[2].data), 64);
    EXPECT_EQ(poHeader[3].data, m_oEngine.m_fn_poGetProjection()->m_fn_poGetViewPair());
    EXPECT_EQ(poHeader[4].data, m_oEngine.m_fn_poGetProjection()->m_fn_poGetProjection());
    m_oDevice.m_fn_vExecute(m_oEngine.m_fn_poGetHeaderList());
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{47, 56, 62, 36, 37, 27}));

    // The camera stands where the viewport's width fills the 48° field of view.
    const Draw3D_CCamera& roCamera = *m_oEngine.m_fn_poGetCamera();
    // The camera stands over the middle of the viewport, 800 / 2 and 600 / 2. Half the field of
    // view is 24 degrees, 0.41887903 radians, so its distance is 400 / tan(24°), about 898.4 in
    // front of the plane z = 0.
    EXPECT_EQ(roCamera.m_fn_roPosition().x, 400.0f);
    EXPECT_EQ(roCamera.m_fn_roPosition().y, 300.0f);
    EXPECT_FLOAT_EQ(roCamera.m_fn_roPosition().z, -400.0f / std::tan(0.41887903f));
    const Draw3D_CViewPair& roView = *m_oEngine.m_fn_poGetProjection()->m_fn_poGetViewPair();
    EXPECT_FLOAT_EQ(roView.m_oCameraToWorld.m[2][2], 1.0f); // looking along +z
    EXPECT_FLOAT_EQ(roView.m_oCameraToWorld.m[3][2], roCamera.m_fn_roPosition().z);
    // The inverse matrix moves by the opposite distance; it is compared with a tolerance because
    // inverting rounds.
    EXPECT_NEAR(roView.m_oWorldToCamera.m[3][2], -roCamera.m_fn_roPosition().z, 1e-3);
    const Basic_CMatrix& roProjection = *m_oEngine.m_fn_poGetProjection()->m_fn_poGetProjection();
    EXPECT_FLOAT_EQ(roProjection.m[0][0], 1.0f / std::tan(0.41887903f));
    // The vertical scale is the horizontal one times width over height, here 4 / 3, so that a unit
    // has the same length on both axes.
    EXPECT_FLOAT_EQ(roProjection.m[1][1], roProjection.m[0][0] * 800.0f / 600.0f);
    // Depth runs from 0 at the near plane 1 to 1 at the far plane 3000. At z = 1 the two terms,
    // 3000 / 2999 and -3000 / 2999, cancel out.
    EXPECT_FLOAT_EQ(roProjection.m[2][2], 3000.0f / 2999.0f);
    EXPECT_FLOAT_EQ(roProjection.m[3][2], -3000.0f / 2999.0f);
    // With 1 here and 0 in the corner, the divisor of a projected point is its depth in front of
    // the camera.
    EXPECT_EQ(roProjection.m[2][3], 1.0f);
    EXPECT_EQ(roProjection.m[3][3], 0.0f);

    // The shared lists start at 32 and 4 quads: 48 and 16.
    EXPECT_EQ(m_oEngine.m_fn_poGet2DBuffer()->m_iCapacity, 48);
    EXPECT_EQ(m_oEngine.m_fn_poGet2DBuffer()->m_oList.m_iStride, 28);
    EXPECT_EQ(m_oEngine.m_fn_poGet2DUTBuffer()->m_iCapacity, 16);
    EXPECT_EQ(m_oEngine.m_fn_poGet2DUTBuffer()->m_oList.m_iStride, 24);

    // A second start is refused and changes nothing.
    m_fn_vInit(1024, 768);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : already initialized !"));
    EXPECT_EQ(m_oEngine.m_fn_iGetViewportWidth(), 800);
}

// Checks the camera and the projection together by carrying points of the plane z = 0 through
// both, which is what lets 3D content line up with 2D positions.
TEST_F(MenuEngineTest, TheCameraMapsThePlaneOfTheMenusOneUnitToOnePixel)
{
    m_fn_vInit(1024, 768);
    Draw3D_CProjection& roProjection = *m_oEngine.m_fn_poGetProjection();
    // A point through view and projection, to viewport pixels (y up from the bottom).
    const auto fn_oToPixels = [&roProjection](float _fX, float _fY, float _fZ) {
        const Basic_CVector oWorld(_fX, _fY, _fZ);
        Basic_CVector oView;
        oView.m_fn_vMultiplyVertex(&roProjection.m_fn_poGetViewPair()->m_oWorldToCamera, &oWorld);
        const Basic_CMatrix& roP = *roProjection.m_fn_poGetProjection();
        // Vectors are rows multiplied from the left, so each result takes one column of the
        // matrix. This is the fourth, by which the other two are divided.
        const float fW = oView.x * roP.m[0][3] + oView.y * roP.m[1][3] + oView.z * roP.m[2][3] + roP.m[3][3];
        const float fX = (oView.x * roP.m[0][0] + oView.y * roP.m[1][0] + oView.z * roP.m[2][0] + roP.m[3][0]) / fW;
        const float fY = (oView.x * roP.m[0][1] + oView.y * roP.m[1][1] + oView.z * roP.m[2][1] + roP.m[3][1]) / fW;
        // The projected range from -1 to 1 becomes 0 to 1024 and 0 to 768, by half the viewport's
        // size.
        return std::pair<float, float>{(fX + 1.0f) * 512.0f, (fY + 1.0f) * 384.0f};
    };
    struct SCase
    {
        float m_fX, m_fY;
        float m_fPixelX, m_fPixelY;
    };
    const SCase aoCases[] = {
        {512.0f, 384.0f, 512.0f, 384.0f}, // the centre
        {1024.0f, 384.0f, 1024.0f, 384.0f}, // the right edge
        {513.0f, 384.0f, 513.0f, 384.0f}, // one unit, one pixel
        {0.0f, 768.0f, 0.0f, 768.0f},     // the top left corner
        {100.0f, 50.0f, 100.0f, 50.0f},
    };
    for (const SCase& roCase : aoCases)
    {
        // For x = 1024 the point lies 512 right of the camera and about 1150 away; 512 * 2.246 /
        // 1150 is about 1, the right edge.
        const auto [fPixelX, fPixelY] = fn_oToPixels(roCase.m_fX, roCase.m_fY, 0.0f);
        EXPECT_NEAR(fPixelX, roCase.m_fPixelX, 1e-2f) << roCase.m_fX << " " << roCase.m_fY;
        EXPECT_NEAR(fPixelY, roCase.m_fPixelY, 1e-2f) << roCase.m_fX << " " << roCase.m_fY;
    }
}

// Each of the three calls has one bad argument: no viewport, no room for kits, a negative number
// of sprites. The engine must stay unstarted after them, and its other calls must then answer null
// or zero.
TEST_F(MenuEngineTest, BadStartArgumentsAreReported)
{
    m_oEngine.m_fn_vInit(&m_oDevice, nullptr, 128, 65535, 32, 1.0f, 3000.0f, 1);
    Menu_CViewport oViewport;
    m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, 0, 65535, 32, 1.0f, 3000.0f, 1);
    m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, 128, -1, 32, 1.0f, 3000.0f, 1);
    EXPECT_EQ(m_oLog.m_fn_uiCount("MenuEngine : Bad parameters !"), 3u);
    EXPECT_FALSE(m_oEngine.m_fn_bIsInitialised());
    EXPECT_EQ(m_oEngine.m_fn_poNewSprite2D(), nullptr);
    EXPECT_EQ(m_oEngine.m_fn_poLoadMaterialKit("a.msh", 1, 0), nullptr);
    EXPECT_EQ(m_oEngine.m_fn_iGetViewportWidth(), 0);
}

TEST_F(MenuEngineTest, SharedListsGrowBySixteenQuadsWithTheirIndices)
{
    m_fn_vInit(1024, 768);
    Menu_C2DBuffer& roBuffer = *m_oEngine.m_fn_poGet2DUTBuffer();
    // 33 quads do not fit in the 16 the list starts with, so it grows to the next multiple of
    // sixteen, 48.
    m_oEngine.m_fn_vGrow2DUTBuffer(33);
    EXPECT_EQ(roBuffer.m_iCapacity, 48);
    // The vertices are kept as bytes: 48 quads of 4 vertices of 24 bytes each.
    EXPECT_EQ(roBuffer.m_vecVertices.size(), 48u * 4u * 24u);
    EXPECT_EQ(roBuffer.m_oList.m_iIndexCapacity, 48 * 6);
    for (int k = 0; k < 48; ++k)
    {
        const std::uint16_t* pui16Quad = roBuffer.m_oList.m_pui16Indices + 6 * k;
        // Each quad is two triangles that share the edge between its second and third vertex; quad
        // 1 has the indices 4, 5, 6 and 5, 7, 6.
        const std::vector<std::uint16_t> vecExpected = {static_cast<std::uint16_t>(4 * k), static_cast<std::uint16_t>(4 * k + 1),
                                                        static_cast<std::uint16_t>(4 * k + 2), static_cast<std::uint16_t>(4 * k + 1),
                                                        static_cast<std::uint16_t>(4 * k + 3), static_cast<std::uint16_t>(4 * k + 2)};
        ASSERT_EQ(std::vector<std::uint16_t>(pui16Quad, pui16Quad + 6), vecExpected) << k;
    }
    // A request that already fits changes nothing, and a smaller one never shrinks the list.
    m_oEngine.m_fn_vGrow2DUTBuffer(48);
    m_oEngine.m_fn_vGrow2DUTBuffer(2);
    EXPECT_EQ(roBuffer.m_iCapacity, 48);
    m_oEngine.m_fn_vGrow2DUTBuffer(49);
    EXPECT_EQ(roBuffer.m_iCapacity, 64);
    // Past what 16-bit indices reach: reported and held at 16384 quads.
    m_oEngine.m_fn_vGrow2DBuffer(20000);
    EXPECT_TRUE(m_oLog.m_fn_bContains("beyond 16384 quads"));
    // 16384 quads have 65536 vertices, all that a 16-bit index can tell apart. The last index
    // stored is 4 * 16383 + 2 = 65534, as a quad's list ends with its third vertex.
    EXPECT_EQ(m_oEngine.m_fn_poGet2DBuffer()->m_iCapacity, 16384);
    EXPECT_EQ(m_oEngine.m_fn_poGet2DBuffer()->m_vecIndices.back(), 65534);
}

// Follows ids, resets, deletions and creation chains through one run, so the totals at the end
// depend on each sprite made and released before; a call added in between changes them.
TEST_F(MenuEngineTest, TwoDSpritesArePooledOtherKindsDeleted)
{
    m_fn_vInit(1024, 768);
    Menu_CSprite* poA = m_oEngine.m_fn_poNewSprite2D();
    Menu_CSprite* poB = m_oEngine.m_fn_poNewSprite2D();
    Menu_CSprite* poC = m_oEngine.m_fn_poNewSprite3D();
    ASSERT_NE(poA, nullptr);
    // All kinds share one table, so the ids run on from the 2D sprites to the 3D one.
    EXPECT_EQ(poA->m_fn_iGetId(), 0);
    EXPECT_EQ(poB->m_fn_iGetId(), 1);
    EXPECT_EQ(poC->m_fn_iGetId(), 2);
    EXPECT_TRUE(poA->m_fn_bIsInPool());
    EXPECT_FALSE(poC->m_fn_bIsInPool());
    EXPECT_EQ(m_oEngine.m_fn_iGetNumSprites(), 3);

    // Released and made again: the same object under the lowest free id, its reset run once.
    m_oEngine.m_fn_vReleaseSprite(poA);
    EXPECT_EQ(static_cast<CountingSprite*>(poA)->m_iResets, 1);
    // The free list is known by the id its last sprite had, and by -1 when it is empty.
    EXPECT_EQ(m_oEngine.m_fn_iGetLastFreeSprite(), 0);
    EXPECT_EQ(m_oEngine.m_fn_poGetSprite(0), nullptr);
    // The pooled object comes back instead of a new one, and nothing has been deleted up to here.
    EXPECT_EQ(m_oEngine.m_fn_poNewSprite2D(), poA);
    EXPECT_EQ(poA->m_fn_iGetId(), 0);
    EXPECT_EQ(m_oEngine.m_fn_iGetLastFreeSprite(), -1);
    EXPECT_EQ(m_iDeleted, 0);

    // A 3D sprite released is deleted; its id is the next one given.
    m_oEngine.m_fn_vReleaseSprite(poC);
    EXPECT_EQ(m_iDeleted, 1);
    Menu_CSprite* poViewport = m_oEngine.m_fn_poNewSpriteViewport();
    EXPECT_EQ(poViewport->m_fn_iGetId(), 2);
    m_oEngine.m_fn_vReleaseSprite(poViewport);
    // Releasing null is accepted and leaves the counts as they are.
    m_oEngine.m_fn_vReleaseSprite(nullptr);

    // The kinds drawn through the shared lists sent their creation chain (one vertex format
    // each: A twice, B, then the untransformed and graph sprites), the others not.
    m_oEngine.m_fn_vReleaseSprite(m_oEngine.m_fn_poNewSprite2DUT());
    // Neither of these two kinds is pooled: with the 3D and the viewport sprite they make the four
    // deletions expected below.
    m_oEngine.m_fn_vReleaseSprite(m_oEngine.m_fn_poNewSpriteGraph());
    EXPECT_EQ(m_fn_uiCount(MultiAPI_ECommand_CreateVertexFormat), 5u);
    EXPECT_EQ(m_iDeleted, 4);
}

TEST_F(MenuEngineTest, AFullSpriteTableGivesNull)
{
    // Room for two sprites only, which the 2D and the 3D sprite below fill.
    m_fn_vInit(1024, 768, 128, 2);
    Menu_CSprite* poA = m_oEngine.m_fn_poNewSprite2D();
    ASSERT_NE(m_oEngine.m_fn_poNewSprite3D(), nullptr);
    EXPECT_EQ(m_oEngine.m_fn_poNewSprite2D(), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Sprite buffer full !"));
    // Releasing a pooled sprite frees its place in the table as well, so the next request succeeds
    // and gets the same object.
    m_oEngine.m_fn_vReleaseSprite(poA);
    EXPECT_EQ(m_oEngine.m_fn_poNewSprite2D(), poA);
    // The 3D sprite is released by hand, because the engine reports one that is still alive when
    // it is destroyed.
    m_oEngine.m_fn_vReleaseSprite(m_oEngine.m_fn_poGetSprite(1));
}

TEST_F(MenuEngineTest, KitsTakeTheLowestFreeIdAndAreFoundByTheirScene)
{
    // Two kits fill the table, so the font kit is refused until one of them is deleted.
    m_fn_vInit(1024, 768, 2);
    Menu_CKit* poMaterial = m_oEngine.m_fn_poLoadMaterialKit("menu.msh", DLC_Tex_Load_InTexture, 1);
    Menu_CKit* poMesh = m_oEngine.m_fn_poLoadMeshKit("Bikes/bike.msh");
    ASSERT_NE(poMaterial, nullptr);
    ASSERT_NE(poMesh, nullptr);
    EXPECT_EQ(poMaterial->m_fn_iGetId(), 0);
    EXPECT_EQ(poMesh->m_fn_iGetId(), 1);
    EXPECT_EQ(poMaterial->m_fn_bIsOnDemand(), 1);
    EXPECT_EQ(poMaterial->m_fn_eGetState(), Menu_EKit_Read);
    EXPECT_EQ(m_oEngine.m_fn_poLoadFontKit("Fonts", 1, 0), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Kit buffer full !"));
    // A missing name is reported with its own message, although the table is full at this point
    // too.
    EXPECT_EQ(m_oEngine.m_fn_poLoadFontKit(nullptr, 1, 0), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Bad parameter !"));

    // The search for a scene file respects case, unlike the search for a map by name in a material
    // kit.
    EXPECT_EQ(m_oEngine.m_fn_poFindKitBySceneFile("Bikes/bike.msh"), poMesh);
    EXPECT_EQ(m_oEngine.m_fn_poFindKitBySceneFile("bikes/bike.msh"), nullptr);
    EXPECT_EQ(m_oEngine.m_fn_poFindKitBySceneFile("menu.msh"), nullptr); // a material kit has no mesh scene
    EXPECT_TRUE(m_oLog.m_fn_bContains("Kit bikes/bike.msh not found !"));

    m_oEngine.m_fn_vDeleteKit(poMaterial);
    EXPECT_EQ(m_oEngine.m_fn_iGetNumKits(), 1);
    Menu_CKit* poFont = m_oEngine.m_fn_poLoadFontKit("Fonts", 1, 0);
    ASSERT_NE(poFont, nullptr);
    // The new kit takes id 0, which the deleted material kit left free, and not the next higher
    // number.
    EXPECT_EQ(poFont->m_fn_iGetId(), 0);
    // A kit the engine does not hold is refused.
    SceneKit oStranger(&m_oEngine, Menu_eKit_Font, 0, 1, 0);
    // The stranger carries id 0, the same as the font kit's. The engine must therefore compare the
    // kit itself and not just its id, or it would drop the wrong one.
    m_oEngine.m_fn_vDeleteKit(&oStranger);
    EXPECT_EQ(m_oEngine.m_fn_iGetNumKits(), 2);
}

TEST_F(MenuEngineTest, ResettingTheViewportRefreshesEveryKitThenTheFactors)
{
    m_fn_vInit(1024, 768);
    auto* poFirst = static_cast<SceneKit*>(m_oEngine.m_fn_poLoadMaterialKit("a.msh", 1, 0));
    auto* poSecond = static_cast<SceneKit*>(m_oEngine.m_fn_poLoadMaterialKit("b.msh", 1, 0));
    auto* poThird = static_cast<SceneKit*>(m_oEngine.m_fn_poLoadMaterialKit("c.msh", 1, 0));
    // A hole below the last id: every kit is refreshed all the same.
    m_oEngine.m_fn_vDeleteKit(poSecond);
    Menu_CViewport oViewport;
    oViewport.m_iWidth = 512;
    oViewport.m_iHeight = 384;
    // The two values after the viewport come back as the texture format mode and the multi-stage
    // setting.
    m_oEngine.m_fn_vResetViewport(&oViewport, 16, 0);
    EXPECT_EQ(poFirst->m_iRefreshes, 1);
    EXPECT_EQ(poThird->m_iRefreshes, 1);
    // 512 / 1024 and 384 / 768 are both exactly 0.5.
    EXPECT_EQ(m_oEngine.m_fn_fGetScreenFactorX(), 0.5f);
    EXPECT_EQ(m_oEngine.m_fn_fGetScreenFactorY(), 0.5f);
    EXPECT_EQ(m_oEngine.m_fn_iGetTextureFormatMode(), 16);
    EXPECT_EQ(m_oEngine.m_fn_bGetMultiStage(), 0);
    EXPECT_EQ(m_oEngine.m_fn_iGetViewportWidth(), 512);
}

TEST_F(MenuEngineTest, SingleMaterialsAreRegisteredUnderFreeIds)
{
    // One kit allows 1 * 32 single materials, few enough to fill the table in the loop below.
    m_fn_vInit(1024, 768, 1);
    EXPECT_EQ(m_oEngine.m_fn_iGetMaxMaterials(), 32);
    std::vector<Menu_CSingleMaterial*> vecSingles;
    for (int i = 0; i < 32; ++i)
        vecSingles.push_back(m_oEngine.m_fn_poCreateSingle("Pics/back.tga", 256, 128, 0.0f, 0.0f, 1.0f, 0.5f, 1));
    EXPECT_EQ(vecSingles[31]->m_fn_iGetId(), 31);
    EXPECT_STREQ(vecSingles[0]->m_fn_szGetFileName(), "Pics/back.tga");
    // The coordinates given at creation become the map's only area used here, so the bottom is 0.5
    // and not the whole picture.
    const Menu_CSpriteArea* poArea = vecSingles[0]->m_fn_poGetSpriteMap()->m_fn_poGetArea(0);
    EXPECT_EQ(poArea->m_fBottom, 0.5f);
    EXPECT_EQ(vecSingles[0]->m_fn_poGetSpriteMap()->m_fn_poGetSingle(), vecSingles[0]);
    // The 33rd material finds no free id: the result is null and the failure is logged.
    EXPECT_EQ(m_oEngine.m_fn_poCreateSingle("x.tga", 1, 1, 0, 0, 1, 1, 1), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("bad index"));
    m_oEngine.m_fn_vReleaseSingle(vecSingles[5]);
    // Id 5, just given back, is used again, although the table was full before.
    EXPECT_EQ(m_oEngine.m_fn_poCreateSingle("x.tga", 1, 1, 0, 0, 1, 1, 1)->m_fn_iGetId(), 5);
    m_oEngine.m_fn_vReleaseSingle(nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("null material"));
    // Those still registered go with the engine.
}

TEST_F(MenuEngineTest, TheCursorAcquiresItsMapOnceAndSendsItsCommands)
{
    m_fn_vInit(1024, 768);
    // This kit and its map belong to the test and not to the engine, so the cursor has to let go
    // of the map before the test ends.
    Menu_CKit oKit(&m_oEngine, Menu_eKit_Material, 0, DLC_Tex_Load_InTexture, 0);
    Menu_CSpriteMap oMap(&m_oEngine, &oKit);
    Menu_CSpriteArea oArea;
    oArea.m_fLeft = 0.25f;
    oArea.m_fTop = 0.5f;
    oArea.m_fRight = 0.75f;
    oArea.m_fBottom = 1.0f;
    // The first area keeps its default values, so the coordinates checked further down can only
    // come from area 1.
    oMap.m_fn_rvecGetAreas() = {Menu_CSpriteArea(), oArea};
    m_oEngine.m_fn_vSetMouseMaterial(&oMap);
    // Setting the same map again neither acquires it a second time nor sends a second command.
    m_oEngine.m_fn_vSetMouseMaterial(&oMap);
    EXPECT_EQ(oMap.m_fn_iGetAcquireCount(), 1);
    EXPECT_TRUE(oMap.m_fn_bIsUsed());
    EXPECT_EQ(m_fn_uiCount(MultiAPI_ECommand_SetCursorMaterial), 1u);
    const Menu_CCursor& roCursor = *m_oEngine.m_fn_poGetCursor();
    EXPECT_EQ(roCursor.m_poMaterial, oMap.m_fn_poGetMaterial());
    EXPECT_EQ(oMap.m_fn_poGetMaterial()->m_iBlend, 8);
    EXPECT_EQ(oMap.m_fn_poGetMaterial()->m_aoStages[0].m_iColorOp, 17);

    // A single material's map is used without acquisition; the previous map is released.
    Menu_CSingleMaterial* poSingle = m_oEngine.m_fn_poCreateSingle("c.tga", 32, 32, 0, 0, 1, 1, 1);
    // Changing the map gives back the one held before, so its count falls to 0. The single's map
    // is not counted, and the cursor notes that it has nothing to release.
    m_oEngine.m_fn_vSetMouseArea(poSingle->m_fn_poGetSpriteMap(), 0);
    EXPECT_EQ(oMap.m_fn_iGetAcquireCount(), 0);
    EXPECT_EQ(poSingle->m_fn_poGetSpriteMap()->m_fn_iGetAcquireCount(), 0);
    EXPECT_EQ(roCursor.m_bAcquired, 0);

    // An area's coordinates go to the device's cursor quad; an index past the areas does not.
    m_oEngine.m_fn_vSetMouseArea(&oMap, 1);
    const MultiAPI_CVertex2D* poQuad = m_oDevice.m_fn_poGetCursorVertices();
    EXPECT_EQ(poQuad[0].u, 0.25f);
    EXPECT_EQ(poQuad[0].v, 0.5f);
    EXPECT_EQ(poQuad[3].u, 0.75f);
    EXPECT_EQ(poQuad[3].v, 1.0f);
    // Two areas have the indices 0 and 1, so 2 is just past the end and the quad keeps the last
    // valid coordinates.
    m_oEngine.m_fn_vSetMouseArea(&oMap, 2);
    EXPECT_EQ(poQuad[3].u, 0.75f);

    m_oEngine.m_fn_vSetMousePosition(12, 34);
    EXPECT_EQ(roCursor.x, 12);
    EXPECT_EQ(roCursor.y, 34);
    // Forgets the commands sent so far, so that the list compared below holds just the move, the
    // showing and the hiding.
    m_oDevice.m_vecRuns.clear();
    m_oEngine.m_fn_vSetMousePosition(1, 2);
    m_oEngine.m_fn_vShowMouse();
    m_oEngine.m_fn_vHideMouse();
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{20, 21, 22}));
    // The command carries the cursor record itself, so the device reads the position from there.
    EXPECT_EQ(m_oDevice.m_vecRuns[0].m_pData, &roCursor);
    // Clearing the cursor releases the map while it still exists; it is destroyed at the end of
    // this test, before the engine.
    m_oEngine.m_fn_vSetMouseMaterial(nullptr);
    EXPECT_EQ(oMap.m_fn_iGetAcquireCount(), 0);
}

TEST_F(MenuEngineTest, OneVideoAtATime)
{
    m_fn_vInit(1024, 768);
    MultiAPI_CTexture oTexture;
    // Playing before a video is set only logs. It sends nothing, as the list of codes checked
    // later begins with the opening.
    m_oEngine.m_fn_vPlayVideo();
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Video not initialized !"));
    const std::string strLong(2000, 'v');
    m_oEngine.m_fn_vInitVideo(&oTexture, strLong.c_str());
    // The name is kept in a buffer of fixed size: 1023 characters of the 2000 remain, with room
    // for the closing zero.
    EXPECT_EQ(std::string(m_oEngine.m_fn_poGetVideo()->m_szName), strLong.substr(0, 1023));
    // A second video is refused while the first is open, and no command is sent for it.
    m_oEngine.m_fn_vInitVideo(&oTexture, "intro.avi");
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : Video already initialized !"));
    // The device answers a question about the state by writing into the video record that comes
    // with the command.
    m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_UpdateVideoState)
            static_cast<Menu_CVideo*>(_roCommand.data)->m_bEnded = 1;
    };
    m_oEngine.m_fn_vPlayVideo();
    m_oEngine.m_fn_vStopVideo();
    EXPECT_TRUE(m_oEngine.m_fn_bIsVideoEnded());
    m_oEngine.m_fn_vCloseVideo();
    EXPECT_EQ(m_oEngine.m_fn_poGetVideo()->m_poTexture, nullptr);
    // One code for each accepted call in order: opening, playing, stopping, asking for the end,
    // closing.
    EXPECT_EQ(m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{12, 13, 16, 17, 18}));
    // The device would still answer that the video has ended, so false shows that a closed video
    // no longer counts.
    EXPECT_FALSE(m_oEngine.m_fn_bIsVideoEnded());
    m_oEngine.m_fn_vInitVideo(&oTexture, "next.avi");
    // Two openings in all, the long name and this one; the refused video in between added none.
    EXPECT_EQ(m_fn_uiCount(MultiAPI_ECommand_OpenVideo), 2u);
}

TEST_F(MenuEngineTest, TheDumpListsLiveSprites)
{
    m_fn_vInit(1024, 768);
    m_oEngine.m_fn_poNewSprite2D();
    Menu_CSprite* poSecond = m_oEngine.m_fn_poNewSprite2D();
    m_oEngine.m_fn_poNewSprite2D();
    // Leaves a hole at id 1 between two live sprites, so the dump has to skip a free entry and go
    // on behind it.
    m_oEngine.m_fn_vReleaseSprite(poSecond);
    m_oEngine.m_fn_vDump();
    // Each write carries its source line in the log: the texts are checked one by one.
    EXPECT_TRUE(m_oLog.m_fn_bContains("2 sprites\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("\t0 : "));
    EXPECT_FALSE(m_oLog.m_fn_bContains("\t1 : "));
    EXPECT_TRUE(m_oLog.m_fn_bContains("\t2 : "));
    // One such line for each live sprite, as the counting class adds no details of its own.
    EXPECT_EQ(m_oLog.m_fn_uiCount("no infos...\n"), 2u);
}

// Runs without the fixture and so with the engine's own sprites and kits. The engine lives in an
// inner block, because its destructor has to write to the log before the log is checked.
TEST(MenuEngineDestructionTest, LiveSpritesOfOtherKindsAreReportedAndStillFreed)
{
    LogCapture oLog;
    FakeDevice oDevice;
    {
        Menu_CEngine oEngine;
        Menu_CViewport oViewport;
        oEngine.m_fn_vInit(&oDevice, &oViewport, 4, 16, 32, 1.0f, 3000.0f, 1);
        // Left alive on purpose: this is the one sprite the destructor is expected to report.
        oEngine.m_fn_poNewSprite3D();
        oEngine.m_fn_poNewSprite2D();
        // Made and released at once, so that the free list holds a sprite when the engine is
        // destroyed while another 2D sprite is still live.
        oEngine.m_fn_vReleaseSprite(oEngine.m_fn_poNewSprite2D());
        oEngine.m_fn_poLoadMaterialKit("a.msh", 1, 0);
    }
    // The 3D sprite is reported; the pooled one, the free list and the kit go quietly (the
    // sanitizer sees that nothing leaks).
    EXPECT_EQ(oLog.m_fn_uiCount("Ca devrait pas arriver"), 1u);
    // The destructor found the free list in order, with the sprite released above still in it.
    EXPECT_FALSE(oLog.m_fn_bContains("Invalid Free-list ?"));
}
