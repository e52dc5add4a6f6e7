// Test support of the display tests: a quad coloured by its vertices alone, and a frame of
// scenes drawn into the default target, read back (bottom row first) and kept as a picture.
#pragma once

#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "scene/VertexColorProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A colour of 0xRRGGBB, opaque.
inline Scene_CColor fnColourOfRgb(std::uint32_t _uiRgb)
{
    Scene_CColor oColour;
    oColour.r = static_cast<float>((_uiRgb >> 16) & 0xFFu) / 255.0f;
    oColour.g = static_cast<float>((_uiRgb >> 8) & 0xFFu) / 255.0f;
    oColour.b = static_cast<float>(_uiRgb & 0xFFu) / 255.0f;
    oColour.a = 1.0f;
    return oColour;
}

// A node holding a quad of four corners (two triangles: 0 1 2 and 2 1 3), drawn in its colour
// as it is (emissive vertex colours).
inline Scene_TPointer<Scene_CNode> fnEmissiveQuad(const std::string& _strName, const std::array<Scene_CPoint3, 4>& _raoCorners,
                                                  const Scene_CColor& _roColour)
{
    Scene_TPointer<Scene_CTriShapeData> spData(new Scene_CTriShapeData());
    spData->SetVertices({_raoCorners.begin(), _raoCorners.end()}, {}, {_roColour, _roColour, _roColour, _roColour});
    spData->SetTriangles({{0, 1, 2}, {2, 1, 3}});
    Scene_TPointer<Scene_CNode> spQuad(new Scene_CNode());
    spQuad->SetName(_strName);
    spQuad->AttachChild(new Scene_CTriShape(spData.get()));
    Scene_TPointer<Scene_CVertexColorProperty> spColours(new Scene_CVertexColorProperty());
    spColours->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
    spColours->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
    spQuad->AttachProperty(spColours.get());
    return spQuad;
}

// The scenes drawn in their order through the camera, then what a screen camera holds over
// them; the frame's _iWidth x _iHeight pixels (0xAARRGGBB, bottom row first), saved as _strShot
// in _oFolder.
inline std::vector<std::uint32_t> fnDrawScenesFrame(Render_CRenderer& _roRenderer, Plat_CGpuDevice& _roDevice,
                                                    const std::vector<Scene_CNode*>& _rvecScenes, const Scene_CCamera& _roCamera,
                                                    int _iWidth, int _iHeight, const std::filesystem::path& _oFolder,
                                                    const std::string& _strShot, const Scene_CScreenSpaceCamera* _poScreen = nullptr)
{
    std::vector<std::uint32_t> vecFrame(static_cast<std::size_t>(_iWidth * _iHeight), 0);
    EXPECT_TRUE(_roRenderer.BeginFrame());
    EXPECT_TRUE(_roRenderer.BeginUsingDefaultRenderTarget(Render_CRenderer::s_uiClearAll));
    for (Scene_CNode* poScene : _rvecScenes)
        _roRenderer.RenderScene(*poScene, _roCamera);
    if (_poScreen != nullptr)
        _roRenderer.RenderScreenSpace(*_poScreen);
    _roRenderer.EndUsingRenderTarget();
    EXPECT_TRUE(_roRenderer.EndFrame());
    EXPECT_TRUE(_roDevice.m_fn_bReadBack(vecFrame.data()));
    std::filesystem::create_directories(_oFolder);
    _roRenderer.SaveScreenShot((_oFolder / _strShot).string());
    return vecFrame;
}

// One scene in a square frame of _iSide pixels.
inline std::vector<std::uint32_t> fnDrawSceneFrame(Render_CRenderer& _roRenderer, Plat_CGpuDevice& _roDevice, Scene_CNode& _roRoot,
                                                   const Scene_CCamera& _roCamera, int _iSide, const std::filesystem::path& _oFolder,
                                                   const std::string& _strShot)
{
    return fnDrawScenesFrame(_roRenderer, _roDevice, {&_roRoot}, _roCamera, _iSide, _iSide, _oFolder, _strShot);
}

// The pixel (0xRRGGBB) of such a frame at a screen point (0 to 1, bottom up, as the cameras'
// WorldPtToScreenPt gives), clamped into the frame.
inline std::uint32_t fnFramePixelAt(const std::vector<std::uint32_t>& _roFrame, int _iWidth, int _iHeight, float _fX, float _fY)
{
    const int x = std::clamp(static_cast<int>(_fX * static_cast<float>(_iWidth)), 0, _iWidth - 1);
    const int y = std::clamp(static_cast<int>(_fY * static_cast<float>(_iHeight)), 0, _iHeight - 1);
    return _roFrame[static_cast<std::size_t>(y * _iWidth + x)] & 0xFFFFFFu;
}
