// Mesh kits over scenes saved by the mesh library: one sprite mesh per instance of the kit's
// world, and the 3D sprites that place a mesh in its container and draw its first level.
#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuKit.h"
#include "gui/menu/MenuSpriteKinds.h"

#include "gui/draw3d/Anim.h"
#include "gui/draw3d/AnimInstance.h"
#include "gui/draw3d/ModuleScenes.h"
#include "gui/draw3d/World.h"
#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Saves a two-animation scene to kit.msh, loads it back as a mesh kit through an engine over a
// recording device, and checks the result without a real screen. Each test gets a fresh fixture,
// whose constructor writes and loads the file and whose destructor gives the kit back to the
// engine. The tests look up meshes by name, hand them to 3D sprites with a container whose values
// they set, and then read either the matrices after an update or the commands recorded when the
// draw chain runs. Log messages are captured as well, since bad input is expected to be reported.
class MeshKitTest : public ::testing::Test
{
protected:
    MeshKitTest()
    {
        // "bike": three levels of a quad from (-1, -2) to (49, 8); "box": one level of a
        // 40 x 40 quad.
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "mesh kit test");
        Msh_Scene oScene(&oBlock);
        Msh_CAnimation* poBike = oScene.GetAnimation(oScene.AddAnimation("bike"));
        for (int l = 0; l < 3; ++l)
            fnAddLodModule(oScene, *poBike, {{fnQuadElement(-1.0f, -2.0f, 49.0f, 8.0f, 0.0f, 0xFF00FF00u)}}, MSH_WEDGE_DEFAULT_FORMAT,
                           "frame", l);
        Msh_CAnimation* poBox = oScene.GetAnimation(oScene.AddAnimation("box"));
        fnAddLodModule(oScene, *poBox, {{fnQuadElement(0.0f, 0.0f, 40.0f, 40.0f, 0.0f, 0xFFFF0000u)}});
        // Google Test's fatal ASSERT macros cannot be used in a constructor, so a failed save is
        // only noted here and the tests that need the kit check m_poKit themselves.
        EXPECT_EQ(oScene.Save("kit.msh"), 0);
        m_poKit = dynamic_cast<Menu_CMeshKit*>(m_oTest.m_oEngine.m_fn_poLoadMeshKit("kit.msh"));
    }
    ~MeshKitTest() override
    {
        // The destructor body runs before the members are destroyed, so the engine is still alive
        // to delete the kit.
        if (m_poKit != nullptr)
            m_oTest.m_oEngine.m_fn_vDeleteKit(m_poKit);
    }

    // The sprite's chain run as the device runs it; the lists the device was asked to draw.
    std::vector<void*> m_fn_vecDrawn(Menu_CSprite3D& _roSprite)
    {
        // Earlier runs, such as those of engine set-up or a previous call, must go first, or they
        // would be counted as this sprite's. The new runs stay recorded, so a test can still read
        // the command codes after the call.
        m_oTest.m_oDevice.m_vecRuns.clear();
        m_oTest.m_oDevice.m_fn_vExecute(_roSprite.m_fn_poGetDrawChain());
        std::vector<void*> vecDrawn;
        for (const FakeDevice::SRun& roRun : m_oTest.m_oDevice.m_vecRuns)
            if (roRun.m_iCode == MultiAPI_ECommand_DrawPrimitiveList)
                vecDrawn.push_back(roRun.m_pData);
        return vecDrawn;
    }

    // Declared before the engine, so it is built first and destroyed last, and captures what is
    // logged in between.
    LogCapture m_oLog;
    // The height of 600 is what the expected y positions below are subtracted from.
    MenuTestEngine m_oTest{800, 600};
    Menu_CMeshKit* m_poKit = nullptr;
};

} // namespace

TEST_F(MeshKitTest, EveryInstanceOfTheWorldIsAMeshWithItsBoundsAndChains)
{
    ASSERT_NE(m_poKit, nullptr);
    ASSERT_NE(m_poKit->m_fn_poGetWorld(), nullptr);
    ASSERT_EQ(m_poKit->m_fn_iGetNumSpriteMeshes(), 2);
    Menu_CSpriteMesh* poBike = m_poKit->m_fn_poFindMesh("bike");
    ASSERT_NE(poBike, nullptr);
    EXPECT_EQ(poBike->m_fn_iGetNumLods(), 3);
    EXPECT_EQ(poBike->m_afMin[0], -1.0f);
    EXPECT_EQ(poBike->m_afMax[1], 8.0f);
    Draw3D_CAnimInstance* poInstance = m_poKit->m_fn_poGetWorld()->m_fn_poGetInstance(0);
    EXPECT_EQ(poBike->m_fn_poGetInstance(), poInstance);
    // The mesh's draw chain sets the fill mode itself, then goes on at entry 1 of the instance's
    // draw list, passing over entry 0. Loading and releasing use the lists of the animation
    // instead of the instance.
    EXPECT_EQ(poBike->m_fn_poGetDrawChain()[0].code, MultiAPI_ECommand_SetFillMode);
    EXPECT_EQ(poBike->m_fn_poGetDrawChain()[1].data, &poInstance->m_fn_poGetDrawList()[1]);
    EXPECT_EQ(poBike->m_fn_poGetLoadChain()->data, poBike->m_fn_poGetAnim()->m_fn_poGetLoadList());
    EXPECT_EQ(poBike->m_fn_poGetReleaseChain()->data, poBike->m_fn_poGetAnim()->m_fn_poGetReleaseList());
    Draw3D_CElement* poElement = poBike->m_fn_poGetAnim()->m_fn_poGetLOD(2)->m_fn_poGetModule(0)->m_fn_poGetElement(0);
    EXPECT_EQ(poElement->m_fn_poGetIndexedTriangleList()->m_bKitElement, 1);

    // The level goes to the instance; a level outside is reported and changes nothing.
    poBike->m_fn_vSetLod(2);
    EXPECT_EQ(poInstance->m_fn_iGetLod(), 2);
    // With three levels the valid ones are 0 to 2, so 3 is the first bad value. The "Max Lod:3" in
    // the message is the number of levels, not the highest index.
    poBike->m_fn_vSetLod(3);
    EXPECT_TRUE(m_oLog.m_fn_bContains("ME : Mesh[bike] Bad LOD:3 Max Lod:3 !"));
    EXPECT_EQ(poInstance->m_fn_iGetLod(), 2);
    m_poKit->m_fn_vSetTime(0.5f);
    EXPECT_EQ(poInstance->m_fn_fGetTime(), 0.5f);
}

TEST_F(MeshKitTest, ASpritePlacesItsMeshByTheContainersAlignments)
{
    ASSERT_NE(m_poKit, nullptr);
    Menu_CSpriteMesh* poBike = m_poKit->m_fn_poFindMesh("bike");
    ASSERT_NE(poBike, nullptr);
    Menu_CSprite3D oSprite(&m_oTest.m_oEngine);
    oSprite.m_fn_vSetMesh(poBike);
    FakeContainer oContainer;
    oSprite.m_fn_vSetContainer(&oContainer);
    oSprite.m_fn_vSetDepthScale(2.5f);
    struct SCase
    {
        // As the cases show, 0 keeps the mesh at the container's start, 1 centres it, 2 puts it at
        // the far end, 3 stretches each axis by its own ratio and 4 uses one ratio for both.
        // Centred in x: 100 + 1 + (200 - 50) / 2 = 176. At the far end in y: 600 - 100 - (50 + 2 +
        // 100 - 10) = 358.
        std::int32_t m_iAlignX, m_iAlignY;
        float m_fScale;
        float m_fX, m_fY; // the position matrix's
        // The depth scale carries over between cases, so their order matters. It is 2.5 as set
        // above until the case with container scale 2 replaces it; the later cases have container
        // scale 1 and still expect 2.
        float m_fSx, m_fSy, m_fSz;
    };
    // The viewport is 600 high; the container at (100, 50), 200 x 100 (40 high in the first
    // case); the mesh 50 x 10 from (-1, -2).
    const SCase aoCases[] = {
        {0, 0, 1.0f, 101.0f, 508.0f, 1.0f, 1.0f, 2.5f},            // y = 600 - (40 + 52)
        {4, 4, 1.0f, 104.0f, 600.0f - 100.0f - 70.0f, 4.0f, 4.0f, 2.5f}, // the smaller of 4 and 10
        {3, 3, 1.0f, 104.0f, 600.0f - 100.0f - 70.0f, 4.0f, 10.0f, 2.5f},
        {1, 2, 1.0f, 101.0f + 75.0f, 600.0f - 100.0f - 142.0f, 1.0f, 1.0f, 2.5f},
        {0, 0, 2.0f, 102.0f, 600.0f - 100.0f - 54.0f, 2.0f, 2.0f, 2.0f},  // the container's scale is the depth's
        {5, 7, 1.0f, 101.0f, 600.0f - 100.0f - 52.0f, 1.0f, 1.0f, 2.0f},  // shrinking and unknown modes as 0
        {6, 6, 1.0f, 0.0f, -100.0f, 1.0f, 1.0f, 2.0f},
    };
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
    {
        const SCase& roCase = aoCases[i];
        oContainer.m_fX = 100.0f;
        oContainer.m_fY = 50.0f;
        oContainer.m_fWidth = 200.0f;
        // The mesh's lower bound is taken off after scaling. In the first case that gives y = 600
        // - 40 - (50 + 2) = 508, and x = 100 + 1 = 101.
        oContainer.m_fHeight = i == 0 ? 40.0f : 100.0f;
        oContainer.m_fScale = roCase.m_fScale;
        oContainer.m_iAlignX = roCase.m_iAlignX;
        oContainer.m_iAlignY = roCase.m_iAlignY;
        oSprite.m_fn_vUpdate(0.0f);
        const Basic_CMatrix& roPosition = oSprite.m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_POSITION);
        const Basic_CMatrix& roScale = oSprite.m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_SCALE);
        EXPECT_FLOAT_EQ(roPosition.m[3][0], roCase.m_fX) << "case " << i;
        EXPECT_FLOAT_EQ(roPosition.m[3][1], roCase.m_fY) << "case " << i;
        EXPECT_FLOAT_EQ(roScale.m[0][0], roCase.m_fSx) << "case " << i;
        EXPECT_FLOAT_EQ(roScale.m[1][1], roCase.m_fSy) << "case " << i;
        EXPECT_FLOAT_EQ(roScale.m[2][2], roCase.m_fSz) << "case " << i;
    }

    // The final matrix: offset (the instance's translation), scale, relative, position, world.
    oContainer.m_iAlignX = oContainer.m_iAlignY = 0;
    oContainer.m_fScale = 1.0f;
    // Only row 3, the translation, is changed. The container still has the 200 x 100 size of the
    // last case, which is why 100 appears in the expected y.
    poBike->m_fn_poGetInstance()->m_fn_poGetWorldMatrix()->m_fn_vSetRow(3, Basic_CVector(3.0f, 4.0f, 5.0f));
    // Brings the depth scale back from the 2 left by the cases; otherwise the z translation of 5
    // would be scaled too.
    oSprite.m_fn_vSetDepthScale(1.0f);
    oSprite.m_fn_vUpdate(0.0f);
    const Basic_CMatrix& roFinal = oSprite.m_fn_roGetMatrix(Menu_CSprite3D::MATRIX_FINAL);
    EXPECT_FLOAT_EQ(roFinal.m[3][0], 3.0f + 101.0f);
    EXPECT_FLOAT_EQ(roFinal.m[3][1], 4.0f + 600.0f - 100.0f - 52.0f);
    EXPECT_FLOAT_EQ(roFinal.m[3][2], 5.0f);
}

TEST_F(MeshKitTest, ASpriteDrawsTheFirstLevelWhateverLevelTheMeshIsSetTo)
{
    ASSERT_NE(m_poKit, nullptr);
    Menu_CSpriteMesh* poBike = m_poKit->m_fn_poFindMesh("bike");
    ASSERT_NE(poBike, nullptr);
    Menu_CSprite3D oSprite(&m_oTest.m_oEngine);
    FakeContainer oContainer;
    oSprite.m_fn_vSetContainer(&oContainer);
    oSprite.m_fn_vSetMesh(poBike);
    poBike->m_fn_vSetLod(2);
    const std::vector<void*> vecDrawn = m_fn_vecDrawn(oSprite);
    ASSERT_EQ(vecDrawn.size(), 1u);
    // The three levels of "bike" hold identical quads, so only the address of the triangle list
    // tells which level was drawn.
    Draw3D_CLod* poLevel0 = poBike->m_fn_poGetAnim()->m_fn_poGetLOD(0);
    EXPECT_EQ(vecDrawn[0], poLevel0->m_fn_poGetModule(0)->m_fn_poGetElement(0)->m_fn_poGetIndexedTriangleList());
    // The chain: final matrix, 3D section, the sprite, end of section, reset.
    const std::vector<std::int32_t> vecCodes = m_oTest.m_oDevice.m_fn_vecCodes();
    EXPECT_EQ(vecCodes.front(), MultiAPI_ECommand_SetWorldMatrix);
    EXPECT_EQ(vecCodes[1], MultiAPI_ECommand_Begin3D);
    EXPECT_EQ(vecCodes.back(), MultiAPI_ECommand_ResetStates);
}

TEST_F(MeshKitTest, SpritesWithoutMeshOrContainerAreReportedOnceAndDrawNothing)
{
    Menu_CSprite3D oBare(&m_oTest.m_oEngine);
    EXPECT_TRUE(m_fn_vecDrawn(oBare).empty());
    // The second run of the same sprite must not add a message. The report is made once per
    // sprite, so the count rises to 2 only when another incomplete sprite is drawn below.
    EXPECT_TRUE(m_fn_vecDrawn(oBare).empty());
    EXPECT_EQ(m_oLog.m_fn_uiCount("A 3D sprite without container or mesh is not drawn"), 1u);
    ASSERT_NE(m_poKit, nullptr);
    Menu_CSprite3D oUnplaced(&m_oTest.m_oEngine);
    // This sprite has a mesh but no container; lacking either one is enough to draw nothing.
    oUnplaced.m_fn_vSetMesh(m_poKit->m_fn_poFindMesh("box"));
    EXPECT_TRUE(m_fn_vecDrawn(oUnplaced).empty());
    EXPECT_EQ(m_oLog.m_fn_uiCount("A 3D sprite without container or mesh is not drawn"), 2u);
    // A kit of a file that is not there is empty, reported.
    Menu_CKit* poMissing = m_oTest.m_oEngine.m_fn_poLoadMeshKit("missing.msh");
    // A failed load still gives a kit object, so callers cannot detect the failure by a null
    // pointer; the mesh count of 0 and the log show it.
    ASSERT_NE(poMissing, nullptr);
    EXPECT_EQ(dynamic_cast<Menu_CMeshKit*>(poMissing)->m_fn_iGetNumSpriteMeshes(), 0);
    EXPECT_TRUE(m_oLog.m_fn_bContains("MenuEngine : no mesh in the mesh kit missing.msh"));
    // The fixture's destructor deletes only m_poKit, so this second kit has to be given back here.
    m_oTest.m_oEngine.m_fn_vDeleteKit(poMissing);
}
