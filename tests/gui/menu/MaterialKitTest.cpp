// The material kit over the test kit the build makes with vzkit (a 128 x 64 strip of two
// buttons and a 32 x 32 panel): its maps and their sizes on an 800 x 600 screen, the pictures
// in its folder, the lists it runs, depth and dithering, and the files it cannot read.
#include "gui/menu/MenuMaterialKit.h"

#include "gui/draw/FakeDevice.h"
#include "gui/draw3d/AnimBuffer.h"
#include "gui/menu/MenuEngine.h"
#include "mesh/Element.h"
#include "mesh/Mesh.h"
#include "mesh/Scene.h"
#include "picture/PictureTestSupport.h"
#include "picture/TgaPicture.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the kit in the working directory and an engine that runs its
// commands on a recording device. A test first changes the copied files if it needs to, then loads
// kits through m_fn_poLoad, since the picture sizes are taken during loading. The kits loaded that
// way are kept in m_vecKits and deleted through the engine at the end.
class MaterialKitTest : public ::testing::Test
{
protected:
    // copy_file without options throws when its target exists, so the working directory must hold
    // no buttons.msh when a test starts.
    MaterialKitTest()
    {
        // A copy of the kit, so that a test may change its folder.
        fs::copy_file(VZV_TEST_KIT, "buttons.msh");
        // Dropping the extension names the folder beside the scene file. The copy must be called
        // "buttons", because the kit's textures are named relative to the working directory, as in
        // buttons/button.tga.
        fs::copy(fs::path(VZV_TEST_KIT).replace_extension(""), "buttons", fs::copy_options::recursive);
        // Against the 1024 x 768 design screen this viewport scales by 800 / 1024 = 0.78125, the
        // factor behind the pixel sizes the tests expect.
        Menu_CViewport oViewport;
        oViewport.m_iWidth = 800;
        oViewport.m_iHeight = 600;
        m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
        // The device answers texture loads with the size of the picture it names.
        m_oDevice.m_fnOnRun = [](MultiAPI_CCommand& _roCommand) {
            // The data pointer is a texture record only for a load command, so the code is checked
            // before the cast.
            if (_roCommand.code != MultiAPI_ECommand_LoadTexture)
                return;
            MultiAPI_CTexture* poTexture = static_cast<MultiAPI_CTexture*>(_roCommand.data);
            Pic_CTGA oReader;
            Pic_CLoadOptions oInfo;
            // The picture is looked up when the command runs, not when the kit is loaded. A record
            // without a name, or with an unreadable picture, keeps the size it had.
            if (poTexture->m_fn_szGetName() != nullptr && oReader.m_fn_eGetInfo(poTexture->m_fn_szGetName(), 0, &oInfo) == Pic_eResult_OK)
            {
                poTexture->m_iWidth = static_cast<std::int32_t>(oInfo.m_uiWidth);
                poTexture->m_iHeight = static_cast<std::int32_t>(oInfo.m_uiHeight);
            }
            // The handle is set even when no picture was read, so the load counts as answered.
            poTexture->m_iDeviceHandle = 7;
        };
    }
    ~MaterialKitTest() override
    {
        // The engine is still alive here, as members are destroyed after this body. A test that
        // deletes a kit itself must take it out of m_vecKits, or it would be deleted twice.
        for (Menu_CMaterialKit* poKit : m_vecKits)
            m_oEngine.m_fn_vDeleteKit(poKit);
    }
    // The cast gives null both for a failed load and for a kit of another class, and either fails
    // the calling test. A damaged scene file is still expected to give a kit, only an empty one.
    Menu_CMaterialKit* m_fn_poLoad(const char* _szFile = "buttons.msh", std::int32_t _iMode = DLC_Tex_Load_InTexture,
                                   std::int32_t _bOnDemand = 0)
    {
        Menu_CMaterialKit* poKit = dynamic_cast<Menu_CMaterialKit*>(m_oEngine.m_fn_poLoadMaterialKit(_szFile, _iMode, _bOnDemand));
        EXPECT_NE(poKit, nullptr);
        m_vecKits.push_back(poKit);
        return poKit;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // engine goes before the device it was given, and the log captures to the end.
    LogCapture m_oLog;
    FakeDevice m_oDevice;
    Menu_CEngine m_oEngine;
    std::vector<Menu_CMaterialKit*> m_vecKits;
};

} // namespace

TEST_F(MaterialKitTest, TheKitHasAMapPerPictureSizedByItsTexels)
{
    Menu_CMaterialKit* poKit = m_fn_poLoad();
    EXPECT_EQ(poKit->m_fn_eGetState(), Menu_EKit_Read);
    EXPECT_STREQ(poKit->m_fn_szGetSceneFileName(), "buttons.msh");
    ASSERT_EQ(poKit->m_fn_iGetNumSpriteMaps(), 2);
    EXPECT_EQ(poKit->m_fn_poGetSpriteMap(0)->m_fn_strGetName(), "button");
    EXPECT_EQ(poKit->m_fn_poGetSpriteMap(1)->m_fn_strGetName(), "panel");

    // The search ignores case: "BUTTON" finds the map named "button".
    Menu_CSpriteMap* poButton = poKit->m_fn_poFindMaterial("BUTTON");
    ASSERT_EQ(poButton, poKit->m_fn_poGetSpriteMap(0));
    EXPECT_EQ(poKit->m_fn_poFindMaterial("Nope"), nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Map Nope not found !"), 1u);

    // Each button is 64 of the strip's 128 texels: 50 pixels on 800 x 600, the panel 25.
    ASSERT_EQ(poButton->m_fn_uiGetNumAreas(), 2u);
    // Area 1 starts at 0.5 * 1 of the strip and spans 0.5 of it, which is 0.5 * 128 = 64 texels
    // and 64 * 0.78125 = 50 pixels.
    for (std::int32_t i = 0; i < 2; ++i)
    {
        const Menu_CSpriteArea& roArea = *poButton->m_fn_poGetArea(i);
        EXPECT_FLOAT_EQ(roArea.m_fLeft, 0.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(roArea.m_fRight - roArea.m_fLeft, 0.5f);
        EXPECT_FLOAT_EQ(roArea.m_fDu * poButton->m_fn_fGetFactorX(), 64.0f);
        EXPECT_FLOAT_EQ(roArea.m_fWidth, 50.0f);
        EXPECT_FLOAT_EQ(roArea.m_fHeight, 50.0f);
    }
    EXPECT_FLOAT_EQ(poKit->m_fn_poFindMaterial("panel")->m_fn_poGetArea(0)->m_fWidth, 25.0f);

    // The map draws with the button's material on the button's texture record.
    MultiAPI_CTexture* poTexture = poButton->m_fn_poGetTextureRecord();
    ASSERT_EQ(poTexture, poKit->m_fn_poGetTextureRecord(0));
    // The material's stage holds the address of the handle, not its value, so a handle the device
    // writes later reaches the material without an update.
    EXPECT_EQ(poButton->m_fn_poGetMaterial()->m_aoStages[0].m_piTextureHandle, &poTexture->m_iDeviceHandle);
    EXPECT_EQ(poButton->m_fn_poGetMaterial()->m_oDepth.m_iMode, 8);
    EXPECT_EQ(poButton->m_fn_poGetMaterial()->m_iAlphaReference, 1);
    EXPECT_EQ(poKit->m_fn_poFindMaterial("panel")->m_fn_poGetMaterial()->m_iBlend, MultiAPI_EBlend_Alpha);
}

TEST_F(MaterialKitTest, TexturesAndMaterialsAreSetForTheMenus)
{
    Menu_CMaterialKit* poKit = m_fn_poLoad();
    // A reference into the kit's own buffer, so the checks below see each change the kit makes to
    // its textures and materials.
    Draw3D_CMaterialKit& roMaterials = *poKit->m_fn_poGetAnimBuffer()->m_fn_poGetMaterialKit();
    ASSERT_EQ(roMaterials.m_fn_iGetNumTextures(), 2);
    for (std::int32_t i = 0; i < 2; ++i)
    {
        // The texture flag 1 of the buffer goes with 0xC09, and the kit does not dither.
        EXPECT_EQ(roMaterials.m_fn_poGetTexture(i)->m_iFlags, 0);
        const MultiAPI_CMaterial& roMaterial = *roMaterials.m_fn_poGetMaterial(i);
        EXPECT_EQ(roMaterial.m_oDepth.m_iFlags, 1);
        EXPECT_EQ(roMaterial.m_oDepth.m_iMode, 8);
        EXPECT_EQ(roMaterial.m_iAlphaReference, 1);
    }
    EXPECT_STREQ(roMaterials.m_fn_poGetTexture(0)->m_fn_szGetName(), "buttons/button.tga");

    // Two textures: the third is refused.
    EXPECT_EQ(poKit->m_fn_poGetTextureRecord(2), nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameter."), 1u);

    // The materials already hold mode 8, so disabling changes nothing here; enabling is what moves
    // them to 1.
    poKit->m_fn_vDisableZBuffer();
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(roMaterials.m_fn_poGetMaterial(i)->m_oDepth.m_iMode, 8);
    poKit->m_fn_vEnableZBuffer();
    for (std::int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(roMaterials.m_fn_poGetMaterial(i)->m_oDepth.m_iMode, 1);
    // The sprite map sees the new mode too, as it draws with the same material and not with a
    // copy.
    EXPECT_EQ(poKit->m_fn_poGetSpriteMap(0)->m_fn_poGetMaterial()->m_oDepth.m_iMode, 1);

    // Removing a mark the kit does not have changes nothing; marking twice marks once.
    roMaterials.m_fn_poGetTexture(0)->m_iFlags = MENU_KIT_DITHERING_FLAG;
    // The flag was set by hand on one texture while the kit itself is unmarked, so it has to
    // survive: removal goes by the kit's mark, not by the flags it finds.
    poKit->m_fn_vRemoveDithering();
    EXPECT_EQ(roMaterials.m_fn_poGetTexture(0)->m_iFlags, MENU_KIT_DITHERING_FLAG);
    poKit->m_fn_vActiveDithering();
    poKit->m_fn_vActiveDithering();
    EXPECT_TRUE(poKit->m_fn_bIsDithered());
    EXPECT_EQ(roMaterials.m_fn_poGetTexture(1)->m_iFlags, MENU_KIT_DITHERING_FLAG);
    // One removal undoes two activations, because the mark is not counted the way texture
    // acquisitions are.
    poKit->m_fn_vRemoveDithering();
    EXPECT_EQ(roMaterials.m_fn_poGetTexture(0)->m_iFlags, 0);
    EXPECT_EQ(roMaterials.m_fn_poGetTexture(1)->m_iFlags, 0);
}

TEST_F(MaterialKitTest, TheFoldersPictureGivesTheSizeDdsFirst)
{
    // button.dds of 256 x 128 beside button.tga; panel.tga replaced by one of 16 x 16.
    const TPicBytes vecDds = fnDdsBytes(256, 128, PIC_TEST_DDPF_RGB | PIC_TEST_DDPF_ALPHAPIXELS, nullptr, 32, PIC_TEST_ARGB_MASKS,
                                        TPicBytes(256 * 128 * 4, 0xFF));
    // The temporary stream is closed at the end of this statement, so the whole picture is on disk
    // before the kit is loaded.
    std::ofstream("buttons/button.dds", std::ios::binary).write(reinterpret_cast<const char*>(vecDds.data()),
                                                                 static_cast<std::streamsize>(vecDds.size()));
    std::vector<std::uint32_t> vecSmall(16 * 16, 0xFF000000u);
    Pic_CTGA oWriter;
    ASSERT_EQ(oWriter.m_fn_eSave("buttons/panel.tga", 0, vecSmall.data(), 16, 16, Pic_eSaveFormat_32), Pic_eResult_OK);
    Menu_CMaterialKit* poKit = m_fn_poLoad();
    EXPECT_FLOAT_EQ(poKit->m_fn_poFindMaterial("button")->m_fn_fGetFactorX(), 256.0f);
    EXPECT_FLOAT_EQ(poKit->m_fn_poFindMaterial("button")->m_fn_fGetFactorY(), 128.0f);
    // The second button now covers 0.5 * 256 = 128 texels, which makes 128 * 0.78125 = 100 pixels.
    EXPECT_FLOAT_EQ(poKit->m_fn_poFindMaterial("button")->m_fn_poGetArea(1)->m_fWidth, 100.0f);
    EXPECT_FLOAT_EQ(poKit->m_fn_poFindMaterial("panel")->m_fn_fGetFactorX(), 16.0f);

    // A damaged picture leaves its map the scene's size, and is named.
    std::ofstream("buttons/panel.tga", std::ios::binary | std::ios::trunc) << "not a picture";
    // A new kit is loaded from the same scene, because sizes are taken at loading; the first kit
    // stays loaded beside it until the fixture ends.
    Menu_CMaterialKit* poDamaged = m_fn_poLoad();
    EXPECT_FLOAT_EQ(poDamaged->m_fn_poFindMaterial("panel")->m_fn_fGetFactorX(), 32.0f);
    EXPECT_TRUE(m_oLog.m_fn_bContains("Texture : the picture 'buttons/panel.tga' cannot be read")) << m_oLog.m_fn_strText();

    // Without pictures the maps keep the scene's sizes.
    fs::remove_all("buttons");
    Menu_CMaterialKit* poBare = m_fn_poLoad();
    EXPECT_FLOAT_EQ(poBare->m_fn_poFindMaterial("button")->m_fn_fGetFactorX(), 128.0f);
    EXPECT_FLOAT_EQ(poBare->m_fn_poFindMaterial("button")->m_fn_fGetFactorY(), 64.0f);
    EXPECT_FLOAT_EQ(poBare->m_fn_poFindMaterial("panel")->m_fn_fGetFactorX(), 32.0f);
}

// Acquisitions are counted: the second one sends no loads, and the first of the two releases sends
// nothing either. Only the release that brings the count back to zero frees both textures.
TEST_F(MaterialKitTest, AcquiringRunsTheLoadListOnceAndReleasingTheReleaseListAtTheLast)
{
    Menu_CMaterialKit* poKit = m_fn_poLoad();
    poKit->m_fn_vAcquireTextures();
    poKit->m_fn_vAcquireTextures();
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), 2u); // two textures, once each
    poKit->m_fn_vReleaseTextures();
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_ReleaseTexture), 0u);
    poKit->m_fn_vReleaseTextures();
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_ReleaseTexture), 2u);
}

TEST_F(MaterialKitTest, AnOnDemandKitLoadsTheTextureOfTheFirstMapUsed)
{
    Menu_CMaterialKit* poKit = m_fn_poLoad("buttons.msh", DLC_Tex_Load_InTexture, 1);
    poKit->m_fn_vAcquireTextures();
    // Acquiring an on-demand kit sends no command at all; the load waits for a map to be acquired.
    EXPECT_TRUE(m_oDevice.m_vecRuns.empty());
    Menu_CSpriteMap* poButton = poKit->m_fn_poFindMaterial("button");
    poButton->m_fn_vAcquire();
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), 1u);
    const MultiAPI_CTexture* poButtonTexture = poKit->m_fn_poGetTextureRecord(0);
    // The one load must be for the button's own record, which shows that the panel's texture was
    // left alone.
    EXPECT_EQ(std::count_if(m_oDevice.m_vecRuns.begin(), m_oDevice.m_vecRuns.end(),
                            [&](const FakeDevice::SRun& _roRun) { return _roRun.m_pData == poButtonTexture; }),
              1);
    poButton->m_fn_vRelease();
    poKit->m_fn_vReleaseTextures();
}

TEST_F(MaterialKitTest, MapsNeverUsedAreReportedWithTheirTextureSize)
{
    Menu_CMaterialKit* poKit = m_fn_poLoad();
    poKit->m_fn_vAcquireTextures();
    // Acquiring once is enough to mark the map as used, and releasing it does not take the mark
    // away.
    poKit->m_fn_poFindMaterial("panel")->m_fn_vAcquire();
    poKit->m_fn_poFindMaterial("panel")->m_fn_vRelease();
    poKit->m_fn_vReleaseTextures();
    m_oEngine.m_fn_vDeleteKit(poKit);
    // The kit is already deleted, so the list is emptied to keep the fixture's destructor from
    // deleting it again.
    m_vecKits.clear();
    // The size is written height first: 64,128 for the strip of 128 x 64.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Map not used : button taille:64,128"), 1u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Map not used"), 1u);
}

TEST_F(MaterialKitTest, ScenesItCannotReadGiveMapsLeftEmpty)
{
    // An animation of two elements is not a sprite map: its map stays empty.
    {
        // The scene takes its memory from this block, so the block is declared first and outlives
        // it.
        Mem_CBlock oBlock(MEM_eBlockMode_WithFree, 0x100000, "kit test");
        Msh_Scene oScene(&oBlock);
        oScene.AddMaterial("m");
        Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh("twice"));
        for (int e = 0; e < 2; ++e)
        {
            Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
            poElement->SetNumWedges(2);
        }
        ASSERT_EQ(oScene.Save("twice.msh"), 0);
    }
    // The map still exists under its number, but without areas, so code that walks the areas has
    // to accept a count of zero.
    Menu_CMaterialKit* poTwice = m_fn_poLoad("twice.msh");
    ASSERT_EQ(poTwice->m_fn_iGetNumSpriteMaps(), 1);
    EXPECT_EQ(poTwice->m_fn_poGetSpriteMap(0)->m_fn_uiGetNumAreas(), 0u);
    EXPECT_EQ(m_oLog.m_fn_uiCount("MenuEngine : Bad parameters !"), 1u);

    std::ofstream("damaged.msh", std::ios::binary) << "MSH but not really a chunk file";
    // The file begins like a scene but cannot be read. The engine still returns a kit, with no
    // maps, and acquiring or releasing it sends no loads.
    Menu_CMaterialKit* poDamaged = m_fn_poLoad("damaged.msh");
    EXPECT_EQ(poDamaged->m_fn_iGetNumSpriteMaps(), 0);
    poDamaged->m_fn_vAcquireTextures();
    poDamaged->m_fn_vReleaseTextures();
    EXPECT_EQ(m_oDevice.m_fn_uiCount(MultiAPI_ECommand_LoadTexture), 0u);
    EXPECT_EQ(poDamaged->m_fn_poFindMaterial("button"), nullptr);

    // A kit read once is not read again.
    EXPECT_FALSE(poDamaged->m_fn_bLoad("buttons.msh"));
    EXPECT_EQ(m_oLog.m_fn_uiCount("MaterialKit : kit not free !"), 1u);
}

// Starts from a kit no flag was set on, so each flag seen comes from the marking. The expected
// value is written with the texture constant here and with the kit's constant in the earlier test,
// so the two constants must stay equal.
TEST_F(MaterialKitTest, MarkingANewKitForDitheringSetsTheMarkAndTheFlag)
{
    Menu_CMaterialKit* poKit = m_fn_poLoad();
    Draw3D_CMaterialKit& roMaterials = *poKit->m_fn_poGetAnimBuffer()->m_fn_poGetMaterialKit();
    EXPECT_FALSE(poKit->m_fn_bIsDithered());
    poKit->m_fn_vActiveDithering();
    EXPECT_TRUE(poKit->m_fn_bIsDithered());
    for (std::int32_t i = 0; i < roMaterials.m_fn_iGetNumTextures(); ++i)
        EXPECT_EQ(roMaterials.m_fn_poGetTexture(i)->m_iFlags, DLC_TexFlag_Dithering);
}
