// Test support for the grass field: an atlas and configuration files written into the test's
// folder, fields of blades on a grid, and cameras set from their place and direction.
#pragma once

#include "framework/grass/GrassLayer.h"

#include "core/file/File.h"
#include "picture/TgaPicture.h"
#include "scene/Camera.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A 256 x 64 atlas of one texel colour, written as "atlas.tga" in the current folder.
inline bool fnWriteAtlas(std::uint32_t _uiTexel = 0xFFFFFFFFu, const char* _szName = "atlas.tga")
{
    std::vector<std::uint32_t> vecPixels(256u * 64u, _uiTexel);
    Pic_CTGA oTga;
    return oTga.m_fn_eSave(_szName, C_File_eLocation_PLAIN, vecPixels.data(), 256, 64, Pic_eSaveFormat_32) == Pic_eResult_OK;
}

inline void fnWriteText(const std::string& _strName, const std::string& _strText)
{
    std::ofstream(_strName, std::ios::binary) << _strText;
}

// A configuration over "atlas.tga": the settings' attributes as given, then the maps element.
inline std::string fnConfig(const std::string& _strSettings, const std::string& _strMaps = "")
{
    return "<grass>\n  <settings texture=\"atlas.tga\" " + _strSettings + "/>\n  <maps>" + _strMaps + "</maps>\n</grass>\n";
}

// Blades on a grid of _iCount x _iCount from (_fX, _fY), _fStep apart, on the ground, each of
// the given height (world units) and colour.
inline std::vector<GrassLayer> fnField(int _iCount, float _fStep, float _fX = 0.0f, float _fY = 0.0f, float _fHeight = 1.0f,
                                       std::uint8_t _ucGreen = 200)
{
    std::vector<GrassLayer> vecBlades;
    for (int iRow = 0; iRow < _iCount; ++iRow)
        for (int iColumn = 0; iColumn < _iCount; ++iColumn)
        {
            GrassLayer oBlade;
            oBlade.Set(_fX + static_cast<float>(iColumn) * _fStep, _fY + static_cast<float>(iRow) * _fStep, 0.0f, 40, _ucGreen, 20, 1.0f,
                       _fHeight, 0, 1.0f, 1.0f);
            oBlade.m_afNormal[2] = 1.0f;
            vecBlades.push_back(oBlade);
        }
    return vecBlades;
}

// A camera at _oPosition looking along the unit _oDirection, its up _oUp (unit, across the
// direction), its right their cross product.
inline Scene_TPointer<Scene_CCamera> fnCamera(const Scene_CPoint3& _oPosition, const Scene_CPoint3& _oDirection, const Scene_CPoint3& _oUp)
{
    Scene_TPointer<Scene_CCamera> spCamera = new Scene_CCamera();
    spCamera->SetTranslate(_oPosition);
    spCamera->SetRotate(Scene_CMatrix3::s_fn_oFromColumns(_oDirection, _oUp, _oDirection.Cross(_oUp)));
    Scene_CFrustum oFrustum;
    oFrustum.m_fLeft = -0.5f;
    oFrustum.m_fRight = 0.5f;
    oFrustum.m_fTop = 0.5f;
    oFrustum.m_fBottom = -0.5f;
    oFrustum.m_fNear = 0.5f;
    oFrustum.m_fFar = 500.0f;
    spCamera->SetViewFrustum(oFrustum);
    spCamera->Update();
    return spCamera;
}

// A camera at _oPosition looking at _oTarget, up toward +z.
inline Scene_TPointer<Scene_CCamera> fnCameraAt(const Scene_CPoint3& _oPosition, const Scene_CPoint3& _oTarget)
{
    Scene_TPointer<Scene_CCamera> spCamera = fnCamera(_oPosition, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    spCamera->LookAtWorldPoint(_oTarget, {0.0f, 0.0f, 1.0f});
    spCamera->Update();
    return spCamera;
}
