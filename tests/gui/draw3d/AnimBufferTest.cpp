// The animation buffer over scenes saved by the mesh library: materials by the blend table and
// what the device carries out, the texture lists, the animation records a sprite map reads, and
// the files it cannot read.
#include "gui/draw3d/AnimBuffer.h"

#include "gui/draw/FakeDevice.h"
#include "gui/draw3d/Progress.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/MaterialStage.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Profile.h"
#include "mesh/Scene.h"
#include "mesh/Texture.h"
#include "mesh/SplineTestSupport.h"
#include "support/LogCapture.h"

#include "core/basic/Log.h"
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
    // Hands out a copy of m_oCaps as it stands at the call, so a test fills in the caps before it
    // constructs the buffer that is to follow them.
    void m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps) override { *_poCaps = m_oCaps; }
    // Public so that tests can change single fields between two buffers built on the same device.
    MultiAPI_CDeviceCaps m_oCaps;
};

// The test framework makes a new fixture for each test, so the log counts and the device's runs
// start from nothing. The buffers are locals of the test bodies and so die before the fixture's
// device, which their destructors still use to run release records.
class AnimBufferTest : public ::testing::Test
{
protected:
    // One texture "pics/a.tga"; one material per blend, stage 0 on the texture; one mesh per
    // material with one element of two wedges (0, 0)-(64, 32), uv (0.25, 0)-(0.75, 1).
    std::string m_fn_strSaveScene(const std::vector<int>& _vecBlends, const char* _szName = "scene.msh")
    {
        // The scene is a local that lives until it is saved; tests read it back through the saved
        // file, not through this object.
        Msh_Scene oScene(&m_oBlock);
        // AddTexture gives back an index and GetTexture turns it into the object. As the scene
        // starts empty, this is texture 0, the index the materials use below.
        Msh_Texture* poTexture = oScene.GetTexture(oScene.AddTexture("a", 0));
        poTexture->SetNumFiles(1);
        poTexture->SetFile("pics/a.tga", 0);
        // Material, mesh and element are made in step, so entry i of the blends gives material i
        // and mesh "m" + i. Tests lean on this: {1, 3} gives "m0" with blend 1 and "m1" with blend
        // 3.
        for (std::size_t i = 0; i < _vecBlends.size(); ++i)
        {
            const std::string strName = "m" + std::to_string(i);
            Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial(strName.c_str()));
            poMaterial->SetBlend(_vecBlends[i]);
            poMaterial->SetTexture(0);
            Msh_Mesh* poMesh = oScene.GetMesh(oScene.AddMesh(strName.c_str()));
            Msh_Element* poElement = poMesh->GetElement(poMesh->AddElement());
            // Works because one material is added per turn to a scene that had none, so its index
            // equals i.
            poElement->SetMaterial(static_cast<int>(i));
            poElement->SetNumWedges(2);
            // One wedge serves for both corners. The second starts from the values left by the
            // first, so just the fields that differ are written again: x, y, u and v.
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
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(oScene.Save(_szName), 0);
        // The name is relative to the working directory. A second call with the same name writes
        // over the first scene, so a test that needs two scenes at once must pass different names.
        return _szName;
    }
    // Runs a list on the device and gives the codes in the order they ran. Records of code None
    // are left out, so the expected lists in the tests name just the records that do something.
    std::vector<std::int32_t> m_fn_vecRunCodes(MultiAPI_CCommand* _poList)
    {
        // Drops what earlier lists or a buffer's construction recorded; without this the result
        // would mix them with the list under test.
        m_oDevice.m_vecRuns.clear();
        m_oDevice.m_fn_vExecute(_poList);
        std::vector<std::int32_t> vecCodes;
        for (std::int32_t iCode : m_oDevice.m_fn_vecCodes())
            if (iCode != MultiAPI_ECommand_None)
                vecCodes.push_back(iCode);
        return vecCodes;
    }

    // Declared first, so it is constructed before the block and the device and destroyed after
    // them.
    LogCapture m_oLog;
    Mem_CBlock m_oBlock{MEM_eBlockMode_WithFree, 0x100000, "draw3d test"};
    CapsDevice m_oDevice;
};

} // namespace

// The scene is built from the table itself, one material per row, so row i is checked against
// material i of the kit.
TEST_F(AnimBufferTest, MaterialsFollowTheBlendTableAndWhatTheDeviceBlends)
{
    struct SCase
    {
        // The blend written to the scene; the fields after it are what the device material must
        // hold. The rows are filled by position, so the order of these fields matters.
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
    // The string returned by the helper lives to the end of this statement, which is long enough
    // for the constructor to read the name but not for anyone to keep the pointer.
    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, m_fn_strSaveScene(vecBlends).c_str(), Draw3D_SAnimBufferArgs());
    Draw3D_CMaterialKit* poKit = oBuffer.m_fn_poGetMaterialKit();
    // An ASSERT, since the loop dereferences the material of each row and the kit gives null for
    // an index outside it.
    ASSERT_EQ(poKit->m_fn_iGetNumMaterial(), static_cast<std::int32_t>(std::size(aoCases)));
    for (std::size_t i = 0; i < std::size(aoCases); ++i)
    {
        const SCase& roCase = aoCases[i];
        const MultiAPI_CMaterial& roMaterial = *poKit->m_fn_poGetMaterial(static_cast<std::int32_t>(i));
        // Adds the scene blend to the failure message, since the checks below do not say which row
        // they belong to.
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
        // Compares addresses, not values: the stage points at the handle inside the kit's texture,
        // so a handle set later by a load is seen by the material without another pass over it.
        EXPECT_EQ(roMaterial.m_aoStages[0].m_piTextureHandle, &poKit->m_fn_poGetTexture(0)->m_iDeviceHandle);
        // Arguments 1 and 3, stage blend 0; flags 0x40 and 0x8 of the stage-flag argument 0x48.
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iColorOp, 0x2005);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iAlphaOp, 0x2005);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags, 0x48);
    }
    // The escapes are the single-byte Latin-1 degree sign and e acute, so the text must match byte
    // for byte. The count is one because a single row, blend 9, asks for 128.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Blending mode n\xb0 128 non support\xe9"), 1u);
}

TEST_F(AnimBufferTest, TexturesCarryTheirPathAndFlags)
{
    // Saved once and read again for each row; what changes between the buffers is the arguments
    // alone.
    const std::string strFile = m_fn_strSaveScene({3});
    struct SCase
    {
        // The expected flags are a sum. 0x2000000 is in each row, the kind adds (3 - kind) << 16,
        // and the texture flag adds bit 0. Kind 0 with the flag gives 0x2000000 + 0x30000 + 1 =
        // 0x2030001; kind 3 without it leaves 0x2000000, the dithering bit alone.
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
        // Construction with these arguments does not load the texture, so it has no device handle
        // yet.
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
        // Codes in the order the device must run them. Each load list starts with 1 and ends with
        // 2; between them the textures bit puts 3 and the images bit 7, textures first when both
        // are set. The release lists hold 6 and 8 in the same order, with nothing around them.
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
        // The helper clears the runs again, so the codes of the load list just run do not show up
        // here.
        EXPECT_EQ(m_fn_vecRunCodes(poKit->m_fn_poGetReleaseList()), roCase.m_vecRelease) << roCase.m_i32bfLists;
    }
}

TEST_F(AnimBufferTest, BuiltNowLoadsAtOnceAndReleasesAtTheEnd)
{
    const std::string strFile = m_fn_strSaveScene({3});
    Draw3D_SAnimBufferArgs oArgs;
    // Makes the constructor run the load lists itself, where the other tests run them by hand.
    oArgs.m_bBuildNow = 1;
    {
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        // Nothing ran on the device before the constructor, so the last code recorded is the last
        // thing the constructor ran.
        EXPECT_EQ(m_oDevice.m_fn_vecCodes().back(), MultiAPI_ECommand_EndLoad);
        // Cleared just before the scope closes, so what is recorded after it comes from the
        // buffer's destructor.
        m_oDevice.m_vecRuns.clear();
    }
    const std::vector<std::int32_t> vecCodes = m_oDevice.m_fn_vecCodes();
    // Asks for the texture release anywhere among the codes, so the order in which the destructor
    // releases things is left open.
    EXPECT_NE(std::find(vecCodes.begin(), vecCodes.end(), MultiAPI_ECommand_ReleaseTexture), vecCodes.end());

    // A device that keeps what it built lets the scene's wedges go; the records keep theirs.
    for (const std::int32_t bKeeps : {0, 1})
    {
        // Set before the buffer is constructed; oArgs still asks for building at once, which is
        // when the wedges can be let go.
        m_oDevice.m_oCaps.m_i32bfFlags = bKeeps != 0 ? DLC_DeviceCap_KeepsGeometry : 0;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        Msh_CModule& roModule = *oBuffer.m_fn_poGetScene()->GetAnimation(0)->GetLod(0)->GetModule(0);
        // Both sides are truth values: the scene's wedges must be gone when the device keeps its
        // geometry and must still be there when it does not.
        EXPECT_EQ(roModule.GetWedges() == nullptr, bKeeps != 0);
        EXPECT_EQ(oBuffer.m_fn_poGetAnim(0)->m_fn_poGetLOD(0)->m_fn_poGetModule(0)->m_fn_poGetElement(0)->m_fn_iGetNumVertices(), 2);
    }
}

TEST_F(AnimBufferTest, EveryMeshBecomesAnAnimationWithItsVerticesAndMaterial)
{
    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, m_fn_strSaveScene({1, 3}).c_str(), Draw3D_SAnimBufferArgs());
    ASSERT_EQ(oBuffer.m_fn_iGetNumAnims(), 2);
    // The second animation, so that a mix-up of indices shows: it must have the name and the
    // material of entry 1, not 0.
    Draw3D_CAnim* poAnim = oBuffer.m_fn_poGetAnim(1);
    EXPECT_STREQ(poAnim->m_fn_szGetName(), "m1");
    EXPECT_EQ(poAnim->m_fn_szGetCullingDescription(), nullptr);
    ASSERT_EQ(poAnim->m_fn_iGetNumLOD(), 1);
    ASSERT_EQ(poAnim->m_fn_poGetLOD(0)->m_fn_iGetNumModules(), 1);
    Draw3D_CModule* poModule = poAnim->m_fn_poGetLOD(0)->m_fn_poGetModule(0);
    ASSERT_EQ(poModule->m_fn_iGetNumElements(), 1);
    const Draw3D_CElement& roElement = *poModule->m_fn_poGetElement(0);
    // The same object, not an equal one: the element points into the kit, so a change to the kit's
    // material reaches it.
    EXPECT_EQ(roElement.m_fn_poGetMaterial(), oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(1));
    ASSERT_EQ(roElement.m_fn_iGetNumVertices(), 2);
    const MultiAPI_CVertex2DUT* poVertices = roElement.m_fn_poGetVertices();
    EXPECT_FLOAT_EQ(poVertices[0].u, 0.25f);
    // Positions are compared as differences, 64 - 0 and 32 - 0, so an offset common to both
    // vertices does not matter. The texture coordinates are compared as they stand.
    EXPECT_FLOAT_EQ(poVertices[1].x - poVertices[0].x, 64.0f);
    EXPECT_FLOAT_EQ(poVertices[1].y - poVertices[0].y, 32.0f);
    EXPECT_FLOAT_EQ(poVertices[1].u, 0.75f);
    EXPECT_FLOAT_EQ(poVertices[1].v, 1.0f);
    EXPECT_EQ(poVertices[0].m_uiColor, 0xFFFFFFFFu);

    // With two animations the index 2 is the first one past the end. It and -1 each give null and
    // one report, which makes the two counted below.
    EXPECT_EQ(oBuffer.m_fn_poGetAnim(2), nullptr);
    EXPECT_EQ(oBuffer.m_fn_poGetAnim(-1), nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameter."), 2u);
}

TEST_F(AnimBufferTest, StagesFollowTheStageTableAndTheDevicesStages)
{
    m_oDevice.m_oCaps.m_iNumStages = 2;
    // Adds one operation to those the mask already holds. It is the one stage blend 9 needs, as
    // the colour word of stage 1 shows further down; the 0x20 that stage blend 2 needs stays out.
    m_oDevice.m_oCaps.m_i32bfGouraudMask |= 0x20000;
    Msh_Scene oScene(&m_oBlock);
    oScene.AddTexture("a", 0);
    // A material of one stage whose blend the device lacks. It comes first in the scene, so it is
    // material 0 of the kit.
    oScene.GetMaterial(oScene.AddMaterial("unsupported"))->GetStage(0)->SetBlend(2);
    Msh_Material* poMaterial = oScene.GetMaterial(oScene.AddMaterial("two stages"));
    // The number of stages is set first, so that stage 1 is there to be filled in below.
    poMaterial->SetNumStages(2);
    poMaterial->GetStage(1)->SetBlend(9);
    poMaterial->GetStage(1)->SetCube(1);
    // Both stages ask for the environment, so that its refusal on stage 0 and its acceptance on
    // stage 1 can be told apart.
    poMaterial->GetStage(0)->SetCube(1);
    poMaterial->GetStage(0)->SetBias(1);
    ASSERT_EQ(oScene.Save("stages.msh"), 0);

    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, "stages.msh", Draw3D_SAnimBufferArgs());
    // Stage blend 2's operation is not one the device has: reported, modulate instead.
    const MultiAPI_CMaterial& roUnsupported = *oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(0);
    // The number in the report is decimal: 32 is the 0x20 missing from the mask.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Gouraud mode n\xb0 32 non support\xe9"), 1u);
    // 0x85 is 0x80 for the modulate that stands in, with 1 and 4 for arguments 1 and 3.
    EXPECT_EQ(roUnsupported.m_aoStages[0].m_iColorOp, 0x85);
    EXPECT_EQ(roUnsupported.m_aoStages[0].m_iAlphaOp, 0x11);

    const MultiAPI_CMaterial& roMaterial = *oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(1);
    ASSERT_EQ(roMaterial.m_iStageCount, 2);
    // With two stages both alpha words carry 0x40000000 as well; the material of one stage above
    // has a plain 0x11.
    EXPECT_EQ(roMaterial.m_aoStages[0].m_iAlphaOp, 0x40000011);
    EXPECT_EQ(roMaterial.m_aoStages[1].m_iAlphaOp, 0x40000018);
    EXPECT_EQ(roMaterial.m_aoStages[1].m_iColorOp, 0x20000 | 1 | 8); // arguments 1 and 4
    // Environment on stage 0 is reported and not set; on stage 1 it is, with clamping, as the
    // device has no cube maps.
    EXPECT_EQ(m_oLog.m_fn_uiCount("Environment should not be in stage 0."), 1u);
    // The masks pick out the bits in question, so that other stage flags may change without
    // breaking the test. 0x2000 marks the environment, 0x400 and 0x800 the clamping, together
    // 0x2c00.
    EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags & 0x2000, 0);
    EXPECT_EQ(roMaterial.m_aoStages[1].m_iFlags & 0x2c00, 0x2c00);
    EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags & 0x10, 0x10);
    // The scene bias is an index and not the value itself: 1 on stage 0 becomes -2.0, while stage
    // 1, whose bias was not touched, gets -0.5.
    EXPECT_FLOAT_EQ(roMaterial.m_aoStages[0].m_fMipBias, -2.0f);
    EXPECT_FLOAT_EQ(roMaterial.m_aoStages[1].m_fMipBias, -0.5f);

    Draw3D_SAnimBufferArgs oSingle;
    // The device still has two stages; this argument alone brings the material down to one.
    oSingle.m_iMultiStage = 0;
    Draw3D_CAnimBuffer oLimited(&m_oBlock, &m_oDevice, "stages.msh", oSingle);
    EXPECT_EQ(oLimited.m_fn_poGetMaterialKit()->m_fn_poGetMaterial(1)->m_iStageCount, 1);
}

TEST_F(AnimBufferTest, FilesItCannotReadGiveAnEmptyBuffer)
{
    {
        // The inner scope closes the stream, so the bytes are on disk before the buffer opens the
        // file.
        std::ofstream oFile("damaged.msh", std::ios::binary);
        oFile << "not a mesh file at all";
    }
    Draw3D_CAnimBuffer oDamaged(&m_oBlock, &m_oDevice, "damaged.msh", Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oDamaged.m_fn_iGetNumAnims(), 0);
    // A file that cannot be read still leaves a kit, with no textures in it. A null name, below,
    // leaves no kit at all, so callers must check for that before they use it.
    EXPECT_EQ(oDamaged.m_fn_poGetMaterialKit()->m_fn_iGetNumTextures(), 0);
    // Relies on no file of this name lying in the working directory.
    Draw3D_CAnimBuffer oMissing(&m_oBlock, &m_oDevice, "missing.msh", Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oMissing.m_fn_iGetNumAnims(), 0);
    Draw3D_CAnimBuffer oUnnamed(&m_oBlock, &m_oDevice, nullptr, Draw3D_SAnimBufferArgs());
    EXPECT_EQ(oUnnamed.m_fn_iGetNumAnims(), 0);
    EXPECT_EQ(oUnnamed.m_fn_poGetMaterialKit(), nullptr);
    EXPECT_TRUE(m_oLog.m_fn_bContains("3D Engine error : Null name for world MSH file."));
    // Lists of an empty buffer run nothing.
    EXPECT_TRUE(m_fn_vecRunCodes(oUnnamed.m_fn_poGetLoadList()).empty());
}

namespace {

// An observer that writes down what it is told.
class RecordingProgress : public Draw3D_CProgress
{
public:
    // Steps and totals are summed while the other calls are written down in order, because the
    // test cares about the sequence of the range calls but just the number of steps.
    void Step() override { ++m_iSteps; }
    void SetTotal(int _iTotal) override { m_iTotal = _iTotal; }
    // Records the call and leaves m_iSteps and m_iTotal alone, so the counts go on across resets
    // and from one buffer to the next.
    void Reset() override { m_vecCalls.push_back("reset"); }
    void AddToTotal(int _iCount) override { m_iTotal += _iCount; }
    void SetRangeEnd(float _fEnd) override
    {
        // The override replaces the base method, so it has to store the range in the base's field
        // itself.
        m_fRangeEnd = _fEnd;
        // to_string writes six decimals and the first four characters are kept: 0.5 becomes
        // "0.500000" and then "0.50". This holds for values from 0 up to below 10.
        m_vecCalls.push_back("end " + std::to_string(_fEnd).substr(0, 4));
    }
    void SetRangeStart(float _fStart) override
    {
        m_fRangeStart = _fStart;
        m_vecCalls.push_back("start " + std::to_string(_fStart).substr(0, 4));
    }

    int m_iSteps = 0;
    int m_iTotal = 0;
    std::vector<std::string> m_vecCalls;
};

} // namespace

TEST_F(AnimBufferTest, TheMeshSequenceArgumentChangesNothingWhenMeshesBecomeAnimations)
{
    const std::string strFile = m_fn_strSaveScene({1, 3});
    for (const std::int32_t bSequence : {0, 1})
    {
        Draw3D_SAnimBufferArgs oArgs;
        // The same file with the argument off and on must give the same two animations, named
        // after their meshes.
        oArgs.m_bMeshSequence = bSequence;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        ASSERT_EQ(oBuffer.m_fn_iGetNumAnims(), 2) << bSequence;
        EXPECT_STREQ(oBuffer.m_fn_poGetAnim(0)->m_fn_szGetName(), "m0");
        EXPECT_STREQ(oBuffer.m_fn_poGetAnim(1)->m_fn_szGetName(), "m1");
    }
    // An empty scene asks for the sequence, which has no mesh to make an animation of.
    {
        Msh_Scene oEmpty(&m_oBlock);
        ASSERT_EQ(oEmpty.Save("empty.msh"), 0);
    }
    Draw3D_SAnimBufferArgs oArgs;
    oArgs.m_bMeshSequence = 1;
    // The scene has no materials, so the buffer is told not to expect them; the last check asks
    // that no assert reached the log.
    oArgs.m_bMaterialsExpected = 0;
    Draw3D_CAnimBuffer oEmpty(&m_oBlock, &m_oDevice, "empty.msh", oArgs);
    EXPECT_EQ(oEmpty.m_fn_iGetNumAnims(), 0);
    EXPECT_EQ(oEmpty.m_fn_poGetProfile(), nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("ASSERT ! "), 0u);
}

// The path is turned into a generated scene with a single animation. Its 2000 vertices, two for
// each point of the strip, stand for 1000 points along the profile, far more than the 11 of the
// path.
TEST_F(AnimBufferTest, AFileOfOnlyAPathIsDrawnAsItsHeightProfile)
{
    {
        Msh_Scene oScene(&m_oBlock);
        // The callback gives heights that repeat 0, 5, 10 with the index, so the profile is not
        // flat.
        fnFillStraightSpline(*oScene.GetSpline(), 11, 10.0f, [](int i) { return 5.0f * static_cast<float>(i % 3); });
        ASSERT_EQ(oScene.Save("path.msh"), 0);
    }
    {
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, "path.msh", Draw3D_SAnimBufferArgs());
        ASSERT_NE(oBuffer.m_fn_poGetProfile(), nullptr);
        // The buffer now shows the profile's scene in place of the one read, while the file name
        // below remains that of the path.
        EXPECT_EQ(oBuffer.m_fn_poGetScene(), oBuffer.m_fn_poGetProfile()->GetScene());
        EXPECT_STREQ(oBuffer.m_fn_szGetFileName(), "path.msh");
        ASSERT_EQ(oBuffer.m_fn_iGetNumAnims(), 1);
        Draw3D_CAnim& roAnim = *oBuffer.m_fn_poGetAnim(0);
        EXPECT_STREQ(roAnim.m_fn_szGetName(), MSH_PROFILE_NAME);
        // A strip of two wedges per vertex, drawn with the profile picture.
        EXPECT_EQ(roAnim.m_fn_poGetLOD(0)->m_fn_poGetModule(0)->m_fn_poGetElement(0)->m_fn_iGetNumVertices(), 2000);
        const MultiAPI_CTexture& roTexture = *oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetTexture(0);
        EXPECT_STREQ(roTexture.m_fn_szGetName(), "./Textures/box/profil.tga");
    }
    // A path without length stays the file's scene.
    {
        Msh_Scene oScene(&m_oBlock);
        // Two points with zero spacing give a path of length 0, which has no profile to draw.
        // There is no mesh either, so the buffer ends up without animations.
        fnFillStraightSpline(*oScene.GetSpline(), 2, 0.0f, [](int) { return 0.0f; });
        ASSERT_EQ(oScene.Save("point.msh"), 0);
    }
    Draw3D_SAnimBufferArgs oArgs;
    oArgs.m_bMaterialsExpected = 0;
    Draw3D_CAnimBuffer oPoint(&m_oBlock, &m_oDevice, "point.msh", oArgs);
    EXPECT_EQ(oPoint.m_fn_poGetProfile(), nullptr);
    EXPECT_EQ(oPoint.m_fn_iGetNumAnims(), 0);
}

TEST_F(AnimBufferTest, TheSceneLightsFillTheLightKitUpToFour)
{
    struct SCase
    {
        int m_iNumLights;
        std::int32_t m_iNumRecords;
        std::size_t m_uiReports;
    };
    // Four lights fit, yet give one report: it comes from the fourth light's type. Six lights give
    // no more than that, as lights five and six have types 1 and 2 and are left out past the limit
    // without a report.
    for (const SCase& roCase : {SCase{3, 3, 0}, SCase{4, 4, 1}, SCase{6, 4, 1}})
    {
        SCOPED_TRACE(roCase.m_iNumLights);
        const std::string strFile = "lights" + std::to_string(roCase.m_iNumLights) + ".msh";
        {
            Msh_Scene oScene(&m_oBlock);
            for (int i = 0; i < roCase.m_iNumLights; ++i)
            {
                // i % 4 + 1 below makes the types run 1, 2, 3, 4, 1, 2, while the third diffuse
                // component is set to i, so that a record can be traced back to its light.
                Msh_CLight* poLight = oScene.GetLight(oScene.AddLight(("light" + std::to_string(i)).c_str()));
                // Types 1, 2, 3, then one the device has no kind for.
                poLight->SetType(i % 4 + 1);
                poLight->SetDiffuse(0.5f, 0.25f, static_cast<float>(i));
                poLight->SetAmbient(0.1f, 0.2f, 0.3f);
                poLight->SetSpecular(1.0f, 1.0f, 1.0f);
                poLight->SetPosition(1.0f, 2.0f, 3.0f);
                poLight->SetDirection(0.0f, -1.0f, 0.0f);
            }
            ASSERT_EQ(oScene.Save(strFile.c_str()), 0);
        }
        // A capture for this row alone, so its reports are counted from zero and not added to
        // those of the rows before.
        LogCapture oLog("lights");
        Draw3D_SAnimBufferArgs oArgs;
        oArgs.m_bMaterialsExpected = 0;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, strFile.c_str(), oArgs);
        const Draw3D_CLightKit& roKit = *oBuffer.m_fn_poGetLightKit();
        EXPECT_EQ(oLog.m_fn_uiCount("MaterialKit : Bad parameter ! !"), roCase.m_uiReports);
        EXPECT_EQ(roKit.m_fn_poGetBuffer(), &oBuffer);
        // An ASSERT, because this number bounds the loop below, which reads a table of four
        // entries.
        ASSERT_EQ(roKit.m_oLightScene.m_iNumLights, roCase.m_iNumRecords);
        EXPECT_EQ(roKit.m_oSecondLightScene.m_iNumLights, 0);
        EXPECT_EQ(roKit.m_oLightScene.m_iHeader, 0);

        struct SKind
        {
            std::int32_t m_iKind;
            float m_fPositionX, m_fDirectionY;
        };
        // One entry per scene type, in order. Type 1 keeps its position and no direction, type 2
        // both, type 3 becomes kind 4 with a direction alone, and type 4 gives kind 0 with
        // neither. A dropped field must read 0, although the scene sets both for each light.
        const SKind aoKinds[] = {{1, 1.0f, 0.0f}, {2, 1.0f, -1.0f}, {4, 0.0f, -1.0f}, {0, 0.0f, 0.0f}};
        for (std::int32_t i = 0; i < roKit.m_oLightScene.m_iNumLights; ++i)
        {
            const Draw3D_CLight& roLight = roKit.m_oLightScene.m_aoLights[i];
            EXPECT_EQ(roLight.m_iKind, aoKinds[i].m_iKind) << i;
            EXPECT_EQ(roLight.m_afPosition[0], aoKinds[i].m_fPositionX) << i;
            EXPECT_EQ(roLight.m_afDirection[1], aoKinds[i].m_fDirectionY) << i;
            // The light's own index, which shows that the records keep the order of the scene.
            EXPECT_EQ(roLight.m_afDiffuse[2], static_cast<float>(i));
            EXPECT_EQ(roLight.m_afAmbient[1], 0.2f);
            EXPECT_EQ(roLight.m_afSpecular[0], 1.0f);
            // Range, falloff and attenuation are not set in the scene above; each record gets
            // these same values whatever its kind.
            EXPECT_EQ(roLight.m_fRange, 100.0f);
            EXPECT_EQ(roLight.m_fFalloff, 1.0f);
            EXPECT_EQ(roLight.m_afAttenuation[0], 1.0f);
            EXPECT_EQ(roLight.m_afAttenuation[1], 0.0f);
            EXPECT_EQ(roLight.m_afAttenuation[2], 0.0f);
        }
    }
}

TEST_F(AnimBufferTest, QualityChoosesTheFirstLevelOfDetailKept)
{
    {
        Msh_Scene oScene(&m_oBlock);
        // The animation with five levels comes first, so it is animation 0 and the one with two is
        // animation 1.
        for (const int iNumLods : {5, 2})
        {
            Msh_CAnimation* poAnimation = oScene.GetAnimation(oScene.AddAnimation(("lods" + std::to_string(iNumLods)).c_str()));
            // The modules hold nothing but a name, which says what level they were before any were
            // cut away.
            for (int l = 0; l < iNumLods; ++l)
                poAnimation->GetLod(poAnimation->AddLod(l))->AddModule(("level" + std::to_string(l)).c_str());
        }
        ASSERT_EQ(oScene.Save("lods.msh"), 0);
    }
    struct SCase
    {
        std::int32_t m_iQuality;
        std::int32_t m_iFiveLevels, m_iTwoLevels;
        const char* m_szFirstKept;
    };
    // Quality q drops 3 - q levels from the front but leaves at least one. At quality 0 three go:
    // five levels become two, starting with "level3", and two levels become one.
    for (const SCase& roCase : {SCase{3, 5, 2, "level0"}, SCase{2, 4, 1, "level1"}, SCase{0, 2, 1, "level3"}})
    {
        Draw3D_SAnimBufferArgs oArgs;
        oArgs.m_iQuality = roCase.m_iQuality;
        oArgs.m_bMaterialsExpected = 0;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, "lods.msh", oArgs);
        ASSERT_EQ(oBuffer.m_fn_iGetNumAnims(), 2);
        EXPECT_EQ(oBuffer.m_fn_poGetAnim(0)->m_fn_iGetNumLOD(), roCase.m_iFiveLevels) << roCase.m_iQuality;
        EXPECT_EQ(oBuffer.m_fn_poGetAnim(1)->m_fn_iGetNumLOD(), roCase.m_iTwoLevels) << roCase.m_iQuality;
        // The levels are cut from the scene itself, so the first one kept has moved to index 0.
        EXPECT_STREQ(oBuffer.m_fn_poGetScene()->GetAnimation(0)->GetLod(0)->GetModule(0)->GetName(), roCase.m_szFirstKept);
        // One link per level in the animation's lists, one per animation in the buffer's.
        const Draw3D_CAnim& roAnim = *oBuffer.m_fn_poGetAnim(0);
        EXPECT_EQ(roAnim.m_iUseCount, 0);
        EXPECT_EQ(roAnim.m_bLoaded, 0);
        EXPECT_EQ(roAnim.m_iIdleFrames, 0);
        // Counts just the Execute records, as the list may hold others beside its links to the
        // levels.
        int iLinks = 0;
        for (const MultiAPI_CCommand* poLink = oBuffer.m_fn_poGetAnim(0)->m_fn_poGetLoadList(); poLink != nullptr; poLink = poLink->next)
            iLinks += poLink->code == MultiAPI_ECommand_Execute ? 1 : 0;
        EXPECT_EQ(iLinks, roCase.m_iFiveLevels);
        // Two animations make two records: the head and the one after it, which ends the list.
        EXPECT_EQ(oBuffer.m_fn_poGetLoadList()->next->next, nullptr);
    }
}

TEST_F(AnimBufferTest, CompressedModulesShareADecompressionBufferReleasedAtTheEnd)
{
    {
        Msh_Scene oScene(&m_oBlock);
        // Starts from the usual one-mesh scene and reads it back, as the helper gives a file and
        // not a scene.
        EXPECT_EQ(oScene.Load(m_fn_strSaveScene({1}).c_str()), 0);
        // The meshes have to become animations first, since it is an animation that is compressed
        // on the next line.
        oScene.MakeAnimationsFromMeshes();
        oScene.GetAnimation(0)->Compress(8, 8, 4);
        // Without a size above 0 there would be nothing to decompress, and the checks on the
        // shared buffer would prove nothing.
        ASSERT_GT(oScene.GetMaxDecompressedSize(), 0);
        ASSERT_EQ(oScene.Save("packed.msh"), 0);
    }
    struct SCase
    {
        std::int32_t m_bGlobal;
        std::int32_t m_i32bfDeviceFlags;
        std::int32_t m_i32bfFlags;
    };
    // The flags are 0x200 in both rows with a shared buffer, and a device that keeps its geometry
    // adds 7, giving 0x207. The last row asks for no shared buffer, so its flags are not compared.
    for (const SCase& roCase : {SCase{1, 0, 0x200}, SCase{1, DLC_DeviceCap_KeepsGeometry, 0x207}, SCase{0, 0, 0}})
    {
        SCOPED_TRACE(roCase.m_i32bfDeviceFlags);
        m_oDevice.m_oCaps.m_i32bfFlags = roCase.m_i32bfDeviceFlags;
        Draw3D_SAnimBufferArgs oArgs;
        oArgs.m_bGlobalDecompression = roCase.m_bGlobal;
        // Outlives the buffer so that the address can be compared after the destructor has run. By
        // then it points at freed storage and must not be dereferenced.
        void* pReleased = nullptr;
        {
            Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, "packed.msh", oArgs);
            Draw3D_CCompressionBuffer* poCompression = oBuffer.m_fn_poGetCompressionBuffer();
            ASSERT_EQ(poCompression != nullptr, roCase.m_bGlobal != 0);
            if (poCompression != nullptr)
            {
                EXPECT_EQ(poCompression->m_i32Flags, roCase.m_i32bfFlags);
                EXPECT_EQ(poCompression->m_oList.m_iStride, 24);
                EXPECT_EQ(poCompression->m_oList.m_iPrimitiveCount, 0);
                // One vertex is added after a division that rounds down, so the list is large
                // enough for any size: 48 bytes give 3 vertices and 50 bytes also 3, at 24 bytes
                // each.
                EXPECT_EQ(poCompression->m_oList.m_iVertexCount, oBuffer.m_fn_poGetScene()->GetMaxDecompressedSize() / 24 + 1);
                pReleased = &poCompression->m_oList;
            }
            // Leaves just what the destructor runs when the scope closes on the next line.
            m_oDevice.m_vecRuns.clear();
        }
        const std::vector<std::int32_t> vecCodes = m_oDevice.m_fn_vecCodes();
        // The count is exact, so a shared buffer released twice would fail here; the ASSERT also
        // guards the access to entry 0 below.
        ASSERT_EQ(vecCodes.size(), roCase.m_bGlobal != 0 ? 1u : 0u);
        if (roCase.m_bGlobal != 0)
        {
            EXPECT_EQ(vecCodes[0], 81);
            EXPECT_EQ(m_oDevice.m_vecRuns[0].m_pData, pReleased);
        }
    }
}

TEST_F(AnimBufferTest, AnObserverFollowsLoadingInItsFirstHalfAndTheTexturesInItsSecond)
{
    RecordingProgress oSecond;
    RecordingProgress oProgress;
    // Chained to the first observer before loading, so that both receive the totals. The observers
    // are declared before the buffer and so outlive it.
    oProgress.m_poSecond = &oSecond;
    Draw3D_SAnimBufferArgs oArgs;
    oArgs.m_poProgress = &oProgress;
    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, m_fn_strSaveScene({1, 3}).c_str(), oArgs);
    EXPECT_EQ(oProgress.m_vecCalls,
              (std::vector<std::string>{"reset", "start 0.00", "end 0.50", "reset", "end 1.00", "start 0.50"}));
    // One texture and two elements: one more step each for each observer, made as the device
    // runs the lists.
    EXPECT_EQ(oProgress.m_iTotal, 3);
    // 1 texture + 2 elements = 3, the same total for both observers.
    EXPECT_EQ(oSecond.m_iTotal, 3);
    m_oDevice.m_fn_vExecute(oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetLoadList());
    // The load list steps the first observer and the release list the second, so neither may move
    // when the other's list runs. One texture makes one step in each.
    EXPECT_EQ(oProgress.m_iSteps, 1);
    EXPECT_EQ(oSecond.m_iSteps, 0);
    m_oDevice.m_fn_vExecute(oBuffer.m_fn_poGetMaterialKit()->m_fn_poGetReleaseList());
    EXPECT_EQ(oSecond.m_iSteps, 1);
    EXPECT_EQ(oBuffer.m_fn_poGetScene()->m_poProgress, &oProgress);

    // Built now, the observer starts afresh once the lists ran.
    oArgs.m_bBuildNow = 1;
    // Empties the list of calls but not the counters: m_iSteps is still 1 from the load list run
    // above.
    oProgress.m_vecCalls.clear();
    // Building now runs the lists in the constructor, which adds a step for the texture and one
    // for the single element: 1 + 1 + 1 = 3.
    Draw3D_CAnimBuffer oNow(&m_oBlock, &m_oDevice, m_fn_strSaveScene({1}).c_str(), oArgs);
    EXPECT_EQ(oProgress.m_vecCalls.back(), "reset");
    // The texture, and the element of the animation built now.
    EXPECT_EQ(oProgress.m_iSteps, 3);
}

TEST_F(AnimBufferTest, TheTraceSwitchLogsEachLoad)
{
    const std::string strFile = m_fn_strSaveScene({1});
    {
        // A buffer built and destroyed with the switch as the test finds it, to show that nothing
        // is traced unless asked.
        Draw3D_CAnimBuffer oQuiet(&m_oBlock, &m_oDevice, strFile.c_str(), Draw3D_SAnimBufferArgs());
    }
    EXPECT_FALSE(m_oLog.m_fn_bContains("[msh]"));
    Log_fnSetTrace(true);
    {
        Draw3D_CAnimBuffer oTraced(&m_oBlock, &m_oDevice, strFile.c_str(), Draw3D_SAnimBufferArgs());
    }
    // The switch is not part of the fixture, so it is put back before the checks; a later test
    // that expects silence would otherwise find it on.
    Log_fnSetTrace(false);
    EXPECT_TRUE(m_oLog.m_fn_bContains("[msh] scene.msh : Loading\n"));
    EXPECT_TRUE(m_oLog.m_fn_bContains("[msh] scene.msh : Loaded !\n"));
}

TEST_F(AnimBufferTest, EveryTextureStartsMarkedForDithering)
{
    Draw3D_SAnimBufferArgs oArgs;
    // Kind 3 and a cleared texture flag add no bits of their own, so the flags can be compared
    // with the dithering bit alone.
    oArgs.m_iTextureKind = 3;
    oArgs.m_bTextureFlag = 0;
    Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, m_fn_strSaveScene({1}).c_str(), oArgs);
    Draw3D_CMaterialKit& roKit = *oBuffer.m_fn_poGetMaterialKit();
    MultiAPI_CTexture& roTexture = *roKit.m_fn_poGetTexture(0);
    EXPECT_EQ(roTexture.m_iFlags, DLC_TexFlag_Dithering);
    // Setting it a second time must change nothing; clearing it below must leave no flag behind.
    roKit.m_fn_vSetDithering(true);
    EXPECT_EQ(roTexture.m_iFlags, DLC_TexFlag_Dithering);
    roKit.m_fn_vSetDithering(false);
    EXPECT_EQ(roTexture.m_iFlags, 0);
    // Indices outside the kit are reported and give nothing.
    EXPECT_EQ(roKit.m_fn_poGetTexture(1), nullptr);
    // Index 1, in a kit of one texture, and -1 make the two reports counted below.
    EXPECT_EQ(roKit.m_fn_poGetMaterial(-1), nullptr);
    EXPECT_EQ(m_oLog.m_fn_uiCount("Bad parameter."), 2u);
}

TEST_F(AnimBufferTest, TheDevicesTextureCapsDecideWrapEnvironmentAndFormats)
{
    {
        Msh_Scene oScene(&m_oBlock);
        // The textures take indices 0 to 3 in this order; the stages and materials below refer to
        // them by number.
        for (const char* szName : {"base", "detail", "cutout", "glass"})
            oScene.AddTexture(szName, 0);
        oScene.GetTexture(1)->SetCubeEnvironment();
        Msh_Material* poTwoStages = oScene.GetMaterial(oScene.AddMaterial("two stages"));
        poTwoStages->SetNumStages(2);
        Msh_CMaterialStage* poStage = poTwoStages->GetStage(0);
        // The two stages wrap in opposite directions, so the expected flags show which bit belongs
        // to which: 0x400 for the first argument here, 0x800 for the second on stage 1.
        poStage->SetWrap(1, 0);
        poStage->SetBlend(12); // beyond the stage blends
        poStage->SetTexture(0);
        poStage = poTwoStages->GetStage(1);
        poStage->SetWrap(0, 1);
        poStage->SetCube(1);
        poStage->SetBlend(1);
        poStage->SetTexture(1);
        oScene.GetMaterial(oScene.AddMaterial("cutout"))->SetBlend(2);
        oScene.GetMaterial(1)->SetTexture(2);
        oScene.GetMaterial(oScene.AddMaterial("glass"))->SetBlend(3);
        oScene.GetMaterial(2)->SetTexture(3);
        ASSERT_EQ(oScene.Save("caps.msh"), 0);
    }
    m_oDevice.m_oCaps.m_iNumStages = 2;
    // All bits set, so no stage operation is refused and the colour words depend on the stage
    // blends alone.
    m_oDevice.m_oCaps.m_i32bfGouraudMask = ~0;
    struct SCase
    {
        std::int32_t m_i32bfTextureCaps;
        std::int32_t m_iStage0Wrap, m_iStage1Flags, m_iCubeTextureFlag;
        std::size_t m_uiTexGenReports;
    };
    // With the caps, 0x2800 is the environment's 0x2000 and stage 1's own wrap bit 0x800. Without
    // them stage 0 gets both wrap bits, 0x400 + 0x800 = 0xc00, although the scene asked for one,
    // stage 1 gets 0x2c00, and the cube texture loses its 0x200.
    const SCase aoCases[] = {
        {DLC_TexCap_CubeEnvironment | DLC_TexCap_TexGenReflection | DLC_TexCap_SeparateWrap, 0x400, 0x2800, 0x200, 0},
        {0, 0xc00, 0x2c00, 0, 4},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_i32bfTextureCaps);
        m_oDevice.m_oCaps.m_i32bfTextureCaps = roCase.m_i32bfTextureCaps;
        LogCapture oLog("caps");
        Draw3D_SAnimBufferArgs oArgs;
        oArgs.m_iTextureFormatMode = DLC_TexFormat_PerStage;
        // No stage flags from the arguments, so the flags compared below come from the scene and
        // the caps alone.
        oArgs.m_i32bfStageFlags = 0;
        oArgs.m_bTextureFlag = 0;
        oArgs.m_iTextureKind = 3;
        Draw3D_CAnimBuffer oBuffer(&m_oBlock, &m_oDevice, "caps.msh", oArgs);
        Draw3D_CMaterialKit& roKit = *oBuffer.m_fn_poGetMaterialKit();
        const MultiAPI_CMaterial& roMaterial = *roKit.m_fn_poGetMaterial(0);
        ASSERT_EQ(roMaterial.m_iStageCount, 2);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iFlags, roCase.m_iStage0Wrap);
        EXPECT_EQ(roMaterial.m_aoStages[1].m_iFlags, roCase.m_iStage1Flags);
        // Texture 1 is the one marked as a cube environment; the mark reaches the device texture
        // when the caps allow it.
        EXPECT_EQ(roKit.m_fn_poGetTexture(1)->m_iFlags, DLC_TexFlag_Dithering | roCase.m_iCubeTextureFlag);
        EXPECT_EQ(oLog.m_fn_uiCount("Cette carte n'as pas le texgen???"), roCase.m_uiTexGenReports);
        // A stage blend beyond the table: alpha word 5 and no colour bit beside the arguments.
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iColorOp, 1 | 4);
        EXPECT_EQ(roMaterial.m_aoStages[0].m_iAlphaOp, 5);
        EXPECT_EQ(roMaterial.m_aoStages[1].m_iColorOp, 0x10 | 1 | 8); // a second stage's arguments 1 and 4
        // Per-stage formats: the first of several stages and alpha blending 16, binary alpha 8,
        // the rest 4.
        EXPECT_EQ(roKit.m_fn_poGetTexture(0)->m_iFormat, 16);
        // Texture 1 belongs to the second stage and gets 4, texture 2 to "cutout" with blend 2 and
        // gets 8, and texture 3 to "glass" with blend 3 and gets 16. The caps do not change this,
        // so both rows expect the same.
        EXPECT_EQ(roKit.m_fn_poGetTexture(1)->m_iFormat, 4);
        EXPECT_EQ(roKit.m_fn_poGetTexture(2)->m_iFormat, 8);
        EXPECT_EQ(roKit.m_fn_poGetTexture(3)->m_iFormat, 16);
    }
}
