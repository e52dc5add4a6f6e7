// The animation buffer: a mesh scene file loaded and turned into the drawing layer's records.
#include "gui/draw3d/AnimBuffer.h"

#include "gui/draw/Device.h"
#include "mesh/Animation.h"
#include "mesh/Scene.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

namespace
{
// The names and frame rate of the animation a mesh sequence becomes.
constexpr const char* SEQUENCE_ANIMATION = "animation";
constexpr const char* SEQUENCE_MODULE = "module";
constexpr float SEQUENCE_FRAME_RATE = 24.0f;
} // namespace

Draw3D_CAnimBuffer::Draw3D_CAnimBuffer(Mem_CBlock* _poMemoryBlock, MultiAPI_CDevice* _poDevice, const char* _szMSHFileName,
                                       const Draw3D_SAnimBufferArgs& _roArgs)
    : m_poDevice(_poDevice), m_bBuildNow(_roArgs.m_bBuildNow)
{
    VZ_ASSERT(_szMSHFileName != nullptr, "3D Engine error : Null name for world MSH file.");
    m_poScene = std::make_unique<Msh_Scene>(_poMemoryBlock);
    m_poScene->SetPathMode(_roArgs.m_iPathMode);
    m_poScene->m_iFirstLod = 3 - _roArgs.m_iQuality;
    m_poScene->m_bHeightTint = _roArgs.m_bHeightTint;
    m_poScene->m_fHeightTintLevel = _roArgs.m_fHeightTintLevel;
    m_poScene->m_bDarkPrelight = _roArgs.m_bDarkPrelight;
    if (_szMSHFileName == nullptr || _szMSHFileName[0] == '\0')
        return;

    // A file that does not load leaves the scene empty, reported by the mesh library.
    m_poScene->Load(_szMSHFileName);
    m_poScene->MakeAnimationsFromMeshes();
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
    oKitArgs.m_iMultiStage = _roArgs.m_iMultiStage;
    oKitArgs.m_bTextureFlag = _roArgs.m_bTextureFlag;
    oKitArgs.m_i32bfStageFlags = _roArgs.m_i32bfStageFlags;
    oKitArgs.m_i32bfTextureLists = _roArgs.m_i32bfTextureLists;
    m_poMaterialKit = std::make_unique<Draw3D_CMaterialKit>(this, *m_poScene, m_poDevice, oKitArgs);

    m_iNumAnims = m_poScene->GetNumAnimations();
    const std::int32_t iNumMaterials = m_poMaterialKit->m_fn_iGetNumMaterial();
    for (std::int32_t i = 0; i < m_iNumAnims; ++i)
    {
        VZ_WARNING(!(_roArgs.m_bMaterialsExpected && iNumMaterials == 0),
                   Basic_fnFormat("MSH should contain materials :%s.", _szMSHFileName));
        VZ_WARNING(!(!_roArgs.m_bMaterialsExpected && iNumMaterials > 0),
                   Basic_fnFormat("MSH should not contain materials :%s.", _szMSHFileName));
        m_vecAnims.push_back(std::make_unique<Draw3D_CAnim>(this, *m_poScene->GetAnimation(i), *m_poMaterialKit));
    }
    m_vecLoadList.resize(m_vecAnims.size());
    m_vecReleaseList.resize(m_vecAnims.size());
    for (std::size_t i = 0; i < m_vecAnims.size(); ++i)
    {
        m_vecLoadList[i].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecAnims[i]->m_fn_poGetLoadList(),
                                   i + 1 < m_vecAnims.size() ? &m_vecLoadList[i + 1] : nullptr);
        m_vecReleaseList[i].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecAnims[i]->m_fn_poGetReleaseList(),
                                      i + 1 < m_vecAnims.size() ? &m_vecReleaseList[i + 1] : nullptr);
    }

    if (m_bBuildNow != 0 && m_poDevice != nullptr)
    {
        m_poDevice->m_fn_vExecute(m_fn_poGetLoadList());
        m_poDevice->m_fn_vExecute(m_poMaterialKit->m_fn_poGetLoadList());
        // A device that keeps its own copy of what was built lets the scene's buffers go (the
        // records hold their own vertices).
        MultiAPI_CDeviceCaps oCaps;
        m_poDevice->m_fn_vGetCaps(&oCaps);
        if (_roArgs.m_bReleaseGeometry != 0 && (oCaps.m_i32bfFlags & DLC_DeviceCap_KeepsGeometry) != 0)
            m_poScene->ReleaseGeometryBuffers(0, 1);
    }
}

Draw3D_CAnimBuffer::~Draw3D_CAnimBuffer()
{
    if (m_bBuildNow != 0 && m_poDevice != nullptr && m_poMaterialKit != nullptr)
    {
        m_poDevice->m_fn_vExecute(m_fn_poGetReleaseList());
        m_poDevice->m_fn_vExecute(m_poMaterialKit->m_fn_poGetReleaseList());
    }
    // The records read the scene's texts: they go first.
    m_vecAnims.clear();
    m_poMaterialKit.reset();
    m_poScene.reset();
}

Draw3D_CAnim* Draw3D_CAnimBuffer::m_fn_poGetAnim(std::int32_t _iAnim)
{
    if (!VZ_CHECK(_iAnim >= 0 && _iAnim < m_iNumAnims, "Bad parameter."))
        return nullptr;
    return m_vecAnims[static_cast<std::size_t>(_iAnim)].get();
}

const char* Draw3D_CAnimBuffer::m_fn_szGetFileName() const
{
    return m_poScene->GetFileName();
}
