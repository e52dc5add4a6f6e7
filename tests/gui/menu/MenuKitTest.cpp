// Kits and single materials: font folders, the use count and its lists, unused maps, mesh
// lookups, and the single material's chains and map.
#include "gui/menu/MenuKit.h"

#include "gui/menu/MenuTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(MenuKitTest, AFontKitHasAMapPerNffFileWhateverItsCase)
{
    LogCapture oLog;
    MenuTestEngine oTest;
    // The hook plays the device's part in a load: it writes handle 1 into the texture that the
    // command carries as its data.
    oTest.m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
            static_cast<MultiAPI_CTexture*>(_roCommand.data)->m_iDeviceHandle = 1;
    };
    // The characters and the widths run in parallel, the space first. In the second font area 0 is
    // the space, 4 wide, and area 1 is b, 6 wide, which is the width read back below.
    fnWriteMenuFont("kit/a.nff", u" a", {4, 10});
    fnWriteMenuFont("kit/B.NFF", u" b", {4, 6});
    // The suffix alone earns this file a map: its nine bytes hold no usable font, yet it counts
    // towards the three.
    fnWritePicFile("kit/bad.Nff", {'N', 'F', 'F', 0, 1, 0, 0, 0, 9});
    fnWritePicFile("kit/notes.txt", {'x'});
    Menu_CKit* poKit = oTest.m_oEngine.m_fn_poLoadFontKit("kit", DLC_Tex_Load_InTexture, 0);
    ASSERT_NE(poKit, nullptr);
    EXPECT_EQ(poKit->m_fn_eGetState(), Menu_EKit_Read);
    ASSERT_EQ(poKit->m_fn_iGetNumSpriteMaps(), 3);
    // Names without the suffix, found without regard to case.
    Menu_CSpriteMap* poB = poKit->m_fn_poFindSpriteMap("b");
    ASSERT_NE(poB, nullptr);
    EXPECT_EQ(poB->m_fn_strGetName(), "B");
    EXPECT_EQ(poB->m_fn_uiGetNumAreas(), 2u);
    EXPECT_FLOAT_EQ(poB->m_fn_poGetArea(1)->m_fWidth, 6.0f);
    // A damaged font leaves its map empty, with a report.
    Menu_CSpriteMap* poBad = poKit->m_fn_poFindSpriteMap("BAD");
    ASSERT_NE(poBad, nullptr);
    EXPECT_EQ(poBad->m_fn_uiGetNumAreas(), 0u);
    EXPECT_TRUE(oLog.m_fn_bContains("kit/bad.Nff"));
    // A failed lookup gives null as well as a log line, so callers have to test the result.
    EXPECT_EQ(poKit->m_fn_poFindSpriteMap("c"), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Map c not found !"));
    // Two fonts, two textures on the device; both go with the kit, and the fonts no sprite
    // used are named.
    EXPECT_EQ(oTest.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), 2u);
    // This pair leaves the acquire count at zero before the kit goes. Having been used once is
    // remembered apart from the count, which is why a is missing from the unused fonts below and B
    // is named.
    poKit->m_fn_poFindSpriteMap("a")->m_fn_vAcquire();
    poKit->m_fn_poFindSpriteMap("a")->m_fn_vRelease();
    oTest.m_oEngine.m_fn_vDeleteKit(poKit);
    EXPECT_EQ(oTest.m_fn_uiCount(MultiAPI_ECommand_ReleaseTexture), 2u);
    EXPECT_TRUE(oLog.m_fn_bContains("Font not used : B"));
    EXPECT_FALSE(oLog.m_fn_bContains("Font not used : a"));

    // A folder that is not there gives an empty kit, reported.
    Menu_CKit* poNone = oTest.m_oEngine.m_fn_poLoadFontKit("nowhere", DLC_Tex_Load_InTexture, 0);
    // A failed load does not show as a null pointer. A caller that needs maps must look at their
    // number.
    ASSERT_NE(poNone, nullptr);
    EXPECT_EQ(poNone->m_fn_iGetNumSpriteMaps(), 0);
    EXPECT_TRUE(oLog.m_fn_bContains("nowhere"));
}

// The use count runs 0, 1, 2, 1, 0 and stays at 0. The load list runs on the step from 0 to 1 and
// the release list on the step from 1 to 0; the steps between leave the device alone.
TEST(MenuKitTest, TheListsRunWhenTheUseCountLeavesAndReachesZero)
{
    MenuTestEngine oTest;
    MultiAPI_CCommand oLoad;
    // Clear and SaveScreen merely serve as markers here. The device records them as 50 and 101, so
    // the record tells which of the two lists ran, and in what order.
    oLoad.m_fn_vSet(MultiAPI_ECommand_Clear, nullptr, nullptr);
    MultiAPI_CCommand oRelease;
    oRelease.m_fn_vSet(MultiAPI_ECommand_SaveScreen, nullptr, nullptr);
    Menu_CKit oKit(&oTest.m_oEngine, Menu_eKit_Material, 0, DLC_Tex_Load_InTexture, 0);
    oKit.m_fn_vSetTextureLists(&oLoad, &oRelease);
    oKit.m_fn_vAcquireTextures();
    oKit.m_fn_vAcquireTextures();
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{50}));
    oKit.m_fn_vReleaseTextures();
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{50}));
    oKit.m_fn_vReleaseTextures();
    // One release more than there were acquires: the count does not go below 0 and the release
    // list does not run a second time.
    oKit.m_fn_vReleaseTextures();
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{50, 101}));
    EXPECT_EQ(oKit.m_fn_iGetUseCount(), 0);

    // Kits whose maps load their own textures leave the lists alone.
    Menu_CKit oOnDemand(&oTest.m_oEngine, Menu_eKit_Material, 1, DLC_Tex_Load_InTexture, 1);
    oOnDemand.m_fn_vSetTextureLists(&oLoad, &oRelease);
    // Without this the 50 and 101 of the first kit would still be in the record, and an empty
    // record could not show that the second kit ran nothing.
    oTest.m_oDevice.m_vecRuns.clear();
    oOnDemand.m_fn_vAcquireTextures();
    oOnDemand.m_fn_vReleaseTextures();
    EXPECT_TRUE(oTest.m_oDevice.m_vecRuns.empty());
}

TEST(MenuKitTest, MeshKitsFindTheirMeshesByExactName)
{
    LogCapture oLog;
    MenuTestEngine oTest;
    auto* poKit = dynamic_cast<Menu_CMeshKit*>(oTest.m_oEngine.m_fn_poLoadMeshKit("Menus/bikes.msh"));
    ASSERT_NE(poKit, nullptr);
    // The file is not there: the world is empty, and so is the kit.
    EXPECT_TRUE(oLog.m_fn_bContains("Menus/bikes.msh"));
    EXPECT_EQ(poKit->m_fn_eGetState(), Menu_EKit_Read);
    EXPECT_STREQ(poKit->m_fn_szGetSceneFileName(), "Menus/bikes.msh");
    // The kit can be found under its scene file's name even though that file could not be read.
    EXPECT_EQ(oTest.m_oEngine.m_fn_poFindKitBySceneFile("Menus/bikes.msh"), poKit);

    // The kit takes ownership of the mesh, which becomes index 0. The 2 is the number of levels of
    // detail, so 0 and 1 are valid and 2 is already too high.
    poKit->m_fn_vAddSpriteMesh(std::make_unique<Menu_CSpriteMesh>(poKit, "Bike", 2));
    EXPECT_NE(poKit->m_fn_poFindMesh("Bike"), nullptr);
    // Case counts here, unlike in the lookup of sprite maps, where "b" finds "B".
    EXPECT_EQ(poKit->m_fn_poFindMesh("bike"), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Mesh not found:bike"));
    // With one mesh in the kit, index 1 is just past the end and gives null with a report.
    EXPECT_EQ(poKit->m_fn_poGetSpriteMesh(1), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("MaterialKit : Bad parameters !"));
    Menu_CSpriteMesh* poMesh = poKit->m_fn_poGetSpriteMesh(0);
    poMesh->m_fn_vSetLod(1);
    // A refused level leaves the one set before it in place, so 1 is read back.
    poMesh->m_fn_vSetLod(2);
    EXPECT_EQ(poMesh->m_fn_iGetLod(), 1);
    EXPECT_TRUE(oLog.m_fn_bContains("ME : Mesh[Bike] Bad LOD:2 Max Lod:2 !"));
    EXPECT_EQ(poMesh->m_fn_poGetEngine(), &oTest.m_oEngine);
}

TEST(MenuKitTest, ASingleMaterialLoadsItsPictureIntoAOneAreaMap)
{
    MenuTestEngine oTest(800, 600);
    oTest.m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
        if (_roCommand.code == MultiAPI_ECommand_LoadTexture)
            static_cast<MultiAPI_CTexture*>(_roCommand.data)->m_iDeviceHandle = 3;
    };
    Menu_CSingleMaterial* poSingle =
        oTest.m_oEngine.m_fn_poCreateSingle("Pics/64x32.tga", 64, 32, 0.0f, 0.0f, 1.0f, 1.0f, DLC_Tex_Load_InTexture);
    // Creating the material already runs its load chain. The third step is 0 here because no image
    // was asked for; with DLC_Tex_Load_InImage, as further down, 7 stands in its place.
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{1, 3, 0, 2}));
    Menu_CSpriteMap* poMap = poSingle->m_fn_poGetSpriteMap();
    const Menu_CSpriteArea* poArea = poMap->m_fn_poGetArea(0);
    EXPECT_EQ(poArea->m_fLeft, 0.0f);
    EXPECT_EQ(poArea->m_fTop, 0.0f);
    EXPECT_EQ(poArea->m_fRight, 1.0f);
    EXPECT_EQ(poArea->m_fBottom, 1.0f);
    EXPECT_EQ(poMap->m_fn_poGetMaterial()->m_aoStages[0].m_iFlags, 0xC40);
    EXPECT_EQ(poMap->m_fn_poGetMaterial()->m_iStageCount, 1);
    // The stage holds a pointer to the handle, and reading through it gives the 3 that the hook
    // wrote during the load.
    EXPECT_EQ(*poMap->m_fn_poGetMaterial()->m_aoStages[0].m_piTextureHandle, 3);
    EXPECT_EQ(poMap->m_fn_fGetFactorX(), 64.0f);
    EXPECT_EQ(poMap->m_fn_fGetFactorY(), 32.0f);
    // The factor above stays at the picture's 64 pixels while the area's width follows the 800
    // pixel screen: 64 × 800 / 1024 = 50.
    EXPECT_FLOAT_EQ(poArea->m_fWidth, 50.0f);
    EXPECT_EQ(poMap->m_fn_poGetTextureRecord(), poSingle->m_fn_poGetTexture());

    // Images too when the mode asks; the release chain lets the texture go.
    Menu_CSingleMaterial* poBoth = oTest.m_oEngine.m_fn_poCreateSingle("b.tga", 8, 8, 0, 0, 1, 1, DLC_Tex_Load_InTexture | DLC_Tex_Load_InImage);
    // Creation has run the chain once already, so the record is emptied to show what a repeated
    // prepare does by itself.
    oTest.m_oDevice.m_vecRuns.clear();
    poBoth->m_fn_vPrepare();
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{1, 3, 7, 2}));
    oTest.m_oDevice.m_vecRuns.clear();
    oTest.m_oEngine.m_fn_vReleaseSingle(poBoth);
    EXPECT_EQ(oTest.m_oDevice.m_fn_vecCodes(), (std::vector<std::int32_t>{6}));
}
