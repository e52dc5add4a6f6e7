// The animation buffer: a mesh scene file loaded and turned into the drawing layer's records.
#include "gui/draw3d/AnimBuffer.h"

#include "gui/draw/Device.h"
#include "gui/draw3d/Progress.h"
#include "gui/draw3d/Report.h"
#include "mesh/Animation.h"
#include "mesh/Profile.h"
#include "mesh/Scene.h"
#include "mesh/Spline.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"

#include <cstring>

namespace
{
// The names and frame rate of the animation a mesh sequence becomes.
constexpr const char* SEQUENCE_ANIMATION = "animation";
constexpr const char* SEQUENCE_MODULE = "module";
// Reaches the scene only through the mesh-sequence fallback in the constructor. A frame is picked
// as rate × time, truncated, so at 24 a time of 0.5 falls on frame 12.
constexpr float SEQUENCE_FRAME_RATE = 24.0f;
// The resolution of the height profile a path becomes.
constexpr int PROFILE_VERTICES = 1000;
// The first level of detail a scene keeps is 3 - quality.
constexpr int BEST_QUALITY = 3;
// The decompression buffer's vertices, and the flags a device that keeps its geometry adds.
constexpr std::int32_t COMPRESSION_VERTEX_SIZE = 24;
constexpr std::int32_t COMPRESSION_FLAGS_KEPT = 7;

// Without a device the caller gets a default-constructed record, so the flag tests below need no
// null check of their own.
MultiAPI_CDeviceCaps fn_oGetCaps(MultiAPI_CDevice* _poDevice)
{
    MultiAPI_CDeviceCaps oCaps;
    if (_poDevice != nullptr)
        _poDevice->m_fn_vGetCaps(&oCaps);
    return oCaps;
}
} // namespace

// The order of the steps matters. The scene must have its animations before they are counted, and
// the decompression buffer and both kits must exist before the build context takes raw pointers to
// them for the animation records.
Draw3D_CAnimBuffer::Draw3D_CAnimBuffer(Mem_CBlock* _poMemoryBlock, MultiAPI_CDevice* _poDevice, const char* _szMSHFileName,
                                       const Draw3D_SAnimBufferArgs& _roArgs)
    : m_poMemoryBlock(_poMemoryBlock), m_poDevice(_poDevice), m_bBuildNow(_roArgs.m_bBuildNow),
      m_bGlobalDecompression(_roArgs.m_bGlobalDecompression), m_bLocalDecompression(_roArgs.m_bLocalDecompression),
      m_bTransparencySorting(_roArgs.m_bTransparencySorting), m_poProgress(_roArgs.m_poProgress)
{
    VZ_ASSERT(_szMSHFileName != nullptr, "3D Engine error : Null name for world MSH file.");
    // A null name leaves the string empty, and the constructor then stops at the empty-name test
    // further down.
    if (_szMSHFileName != nullptr)
        m_strFileName = _szMSHFileName;
    if (Log_fnIsTraceOn())
        Log_fnRaw(Basic_fnFormat("[msh] %s : Loading\n", m_strFileName.c_str()));

    m_poFileScene = std::make_unique<Msh_Scene>(m_poMemoryBlock);
    // m_poScene does not own what it points to: it refers to the file's scene here, and to the
    // profile's scene once m_fn_vLoadScene has swapped them.
    m_poScene = m_poFileScene.get();
    m_poScene->SetPathMode(_roArgs.m_iPathMode);
    // Higher quality keeps finer levels: quality 3 starts at level 0, quality 1 at level 2.
    m_poScene->m_iFirstLod = BEST_QUALITY - _roArgs.m_iQuality;
    m_poScene->m_poProgress = _roArgs.m_poProgress;
    m_poScene->m_bHeightTint = _roArgs.m_bHeightTint;
    m_poScene->m_fHeightTintLevel = _roArgs.m_fHeightTintLevel;
    m_poScene->m_bDarkPrelight = _roArgs.m_bDarkPrelight;

    // Loading reports into the first half of the observer's range, building into the second.
    Draw3D_CProgress* poProgress = _roArgs.m_poProgress;
    // Both ends are copied before the observer is touched, because the second half needs them
    // after loading. A range of 0 to 100 gives 0 to 50 for loading and 50 to 100 for building.
    const float fRangeStart = poProgress != nullptr ? poProgress->m_fRangeStart : 0.0f;
    const float fRangeEnd = poProgress != nullptr ? poProgress->m_fRangeEnd : 0.0f;
    const float fRangeMiddle = (fRangeStart + fRangeEnd) / 2.0f;
    if (poProgress != nullptr)
    {
        poProgress->Reset();
        poProgress->SetRangeStart(fRangeStart);
        poProgress->SetRangeEnd(fRangeMiddle);
    }
    // Leaving here keeps the material kit null and builds no animation records, which is why the
    // destructor tests the kit before it runs any release list.
    if (m_strFileName.empty())
        return;

    m_fn_vLoadScene(_szMSHFileName);
    if (poProgress != nullptr)
    {
        poProgress->Reset();
        poProgress->SetRangeEnd(fRangeEnd);
        poProgress->SetRangeStart(fRangeMiddle);
    }
    // Runs before the count below, so the mesh-sequence choice takes effect only when this call
    // still leaves the scene without an animation.
    m_poScene->MakeAnimationsFromMeshes();
    // When either condition fails the pointer stays null, and the context hands that null on to
    // the records.
    if (m_bGlobalDecompression != 0 && m_poScene->GetMaxDecompressedSize() > 0)
        m_fn_vBuildCompressionBuffer();
    if (m_poScene->GetNumAnimations() == 0)
    {
        if (_roArgs.m_bMeshSequence != 0)
            m_poScene->MakeAnimationFromMeshSequence(SEQUENCE_ANIMATION, SEQUENCE_MODULE, SEQUENCE_FRAME_RATE);
        else
            m_poScene->MakeAnimationsFromMeshes();
    }

    Draw3D_SMaterialKitArgs oKitArgs;
    oKitArgs.m_iTextureFormatMode = _roArgs.m_iTextureFormatMode;
    oKitArgs.m_iTextureKind = _roArgs.m_iTextureKind;
    oKitArgs.m_poProgress = poProgress;
    oKitArgs.m_iMultiStage = _roArgs.m_iMultiStage;
    oKitArgs.m_bTextureFlag = _roArgs.m_bTextureFlag;
    oKitArgs.m_i32bfStageFlags = _roArgs.m_i32bfStageFlags;
    oKitArgs.m_i32bfTextureLists = _roArgs.m_i32bfTextureLists;
    m_poMaterialKit = std::make_unique<Draw3D_CMaterialKit>(this, *m_poScene, m_poDevice, oKitArgs);
    m_poLightKit = std::make_unique<Draw3D_CLightKit>(this, *m_poScene);

    // Read only now, after the fallbacks above may have added animations. It is also the bound
    // that later index checks use, so it must stay equal to the size of m_vecAnims.
    m_iNumAnims = m_poScene->GetNumAnimations();
    const std::int32_t iNumMaterials = m_poMaterialKit->m_fn_iGetNumMaterial();
    Draw3D_SBuildContext oContext;
    oContext.m_poDevice = m_poDevice;
    for (std::int32_t i = 0; i < iNumMaterials; ++i)
        oContext.m_vecMaterials.push_back(m_poMaterialKit->m_fn_poGetMaterial(i));
    oContext.m_poLightKit = m_poLightKit.get();
    oContext.m_poCompressionBuffer = m_poCompressionBuffer.get();
    // Only the character pointer is passed, and each module keeps a copy of the context, so
    // m_strFileName must not change while the records live.
    oContext.m_szFileName = m_strFileName.c_str();
    oContext.m_bLocalDecompression = m_bLocalDecompression;
    oContext.m_bGlobalDecompression = m_bGlobalDecompression;
    oContext.m_poProgress = m_poProgress;
    oContext.m_bSorting = m_bTransparencySorting;
    for (std::int32_t i = 0; i < m_iNumAnims; ++i)
    {
        // The condition states what should hold: it is false when materials are expected and the
        // count is 0. Both checks sit inside the loop, so they repeat for each animation and do
        // not run for a scene with none.
        VZ_WARNING(!(_roArgs.m_bMaterialsExpected && iNumMaterials == 0),
                   Basic_fnFormat("MSH should contain materials :%s.", _szMSHFileName));
        VZ_WARNING(!(!_roArgs.m_bMaterialsExpected && iNumMaterials > 0),
                   Basic_fnFormat("MSH should not contain materials :%s.", _szMSHFileName));
        m_vecAnims.push_back(std::make_unique<Draw3D_CAnim>(this, *m_poScene->GetAnimation(i), oContext));
    }
    // Both vectors get their full size before linking, because the nodes point at their neighbours
    // inside the same vector. Growing either one later would move the nodes and leave those links
    // dangling.
    m_vecLoadList.resize(m_vecAnims.size());
    m_vecReleaseList.resize(m_vecAnims.size());
    for (std::size_t i = 0; i < m_vecAnims.size(); ++i)
    {
        // Each node runs one animation's list and then passes to the next node. With three
        // animations the chain is 0, 1, 2, then null.
        m_vecLoadList[i].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecAnims[i]->m_fn_poGetLoadList(),
                                   i + 1 < m_vecAnims.size() ? &m_vecLoadList[i + 1] : nullptr);
        m_vecReleaseList[i].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecAnims[i]->m_fn_poGetReleaseList(),
                                      i + 1 < m_vecAnims.size() ? &m_vecReleaseList[i + 1] : nullptr);
    }

    // The destructor tests the same flag and device before running the release lists, so the two
    // conditions have to change together.
    if (m_bBuildNow != 0 && m_poDevice != nullptr)
    {
        m_poDevice->m_fn_vExecute(m_fn_poGetLoadList());
        m_poDevice->m_fn_vExecute(m_poMaterialKit->m_fn_poGetLoadList());
        if (poProgress != nullptr)
            poProgress->Reset();
        // A device that keeps its own copy of what was built lets the scene's buffers go (the
        // records hold their own vertices).
        if (_roArgs.m_bReleaseGeometry != 0 && (fn_oGetCaps(m_poDevice).m_i32bfFlags & DLC_DeviceCap_KeepsGeometry) != 0)
            m_poScene->ReleaseGeometryBuffers(0, 1);
    }
    if (Log_fnIsTraceOn())
        Log_fnRaw(Basic_fnFormat("[msh] %s : Loaded !\n", m_strFileName.c_str()));
}

// On return m_poScene refers either to the file's scene or to the scene of a built profile, and
// just one of the two owners is still held. The destructor relies on this to choose what to
// release.
void Draw3D_CAnimBuffer::m_fn_vLoadScene(const char* _szMSHFileName)
{
    // A file that does not load leaves the scene as the mesh library left it, reported there.
    m_poFileScene->Load(_szMSHFileName);
    const Msh_Spline* poSpline = m_poFileScene->GetSpline();
    // A scene with at least one mesh is kept as it is, even when it also has a path; a path of
    // zero length is not drawn either.
    if (poSpline == nullptr || poSpline->m_fn_fGetLength() <= 0.0f || m_poFileScene->GetNumMeshes() != 0)
        return;
    // Only a path: the stage's height profile is drawn instead.
    m_poProfile = std::make_unique<Msh_Profile>(m_poMemoryBlock);
    m_poProfile->SetSpline(poSpline);
    m_poProfile->SetNumVertices(PROFILE_VERTICES);
    m_poProfile->Build();
    // The path goes with the file's scene.
    m_poProfile->SetSpline(nullptr);
    if (m_poProfile->GetScene() == nullptr)
    {
        // The profile builder reported why; the file's scene stays.
        m_poProfile.reset();
        return;
    }
    // From here until the assignment below, m_poScene still points at the scene being destroyed,
    // so nothing may read it in between.
    m_poFileScene->Release();
    m_poFileScene.reset();
    m_poScene = m_poProfile->GetScene();
}

void Draw3D_CAnimBuffer::m_fn_vBuildCompressionBuffer()
{
    m_poCompressionBuffer = std::make_unique<Draw3D_CCompressionBuffer>();
    MultiAPI_CPrimitiveList& roList = m_poCompressionBuffer->m_oList;
    // The list points at the format beside it in the same heap object, so that object must stay
    // where it is for as long as the list is in use.
    roList.m_poVertexFormat = &m_poCompressionBuffer->m_oVertexFormat;
    roList.m_iStride = COMPRESSION_VERTEX_SIZE;
    // The division truncates and the extra vertex covers the remainder: 100 bytes give 4 + 1 = 5
    // vertices, or 120 bytes. An exact 96 bytes also gives 5, one more than needed.
    roList.m_iVertexCount = m_poScene->GetMaxDecompressedSize() / COMPRESSION_VERTEX_SIZE + 1;
    m_poCompressionBuffer->m_i32Flags = DLC_Primitive_Dynamic;
    if ((fn_oGetCaps(m_poDevice).m_i32bfFlags & DLC_DeviceCap_KeepsGeometry) != 0)
        m_poCompressionBuffer->m_i32Flags |= COMPRESSION_FLAGS_KEPT;
    roList.m_i32Flags = m_poCompressionBuffer->m_i32Flags;
    // Made on the device at once, released with the buffer.
    if (m_poDevice != nullptr)
        m_poDevice->m_fn_iCommand(MultiAPI_ECommand_CreateBuffers, &roList, nullptr);
}

Draw3D_CAnimBuffer::~Draw3D_CAnimBuffer()
{
    if (m_bBuildNow != 0 && m_poDevice != nullptr && m_poMaterialKit != nullptr)
    {
        // The release lists must run while the animation records and the kit still exist, since
        // the nodes point into them.
        m_poDevice->m_fn_vExecute(m_fn_poGetReleaseList());
        m_poDevice->m_fn_vExecute(m_poMaterialKit->m_fn_poGetReleaseList());
    }
    // The records read the scene's texts: they go before it.
    m_vecLoadList.clear();
    m_vecReleaseList.clear();
    m_vecAnims.clear();
    m_poLightKit.reset();
    m_poMaterialKit.reset();
    // A built profile means the file's scene was already released during loading, so only one
    // branch is ever needed.
    if (m_poProfile != nullptr)
    {
        m_poProfile->Release();
        m_poProfile.reset();
    }
    else if (m_poFileScene != nullptr)
    {
        m_poFileScene->Release();
        m_poFileScene.reset();
    }
    m_poScene = nullptr;
    // Released whatever m_bBuildNow says, because it was also created without regard to that flag.
    // It goes after the records, whose contexts hold a pointer to it.
    if (m_poCompressionBuffer != nullptr)
    {
        if (m_poDevice != nullptr)
        {
            MultiAPI_CCommand oRelease;
            oRelease.m_fn_vSet(MultiAPI_ECommand_ReleaseBuffers2, &m_poCompressionBuffer->m_oList, nullptr);
            m_poDevice->m_fn_vExecute(&oRelease);
        }
        m_poCompressionBuffer.reset();
    }
}

Draw3D_CAnim* Draw3D_CAnimBuffer::m_fn_poGetAnim(std::int32_t _iAnim)
{
    if (!VZ_CHECK(_iAnim >= 0 && _iAnim < m_iNumAnims, "Bad parameter."))
        return nullptr;
    return m_vecAnims[static_cast<std::size_t>(_iAnim)].get();
}

// Compares names exactly, including case, and returns the first match when names repeat. A null
// name skips the loop and ends in the same report and -1 as an unknown one.
std::int32_t Draw3D_CAnimBuffer::m_fn_iGetAnimIndex(const char* _szName) const
{
    for (std::int32_t i = 0; i < m_iNumAnims && _szName != nullptr; ++i)
    {
        const char* szAnim = m_vecAnims[static_cast<std::size_t>(i)]->m_fn_szGetName();
        if (szAnim != nullptr && std::strcmp(szAnim, _szName) == 0)
            return i;
    }
    Draw3D_fnHolds(false, "0", Basic_fnFormat("Cannot find anim %s in anim buffer %s.\n", _szName != nullptr ? _szName : "", m_strFileName.c_str()), true);
    return -1;
}

std::int32_t Draw3D_CAnimBuffer::m_fn_iFindAnimIndex(const char* _szName) const
{
    // Asks the scene instead of the records. The index fits m_fn_poGetAnim as well, because the
    // records were made one per scene animation in the same order.
    const std::int32_t i = m_poScene != nullptr && _szName != nullptr ? m_poScene->FindAnimation(_szName) : -1;
    Draw3D_fnHolds(i != -1, "i!=-1", Basic_fnFormat("Cannot find anim %s in anim buffer %s.\n", _szName != nullptr ? _szName : "", m_strFileName.c_str()));
    return i;
}

void Draw3D_CAnimBuffer::m_fn_vAssignLightSceneFrom(Draw3D_CAnimBuffer* _poAnimbuffer)
{
    if (!Draw3D_fnHolds(_poAnimbuffer != nullptr, "_poAnimbuffer", "Bad anim buffer"))
        return;
    const Draw3D_CLightKit* poLightKit = _poAnimbuffer->m_fn_poGetLightKit();
    if (!Draw3D_fnHolds(poLightKit != nullptr, "poLightKit", "No light kit in anim buffer"))
        return;
    // The other buffer's light scene is passed by address and not copied here, so that buffer has
    // to outlive its use by these animations.
    const Draw3D_CLightScene* poLightScene = &poLightKit->m_oLightScene;
    // The test compares before it decrements, so three animations are visited as 2, 1, 0 and an
    // empty vector is never entered, without the unsigned index wrapping inside the body.
    for (std::size_t i = m_vecAnims.size(); i-- > 0;)
        m_vecAnims[i]->m_fn_vAssignLightScene(poLightScene);
}

// Resets only the number of users; the loaded flags and idle counts stay, so an animation does not
// lose its place in the idle count here.
void Draw3D_CAnimBuffer::m_fn_vClearUseCounts()
{
    for (auto& poAnim : m_vecAnims)
        poAnim->m_iUseCount = 0;
}

// Advances every animation by one step, so calling it more than once per step would make unused
// animations reach their idle limit sooner.
void Draw3D_CAnimBuffer::m_fn_vIdleStep()
{
    for (auto& poAnim : m_vecAnims)
        poAnim->m_fn_vIdleStep();
}
