// The frame the GPU tests draw on a 64 x 64 device, on the real device (pixels checked) and on
// the recorder (its trace held against a golden file): a red picture 1:1, an alpha blend over
// white, and the stage-0 operations on textured squares.
#pragma once

#include "devices/gl/GpuDevice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gpu_test {

constexpr int s_iFrameSide = 64;

// Where the frame puts what (top-left pixel of each square).
constexpr int s_iRedX = 8, s_iRedY = 8, s_iRedSide = 16;
constexpr int s_iBlendX = 32, s_iBlendY = 8, s_iBlendSide = 16;
constexpr int s_iGreenX = 8, s_iGreenY = 40;    // white picture modulated by green
constexpr int s_iDiffuseX = 24, s_iDiffuseY = 40; // red picture, diffuse yellow selected
constexpr int s_iDoubleX = 40, s_iDoubleY = 40;   // grey picture modulated twice by white
constexpr int s_iSmallSide = 8;

// A square of two triangles covering pixels x .. x + side - 1, y .. y + side - 1, at depth z.
inline std::array<Plat_SGpuVertex, 4> fnSquare(int _iX, int _iY, int _iSide, std::uint32_t _uiColor, float _fZ = 0.0f)
{
    const float fLeft = static_cast<float>(_iX) - 0.5f;
    const float fTop = static_cast<float>(_iY) - 0.5f;
    const float fRight = fLeft + static_cast<float>(_iSide);
    const float fBottom = fTop + static_cast<float>(_iSide);
    return {{{fLeft, fTop, _fZ, 1.0f, _uiColor, 0.0f, 0.0f},
             {fRight, fTop, _fZ, 1.0f, _uiColor, 1.0f, 0.0f},
             {fLeft, fBottom, _fZ, 1.0f, _uiColor, 0.0f, 1.0f},
             {fRight, fBottom, _fZ, 1.0f, _uiColor, 1.0f, 1.0f}}};
}

// The indices of a square, both triangles wound clockwise on screen.
inline constexpr std::array<std::uint16_t, 6> s_auwSquare = {0, 1, 2, 2, 1, 3};

inline bool fnDrawSquare(Plat_CGpuDevice& _roDevice, int _iX, int _iY, int _iSide, std::uint32_t _uiColor,
                         float _fZ = 0.0f)
{
    const std::array<Plat_SGpuVertex, 4> aoSquare = fnSquare(_iX, _iY, _iSide, _uiColor, _fZ);
    return _roDevice.m_fn_bDrawTriangles(aoSquare.data(), 4, s_auwSquare.data(), 0, 2);
}

inline std::vector<std::uint32_t> fnPicture(int _iSide, std::uint32_t _uiColor)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(_iSide * _iSide), _uiColor);
}

// Draws the frame; the textures are made and released inside.
inline void fnDrawTestFrame(Plat_CGpuDevice& _roDevice)
{
    const std::vector<std::uint32_t> auiRed = fnPicture(s_iRedSide, 0xFFFF0000);
    const std::vector<std::uint32_t> auiWhite = fnPicture(s_iSmallSide, 0xFFFFFFFF);
    const std::vector<std::uint32_t> auiGrey = fnPicture(s_iSmallSide, 0xFF808080);
    const Plat_HGpuTexture hRed = _roDevice.m_fn_hCreateTexture(s_iRedSide, s_iRedSide, auiRed.data());
    const Plat_HGpuTexture hWhite = _roDevice.m_fn_hCreateTexture(s_iSmallSide, s_iSmallSide, auiWhite.data());
    const Plat_HGpuTexture hGrey = _roDevice.m_fn_hCreateTexture(s_iSmallSide, s_iSmallSide, auiGrey.data());

    _roDevice.m_fn_vSetViewport(0, 0, s_iFrameSide, s_iFrameSide);
    _roDevice.m_fn_vClear(true, 0xFF000000, true, 1.0f);
    _roDevice.m_fn_vSetDepth(false, false, Plat_EGpuCompare::LessEqual);
    _roDevice.m_fn_vSetCull(Plat_EGpuCull::None);

    // The red picture, opaque, 1:1.
    _roDevice.m_fn_vSetBlend(Plat_EGpuBlend::Opaque);
    _roDevice.m_fn_vSetTexture(hRed);
    _roDevice.m_fn_vSetStage(Plat_EGpuStageOp::SelectTexture, Plat_EGpuStageOp::SelectTexture);
    fnDrawSquare(_roDevice, s_iRedX, s_iRedY, s_iRedSide, 0xFFFFFFFF);

    // A white square, then half-transparent blue over it.
    _roDevice.m_fn_vSetTexture(0);
    _roDevice.m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    fnDrawSquare(_roDevice, s_iBlendX, s_iBlendY, s_iBlendSide, 0xFFFFFFFF);
    _roDevice.m_fn_vSetBlend(Plat_EGpuBlend::Alpha);
    fnDrawSquare(_roDevice, s_iBlendX, s_iBlendY, s_iBlendSide, 0x800000FF);

    // The stage operations, opaque.
    _roDevice.m_fn_vSetBlend(Plat_EGpuBlend::Opaque);
    _roDevice.m_fn_vSetTexture(hWhite);
    _roDevice.m_fn_vSetStage(Plat_EGpuStageOp::Modulate, Plat_EGpuStageOp::Modulate);
    fnDrawSquare(_roDevice, s_iGreenX, s_iGreenY, s_iSmallSide, 0xFF00FF00);
    _roDevice.m_fn_vSetTexture(hRed);
    _roDevice.m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    fnDrawSquare(_roDevice, s_iDiffuseX, s_iDiffuseY, s_iSmallSide, 0xFFFFFF00);
    _roDevice.m_fn_vSetTexture(hGrey);
    _roDevice.m_fn_vSetStage(Plat_EGpuStageOp::Modulate2x, Plat_EGpuStageOp::Modulate);
    fnDrawSquare(_roDevice, s_iDoubleX, s_iDoubleY, s_iSmallSide, 0xFFFFFFFF);

    _roDevice.m_fn_vReleaseTexture(hGrey);
    _roDevice.m_fn_vReleaseTexture(hWhite);
    _roDevice.m_fn_vReleaseTexture(hRed);
}

// A pixel of a frame read back (bottom row first), by its place from the top left.
inline std::uint32_t fnPixel(const std::vector<std::uint32_t>& _rauiFrame, int _iX, int _iY, int _iWidth = s_iFrameSide,
                             int _iHeight = s_iFrameSide)
{
    return _rauiFrame[static_cast<std::size_t>((_iHeight - 1 - _iY) * _iWidth + _iX)];
}

} // namespace gpu_test
