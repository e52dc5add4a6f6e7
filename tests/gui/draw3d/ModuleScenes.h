// Test support: modules of animations built in memory, frame by frame and element by element,
// and the build context of the levels made over them.
#pragma once

#include "gui/draw3d/Anim.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Element.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Scene.h"
#include "mesh/WedgeFormat.h"

#include <array>
#include <cstdint>
#include <vector>

// One element of one frame: its wedges and faces, and its material.
struct SElementGeometry
{
    std::vector<Msh_CWedge> m_vecWedges;
    std::vector<std::array<int, 3>> m_vecFaces;
    int m_iMaterial = 0;
};
using TModuleFrames = std::vector<std::vector<SElementGeometry>>;

// An element of _iWedges wedges in a row along x and one face over the first three.
inline SElementGeometry fnRowElement(int _iWedges)
{
    SElementGeometry oElement;
    oElement.m_vecWedges.resize(static_cast<std::size_t>(_iWedges));
    for (int i = 0; i < _iWedges; ++i)
        oElement.m_vecWedges[static_cast<std::size_t>(i)].m_afPosition[0] = static_cast<float>(i);
    if (_iWedges >= 3)
        oElement.m_vecFaces.push_back({0, 1, 2});
    return oElement;
}

// A quad of one colour (0xAARRGGBB) from (x0, y0) to (x1, y1) at depth z: two faces, turning
// clockwise for a viewer looking along +z with y up.
inline SElementGeometry fnQuadElement(float _fX0, float _fY0, float _fX1, float _fY1, float _fZ, std::uint32_t _uiColor)
{
    SElementGeometry oElement;
    const float afCorners[4][2] = {{_fX0, _fY0}, {_fX1, _fY0}, {_fX0, _fY1}, {_fX1, _fY1}};
    for (const auto& afCorner : afCorners)
    {
        Msh_CWedge oWedge;
        oWedge.m_afPosition[0] = afCorner[0];
        oWedge.m_afPosition[1] = afCorner[1];
        oWedge.m_afPosition[2] = _fZ;
        // Stored blue, green, red, alpha.
        oWedge.m_acColor[0] = static_cast<std::uint8_t>(_uiColor);
        oWedge.m_acColor[1] = static_cast<std::uint8_t>(_uiColor >> 8);
        oWedge.m_acColor[2] = static_cast<std::uint8_t>(_uiColor >> 16);
        oWedge.m_acColor[3] = static_cast<std::uint8_t>(_uiColor >> 24);
        oElement.m_vecWedges.push_back(oWedge);
    }
    oElement.m_vecFaces = {{0, 2, 1}, {1, 2, 3}};
    return oElement;
}

// A new level (of the level number given) of the animation holding one MESH module of those
// frames; the level is returned.
inline Msh_CAnimationLod* fnAddLodModule(Msh_Scene& _roScene, Msh_CAnimation& _roAnimation, const TModuleFrames& _vecFrames,
                                         int _iFormat = MSH_WEDGE_DEFAULT_FORMAT, const char* _szName = "module", int _iLevel = 0)
{
    Msh_CAnimationLod* poLod = _roAnimation.GetLod(_roAnimation.AddLod(_iLevel));
    Msh_CModule* poModule = poLod->GetModule(poLod->AddModule(_szName));
    poModule->SetFrameType(Msh_EFrameType_MESH);
    for (const std::vector<SElementGeometry>& vecElements : _vecFrames)
    {
        Msh_Mesh oMesh(&_roScene);
        for (const SElementGeometry& roGeometry : vecElements)
        {
            Msh_Element* poElement = oMesh.GetElement(oMesh.AddElement());
            poElement->SetWedgeFormat(_iFormat);
            poElement->SetMaterial(roGeometry.m_iMaterial);
            poElement->SetNumWedges(static_cast<int>(roGeometry.m_vecWedges.size()));
            for (std::size_t i = 0; i < roGeometry.m_vecWedges.size(); ++i)
                poElement->SetWedge(static_cast<int>(i), roGeometry.m_vecWedges[i]);
            for (const auto& aiFace : roGeometry.m_vecFaces)
                poElement->AddFace(aiFace[0], aiFace[1], aiFace[2]);
        }
        poModule->AddFrame(oMesh, nullptr);
        poLod->IncrementNumFrames();
    }
    poModule->InitFrames();
    for (int e = 0; e < poModule->GetNumElements() && !_vecFrames.empty(); ++e)
        poModule->SetMaterial(e, _vecFrames[0][static_cast<std::size_t>(e)].m_iMaterial, 1);
    poLod->ComputeBoundingBox();
    return poLod;
}

// A new animation of one level holding one MESH module of those frames; the level is returned.
inline Msh_CAnimationLod* fnAddMeshModule(Msh_Scene& _roScene, const TModuleFrames& _vecFrames, int _iFormat = MSH_WEDGE_DEFAULT_FORMAT,
                                          const char* _szName = "module")
{
    Msh_CAnimation* poAnimation = _roScene.GetAnimation(_roScene.AddAnimation(_szName));
    return fnAddLodModule(_roScene, *poAnimation, _vecFrames, _iFormat, _szName);
}
