// The animation buffer over scenes saved by the mesh library: materials by the blend table and
// what the device carries out, the texture lists, the animation records a sprite map reads, and
// the files it cannot read.
#include "gui/draw3d/AnimBuffer.h"

#include "gui/draw/FakeDevice.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"
#include "support/LogCapture.h"

#include "core/memory/MemBlock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A device that says it carries out what the test gives it.
class CapsDevice : public FakeDevice
{
public:
    void m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps) override { *_poCaps = m_oCaps; }
    MultiAPI_CDeviceCaps m_oCaps;
};

class AnimBufferTest : public ::testing::Test
{
protected:
    // One texture "pics/a.tga"; one material per blend, stage 0 on the texture; one mesh per
    // material with one element of two wedges (0, 0)-(64, 32), uv (0.25, 0)-(0.75, 1).
    std::string m_fn_strSaveScene(const std::vector<int>& _vecBlends, const char* _szName = "scene.msh")
    {
        Msh_Scene oScene(&m_oBlock);
        Msh_Texture* poTexture = oScene.GetTexture(oScene.AddTexture("a", 0));
        poTexture->SetNumFiles(1);
        poTexture->SetFile("pics/a.tga", 0);
        for (std::size_t i = 0; i < _vecBlends.size(); ++i)
        {
            const std::string strName = "m" + std::to_string(i);
            Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial(strName.c_str()));
            poMaterial->SetBlend(_vecBlends[i]);
            poMaterial->SetTexture(0);
            Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh(strName.c_str()));
            Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
            poElement->SetMaterial(static_cast<int>(i));
            poElement->SetNumWedges(2);
            Msh_CWedge oWedge;
            oWedge.m_afUV[0] = 0.25f;
            poElement->SetWedge(0, oWedge);
            oWedge.m_afPosition[0] = 64.0f;
            oWedge.m_afPosition[1] = 32.0f;
            oWedge.m_afUV[0] = 0.75f;
            oWedge.m_afUV[1] = 1.0f;
            poElement->SetWedge(1, oWedge);
            poMesh->ComputeBoundingBox();
        }
        EXPECT_EQ(oScene.Save(_szName), 0);
        return _szName;
    }
    std::vector<std::int32_t> m_fn_vecRunCodes(MultiAPI_CCommand* _poList)
    {
        m_oDevice.m_vecRuns.clear();
        m_oDevice.m_fn_vExecute(_poList);
        std::vector<std::int32_t> vecCodes;
        for (std::int32_t iCode : m_oDevice.m_fn_vecCodes())
            if (iCode != MultiAPI_ECommand_None)
                vecCodes.push_back(iCode);
        return vecCodes;
    }

    LogCapture m_oLog;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "draw3d test"};
    CapsDevice m_oDevice;
};

} // namespace

TEST_F(AnimBufferTest, MaterialsFollowTheBlendTableAndWhatTheDeviceBlends)
{
    struct SCase
    {
        int m_iSceneBlend;
        std::int32_t m_iBlend, m_iAlphaReference, m_iFlags, m_iDepthMode, m_iCull;
    };
    // Blend 9 asks for 128, which the device does not have: alpha blend after a report.
    const SCase aoCases[] = {
        {0, 4, 0, 0, 1, MultiAPI_ECull_Clockwise},  {1, 4, 0, 0, 1, MultiAPI_ECull_Clockwise},
        {2, 4, 80, 0x20, 1, MultiAPI_ECull_None},   {3, 8, 1, 0x20, 2, MultiAPI_ECull_None},
        {5, 1, 0, 0, 1, MultiAPI_ECull_Clockwise},  {6, 2, 0, 0, 1, MultiAPI_ECull_Clockwise},
        {9, 8, 0, 0, 2, MultiAPI_ECull_Clockwise},  {12, 4, 0, 0, 1, MultiAPI_ECull_Clockwise},
    };
    std::vector<int> vecBlends;
    for (const SCase& roCase : aoCases)
        vecBlends.push_back(roCase.m_iSceneBlend);
    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, m_fn_strSaveScene(vecBlends).c_str(), Draw3D_SAnimBufferArgs());
    Draw3D_CMaterialKit* poKit = oBuffer.m_fn_poGetMaterialKit();
    ASSERT_EQ(poKit->m_fn_iGetNumMaterial(), static_cast<std::int32_t>(std::size(aoCases)));
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
    {
        const SCase& roCase = aoCases[i];
        const MultiAPI_CMaterial& roMaterial = *poKit->m_fn_poGetMaterial(static_cast<std::int32_t>(i));
        SCOPED_TRACE(roCase.m_iSceneBlend);
        EXPECT_EQ(roMaterial.m_iBlend, roCase.m_iBlend);
        EXPECT_EQ(roMaterial.m_iAlphaReference, roCase.m_iAlphaReference);
        EXPECT_EQ(roMaterial.m_iFlags, roCase.m_iFlags);
        EXPECT_EQ(roMaterial.m_oDepth.m_iFlags, 3);
        EXPECT_EQ(roMaterial.m_oDepth.m_iMode, roCase.m_iDepthMode);
        EXPECT_EQ(roMaterial.m_oDepth.m_iCompare, 2);
        EXPECT_EQ(roMaterial.m_iCull, roCase.m_iCull);
        // Stage 0 draws the scene texture through its device handle.
        EXPECT_EQ(roMaterial.m_iStageCount, 1);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_piTextureHandle, &poKit->m_fn_poGetTexture(0)->m_iDeviceHandle);
        // Arguments 1 and 3, stage blend 0; flags 0x40 and 0x8 of the stage-flag argument 0x48.
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iColorOp, 0x2005);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iAlphaOp, 0x2005);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags, 0x48);
    }
    EXPECT_EQ(m_oLog.m_fn_uiCount("Blending mode n\xb0 128 non support\xe9"), 1u);
}

TEST_F(AnimBufferTest, TexturesCarryTheirPathAndFlags)
{
    const std::string strFile = m_fn_strSaveScene({3});
    struct SCase
    {
        std::int32_t m_iKind, m_bTextureFlag, m_iFlags;
    };
    for (const SCase& roCase : {SCase{0, 1, 0x2030001}, SCase{1, 0, 0x2020000}, SCase{2, 1, 0x2010001}, SCase{3, 0, 0x2000000}})
    {
        Draw3D_SAnimBufferArgs oArgs;
        oArgs.m_iTextureKind = roCase.m_iKind;
        oArgs.m_bTextureFlag = roCase.m_bTextureFlag;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        const MultiAPI_CTexture& roTexture = *oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetTexture(0);
        EXPECT_EQ(roTexture.m_iFlags, roCase.m_iFlags) << roCase.m_iKind;
        EXPECT_EQ(roTexture.m_iDeviceHandle, -1);
        EXPECT_EQ(roTexture.m_iFormat, 1);
        ASSERT_EQ(roTexture.m_iNumFiles, 1);
        EXPECT_STREQ(roTexture.m_fn_szGetName(), "pics/a.tga");
    }
}

TEST_F(AnimBufferTest, TextureListsLoadAndReleaseWhatTheirBitsAsk)
{
    const std::string strFile = m_fn_strSaveScene({3});
    struct SCase
    {
        std::int32_t m_i32bfLists;
        std::vector<std::int32_t> m_vecLoad, m_vecRelease;
    };
    const SCase aoCases[] = {
        {DLC_TexList_Textures, {1, 3, 2}, {6}},
        {DLC_TexList_Images, {1, 7, 2}, {8}},
        {DLC_TexList_Textures | DLC_TexList_Images, {1, 3, 7, 2}, {6, 8}},
    };
    for (const SCase& roCase : aoCases)
    {
        Draw3D_SAnimBufferArgs oArgs;
        oArgs.m_i32bfTextureLists = roCase.m_i32bfLists;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        Draw3D_CMaterialKit* poKit = oBuffer.m_fn_poGetMaterialKit();
        EXPECT_EQ(m_fn_vecRunCodes(poKit->m_fn_poGetLoadList()), roCase.m_vecLoad) << roCase.m_i32bfLists;
        EXPECT_EQ(m_fn_vecRunCodes(poKit->m_fn_poGetReleaseList()), roCase.m_vecRelease) << roCase.m_i32bfLists;
    }
}

TEST_F(AnimBufferTest, BuiltNowLoadsAtOnceAndReleasesAtTheEnd)
{
    const std::string strFile = m_fn_strSaveScene({3});
    Draw3D_SAnimBufferArgs oArgs;
    oArgs.m_bBuildNow = 1;
    {
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        EXPECT_EQ(m_oDevice.m_fn_vecCodes().back(), MultiAPI_ECommand_EndLoad);
        m_oDevice.m_vecRuns.clear();
    }
    const std::vector<std::int32_t> vecCodes = m_oDevice.m_fn_vecCodes();
    EXPECT_NE(std::find(vecCodes.begin(), vecCodes.end(), MultiAPI_ECommand_ReleaseTexture), vecCodes.end());

    // A device that keeps what it built lets the scene's wedges go; the records keep theirs.
    for (const std::int32_t bKeeps : {0, 1})
    {
        m_oDevice.m_oCaps.m_i32bfFlags = bKeeps != 0 ? DLC_DeviceCap_KeepsGeometry : 0;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        Msh_CModule& roModule = *oBuffer.m_fn_poGetScene()->GetAnimation(0)->GetLod(0)->GetModule(0);
        EXPECT_EQ(roModule.GetWedges() == nullptr, bKeeps != 0);
        EXPECT_EQ(oBuffer.m_fn_poGetAnim(0)->m_fn_poGetLOD(0)->m_fn_poGetModule(0)->m_fn_poGetElement(0)->m_fn_iGetNumVertices(), 2);
    }
}

TEST_F(AnimBufferTest, EveryMeshBecomesAnAnimationWithItsVerticesAndMaterial)
{
    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, m_fn_strSaveScene({1, 3}).c_str(), Draw3D_SAnimBufferArgs());
    ASSERT_EQ(oBuffer.m_fn_iGetNumAnims(), 2);
    Draw3D_CAnim* poAnim = oBuffer.m_fn_poGetAnim(1);
    EXPECT_STREQ(poAnim->m_fn_szGetName(), "m1");
    EXPECT_EQ(poAnim->m_fn_szGetCullingDescription(), nullptr);
    ASSERT_EQ(poAnim->m_fn_iGetNumLOD(), 1);
    ASSERT_EQ(poAnim->m_fn_poGetLOD(0)->m_fn_iGetNumModules(), 1);
    Draw3D_CModule* poModule = poAnim->m_fn_poGetLOD(0)->m_fn_poGetModule(0);
    ASSERT_EQ(poModule->m_fn_iGetNumElements(), 1);
    const Draw3D_CElement& roElement = *poModule->m_fn_poGetElement(0);
    EXPECT_EQ(roElement.m_fn_poGetMaterial(), oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(1));
    ASSERT_EQ(roElement.m_fn_iGetNumVertices(), 2);
    const MultiAPI_CVertex2DUT* poVertices = roElement.m_fn_poGetVertices();
    EXPECT_FLOAT_EQ(poVertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(poVertices[1].x - poVertices[0].x, 64.0f);
    EXPECT_FLOAT_EQ(poVertices[1].y - poVertices[0].y, 32.0f);
    EXPECT_FLOAT_EQ(poVertices[1].u, 0.75f);
    EXPECT_FLOAT_EQ(poVertices[1].v, 1.0f);
    EXPECT_EQ(poVertices[0].m_uiColor, 0xFFFFFFFFu);

    EXPECT_EQ(oBuffer.m_fn_poGetAnim(2), nullptr);
    EXPECT_EQ(oBuffer.m_fn_poGetAnim(-1), nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameter."), 2u);
}

TEST_F(AnimBufferTest, StagesFollowTheStageTableAndTheDevicesStages)
{
    m_oDevice.m_oCaps.m_iNumStages = 2;
    m_oDevice.m_oCaps.m_i32bfGouraudMask |= 0x20000;
    Msh_Scene oScene(&m_oBlock);
    oScene.AddTexture("a", 0);
    oScene.GetMaterial(oScene.AddMaterial("unsupported"))->GetStage(0)->SetBlend(2);
    Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial("two stages"));
    poMaterial->SetNumStages(2);
    poMaterial->GetStage(1)->SetBlend(9);
    poMaterial->GetStage(1)->SetCube(1);
    poMaterial->GetStage(0)->SetCube(1);
    poMaterial->GetStage(0)->SetBias(1);
    ASSERT_EQ(oScene.Save("stages.msh"), 0);

    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, "stages.msh", Draw3D_SAnimBufferArgs());
    // Stage blend 2's operation is not one the device has: reported, modulate instead.
    const MultiAPI_CMaterial& roUnsupported = *oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(0);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Gouraud mode n\xb0 32 non support\xe9"), 1u);
    EXPECT_EQ(roUnsupported.m_aoStages[0].m_iColorOp, 0x85);
    EXPECT_EQ(roUnsupported.m_aoStages[0].m_iAlphaOp, 0x11);

    const MultiAPI_CMaterial& roMaterial = *oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(1);
    ASSERT_EQ(roMaterial.m_iStageCount, 2);
    EXPECT_EQ(roMaterial.m_aoStages[0].m_iAlphaOp, 0x40000011);
    EXPECT_EQ(roMaterial.m_aoStages[1].m_iAlphaOp, 0x40000018);
    EXPECT_EQ(roMaterial.m_aoStages[1].m_iColorOp, 0x20000 | 1 | 8); // arguments 1 and 4
    // Environment on stage 0 is reported and not set; on stage 1 it is, with clamping, as the
    // device has no cube maps.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Environment should not be in stage 0."), 1u);
    EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags & 0x2000, 0);
    EXPECT_EQ(roMaterial.m_aoStages[1].m_iFlags & 0x2c00, 0x2c00);
    EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags & 0x10, 0x10);
    EXPECT_FLOAT_EQ(roMaterial.m_aoStages[0].m_fMipBias, -2.0f);
    EXPECT_FLOAT_EQ(roMaterial.m_aoStages[1].m_fMipBias, -0.5f);

    Draw3D_SAnimBufferArgs oSingle;
    oSingle.m_iMultiStage = 0;
    Draw3D_CAnimBuffer oLimited(&m_oBlock, &m_oDevice, "stages.msh", oSingle);
    EXPECT_EQ(oLimited.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(1)->m_iStageCount, 1);
}

TEST_F(AnimBufferTest, FilesItCannotReadGiveAnEmptyBuffer)
{
    {
        std::ofstream oFile("damaged.msh", std::ios::binary);
        oFile << "not a mesh file at all";
    }
    Draw3D_CAnimBuffer oDamaged(&m_oBlock, &m_oDevice, "damaged.msh", Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oDamaged.m_fn_iGetNumAnims(), 0);
    EXPECT_EQ(oDamaged.m_fn_poGetMaterialKit()->m_fn_iGetNumTextures(), 0);
    Draw3D_CAnimBuffer oMissing(&m_oBlock, &m_oDevice, "missing.msh", Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oMissing.m_fn_iGetNumAnims(), 0);
    Draw3D_CAnimBuffer oUnnamed(&m_oBlock, &m_oDevice, nullptr, Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oUnnamed.m_fn_iGetNumAnims(), 0);
    EXPECT_EQ(oUnnamed.m_fn_poGetMaterialKit(), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("3D Engine error : Null name for world MSH file."));
    // Lists of an empty buffer run nothing.
    EXPECT_TRUE(m_fn_vecRunCodes(oUnnamed.m_fn_poGetLoadList()).empty());
}
