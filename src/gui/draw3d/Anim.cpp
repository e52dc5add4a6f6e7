// The animation records of an animation buffer: levels, modules and elements read from the scene.
#include "gui/draw3d/Anim.h"

#include "gui/draw3d/MaterialKit.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Frame.h"
#include "mesh/Module.h"
#include "mesh/WedgeFormat.h"

#include "core/basic/Assert.h"

namespace
{
constexpr int MAX_LODS = 128;
constexpr const char* CULLING_ATTRIBUTE = "halv_tq2_cullingdesc";

// The string of the culling attribute, null without one.
const char* fn_szGetCullingDescription(const Msh_CAnimation& _roAnimation)
{
    const Msh_CAttribute* poAttribute = _roAnimation.FindAttribute(CULLING_ATTRIBUTE);
    return poAttribute != nullptr ? poAttribute->GetString() : nullptr;
}

// Links each record of the chain to the next.
void fn_vLink(std::vector<MultiAPI_CCommand>& _rvecList)
{
    for (std::size_t i = 0; i + 1 < _rvecList.size(); ++i)
        _rvecList[i].next = &_rvecList[i + 1];
}
} // namespace

Draw3D_CElement::Draw3D_CElement(Msh_CModule& _roModule, int _iFrame, int _iElement, Draw3D_CMaterialKit& _roKit)
{
    const int iMaterial = _roModule.GetMaterial(_iElement);
    if (iMaterial >= 0 && iMaterial < _roKit.m_fn_iGetNumMaterial())
        m_poMaterial = _roKit.m_fn_poGetMaterial(iMaterial);
    const Msh_CFrame* poFrame = _roModule.GetFrame(_iFrame);
    if (poFrame == nullptr)
        return;
    const int iFormat = _roModule.GetWedgeFormat(_iElement);
    const int iWedgeSize = Msh_fnGetWedgeSize(iFormat);
    const std::uint8_t* pWedges = poFrame->GetWedges(_iElement);
    const int iNumWedges = pWedges != nullptr ? poFrame->GetNumWedges(_iElement) : 0;
    m_vecVertices.resize(static_cast<std::size_t>(iNumWedges));
    for (int w = 0; w < iNumWedges; ++w)
    {
        const std::uint8_t* pWedge = pWedges + static_cast<std::size_t>(w) * static_cast<std::size_t>(iWedgeSize);
        MultiAPI_CVertex2DUT& roVertex = m_vecVertices[static_cast<std::size_t>(w)];
        float afPosition[3];
        Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_POSITION), afPosition, 3);
        roVertex.x = afPosition[0];
        roVertex.y = afPosition[1];
        roVertex.z = afPosition[2];
        roVertex.m_uiColor = 0xFFFFFFFFu;
        if (Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_COLOR) != 0)
        {
            // Stored blue, green, red, alpha.
            const std::uint8_t* pColor = Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_COLOR);
            roVertex.m_uiColor = static_cast<std::uint32_t>(pColor[0]) | (static_cast<std::uint32_t>(pColor[1]) << 8) |
                                 (static_cast<std::uint32_t>(pColor[2]) << 16) | (static_cast<std::uint32_t>(pColor[3]) << 24);
        }
        roVertex.u = roVertex.v = 0.0f;
        if (Msh_fnHasWedgeFlag(iFormat, MSH_WEDGE_UV) != 0)
        {
            float afUV[2];
            Msh_fnGetWedgeFloats(Msh_fnGetWedgeComponent(pWedge, iFormat, MSH_WEDGE_COMPONENT_UV), afUV, 2);
            roVertex.u = afUV[0];
            roVertex.v = afUV[1];
        }
    }
    const std::uint16_t* pFaces = poFrame->GetFaces(_iElement);
    if (pFaces != nullptr)
        m_vecIndices.assign(pFaces, pFaces + 3 * static_cast<std::size_t>(poFrame->GetNumFaces(_iElement)));
}

Draw3D_CModule::Draw3D_CModule(Msh_CModule& _roModule, Draw3D_CMaterialKit& _roKit)
{
    const int iNumFrames = _roModule.GetNumMesh();
    for (int f = 0; f < iNumFrames; ++f)
        for (int e = 0; e < _roModule.GetNumElements(); ++e)
            m_vecElements.push_back(std::make_unique<Draw3D_CElement>(_roModule, f, e, _roKit));
}

Draw3D_CElement* Draw3D_CModule::m_fn_poGetElement(std::int32_t _iElement)
{
    if (!VZ_CHECK(_iElement >= 0 && _iElement < m_fn_iGetNumElements(), "Bad parameter."))
        return nullptr;
    return m_vecElements[static_cast<std::size_t>(_iElement)].get();
}

Draw3D_CLod::Draw3D_CLod(Msh_CAnimationLod& _roLod, Draw3D_CMaterialKit& _roKit)
{
    for (int m = 0; m < _roLod.GetNumModules(); ++m)
        m_vecModules.push_back(std::make_unique<Draw3D_CModule>(*_roLod.GetModule(m), _roKit));
}

Draw3D_CModule* Draw3D_CLod::m_fn_poGetModule(std::int32_t _iModule)
{
    if (!VZ_CHECK(_iModule >= 0 && _iModule < m_fn_iGetNumModules(), "Bad parameter."))
        return nullptr;
    return m_vecModules[static_cast<std::size_t>(_iModule)].get();
}

Draw3D_CAnim::Draw3D_CAnim(Draw3D_CAnimBuffer* _poBuffer, Msh_CAnimation& _roAnimation, Draw3D_CMaterialKit& _roKit)
    : m_poBuffer(_poBuffer), m_szName(_roAnimation.GetName()),
      m_szCullingDescription(fn_szGetCullingDescription(_roAnimation)), m_fDuration(_roAnimation.GetDuration())
{
    const int iNumLods = _roAnimation.GetNumLods();
    VZ_ASSERT(iNumLods >= 0 && iNumLods < MAX_LODS, "Bad parameter.");
    for (int l = 0; l < iNumLods; ++l)
        m_vecLods.push_back(std::make_unique<Draw3D_CLod>(*_roAnimation.GetLod(l), _roKit));
    m_vecLoadList.resize(m_vecLods.size());
    m_vecReleaseList.resize(m_vecLods.size());
    for (std::size_t l = 0; l < m_vecLods.size(); ++l)
    {
        m_vecLoadList[l].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecLods[l]->m_fn_poGetLoadList(), nullptr);
        m_vecReleaseList[l].m_fn_vSet(MultiAPI_ECommand_Execute, m_vecLods[l]->m_fn_poGetReleaseList(), nullptr);
    }
    fn_vLink(m_vecLoadList);
    fn_vLink(m_vecReleaseList);
}

Draw3D_CLod* Draw3D_CAnim::m_fn_poGetLOD(std::int32_t _iLod)
{
    if (!VZ_CHECK(_iLod >= 0 && _iLod < m_fn_iGetNumLOD(), "Bad parameter."))
        return nullptr;
    return m_vecLods[static_cast<std::size_t>(_iLod)].get();
}
