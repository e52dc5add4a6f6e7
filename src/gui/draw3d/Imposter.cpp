// An imposter: the texture and material a far module's picture is rendered into and drawn with.
#include "gui/draw3d/Imposter.h"

#include "gui/draw/Device.h"
#include "gui/draw3d/Anim.h"
#include "gui/draw3d/Report.h"

namespace
{
// Prepares the records a far module's picture is rendered into and drawn with, and passes the
// rendering callback on to the module. The constructor fills texture, material, quad and clear
// once; the callback then only needs a viewer to have been set.
constexpr const char* IMPOSTER_TEXTURE = "Textures/FX/lac01.tga";
constexpr std::int32_t IMPOSTER_TEXTURE_FORMAT = 2;
constexpr std::int32_t IMPOSTER_TEXTURE_FLAGS = 0x800000;
constexpr std::uint32_t IMPOSTER_CLEAR_COLOR = 0x00FFFFFFu;
} // namespace

Draw3D_CImposter::Draw3D_CImposter(Draw3D_CModule* _poModule, MultiAPI_CDevice* _poDevice)
    : m_poModule(_poModule), m_poDevice(_poDevice), m_apszFileNames{IMPOSTER_TEXTURE}
{
    m_oTexture.m_iFormat = IMPOSTER_TEXTURE_FORMAT;
    m_oTexture.m_iFlags = IMPOSTER_TEXTURE_FLAGS;
    m_oTexture.m_iDeviceHandle = -1;
    m_oTexture.m_iNumFiles = 1;
    // The records point into this object: the texture at the name array, the stage at the
    // texture's handle, the quad at the vertex format. An imposter must therefore stay at one
    // address.
    m_oTexture.m_ppszFileNames = m_apszFileNames;

    MultiAPI_CStage& roStage = m_oMaterial.m_aoStages[0];
    roStage.m_iColorOp = MultiAPI_EStageOp_SelectTexture;
    roStage.m_iAlphaOp = MultiAPI_EStageOp_SelectTexture;
    roStage.m_piTextureHandle = &m_oTexture.m_iDeviceHandle;
    m_oMaterial.m_iAlphaReference = 1;
    m_oMaterial.m_iBlend = MultiAPI_EBlend_Opaque;
    m_oMaterial.m_oDepth.m_iFlags = 3;
    m_oMaterial.m_oDepth.m_iMode = 1;
    m_oMaterial.m_oDepth.m_iCompare = 2;
    m_oMaterial.m_iCull = MultiAPI_ECull_None;
    m_oMaterial.m_iFlags = 0x20;
    m_oMaterial.m_iStageCount = 1;

    m_oBillboard.m_poVertexFormat = &m_oVertexFormat;
    m_oLastViewer.m_fn_vSetIdentity();
    m_oProjection.m_fn_vSetIdentity();
    m_oIdentity.m_fn_vSetIdentity();
    m_oClear.m_uiColor = IMPOSTER_CLEAR_COLOR;
    m_oClear.m_fDepth = 1.0f;
    m_oClear.m_iStencil = 0;
    m_oClear.m_iFlags = 3;
}

void Draw3D_CImposter::m_fn_vCallback()
{
    // Only the viewer's address is kept, so the caller's matrix must still exist here; without one
    // nothing is rendered.
    if (m_poViewer != nullptr && m_poModule != nullptr)
        m_poModule->m_fn_vRenderImposter(*m_poViewer);
}

void Draw3D_SImposterDelete::operator()(Draw3D_CImposter* _poImposter) const
{
    // The class is complete here, so its destructor runs.
    delete _poImposter;
}
