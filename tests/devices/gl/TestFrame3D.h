// The frame the 3D path's tests draw, on the real device (its targets' texels checked) and on
// the recorder (its trace held against a golden file). Each check draws into a 64 x 64 target
// of its own, read after the frame: a textured triangle, two overlapping quads under
// less-or-equal, depth written with the colour masked off, a depth texture sampled with
// comparison, a cube map, a uniform reaching its shader, and the frame blitted to 32 x 32.
// Quads are given in clip space with depth 0..1.
#pragma once

#include "devices/gl/GpuDevice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace gpu_test {

constexpr int s_iTargetSide = 64;
constexpr int s_iBlitSide = 32;
constexpr std::uint32_t s_uiTexel = 0xFF20C040;
constexpr std::uint32_t s_auiCubeFaces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};

// Position and texture coordinate.
struct SVertex3D
{
    float m_afPosition[3];
    float m_afUv[2];
};

inline Plat_SGpuVertexLayout fnLayout3D()
{
    Plat_SGpuVertexLayout oLayout;
    oLayout.m_fn_roAdd(Plat_EGpuAttribute::Position, Plat_EGpuAttribType::Float3)
        .m_fn_roAdd(Plat_EGpuAttribute::TexCoord0, Plat_EGpuAttribType::Float2);
    return oLayout;
}

constexpr const char* s_szVertex3D = "in vec3 aPosition;\n"
                                     "in vec2 aTexCoord0;\n"
                                     "out vec2 vUv;\n"
                                     "uniform mat4 uWorld;\n"
                                     "void main() { vUv = aTexCoord0; gl_Position = vzClip(uWorld * vec4(aPosition, 1.0)); }\n";
constexpr const char* s_szTextured = "in vec2 vUv;\nout vec4 oColor;\nuniform sampler2D uTexture;\n"
                                     "void main() { oColor = texture(uTexture, vUv); }\n";
constexpr const char* s_szFlat = "out vec4 oColor;\nuniform vec4 uColor;\nvoid main() { oColor = uColor; }\n";
// The comparison of 0.75 with the depth texture, as grey.
constexpr const char* s_szShadow = "in vec2 vUv;\nout vec4 oColor;\nuniform sampler2DShadow uDepth;\n"
                                   "void main() { float f = texture(uDepth, vec3(vUv, 0.75)); oColor = vec4(f, f, f, 1.0); }\n";
constexpr const char* s_szCube = "out vec4 oColor;\nuniform samplerCube uCube;\n"
                                 "void main() { oColor = texture(uCube, vec3(1.0, 0.0, 0.0)); }\n";
constexpr const char* s_szShadowData = "out vec4 oColor;\nuniform vec4 g_vShadowData;\n"
                                       "void main() { oColor = vec4(g_vShadowData.xyz, g_vShadowData.w / 3.0); }\n";

// The quads of the frame, four vertices each, in the order of EQuad.
enum EQuad
{
    Quad_Triangle,   // a triangle (its fourth vertex unused) over the target's centre
    Quad_Whole,      // the whole target at depth 0.5
    Quad_Near,       // the left three quarters at depth 0.3
    Quad_Far,        // the right three quarters at depth 0.7
    Quad_Equal,      // the whole target at depth 0.5 again
    Quad_Masked,     // the left half at depth 0.2
    Quad_Left,       // the left half at depth 0.5
    Quad_Right,      // the right half at depth 0.5
    Quad_Count,
};

inline std::vector<SVertex3D> fnQuadVertices()
{
    auto fnQuad = [](float _fLeft, float _fRight, float _fZ) {
        return std::array<SVertex3D, 4>{{{{_fLeft, 1.0f, _fZ}, {0.0f, 0.0f}},
                                         {{_fRight, 1.0f, _fZ}, {1.0f, 0.0f}},
                                         {{_fLeft, -1.0f, _fZ}, {0.0f, 1.0f}},
                                         {{_fRight, -1.0f, _fZ}, {1.0f, 1.0f}}}};
    };
    const std::array<std::array<SVertex3D, 4>, Quad_Count> aoQuads = {{
        {{{{-0.5f, -0.5f, 0.5f}, {0.5f, 0.5f}}, {{0.5f, -0.5f, 0.5f}, {0.5f, 0.5f}}, {{0.0f, 0.5f, 0.5f}, {0.5f, 0.5f}},
          {{0.0f, 0.0f, 0.5f}, {0.5f, 0.5f}}}},
        fnQuad(-1.0f, 1.0f, 0.5f),
        fnQuad(-1.0f, 0.5f, 0.3f),
        fnQuad(-0.5f, 1.0f, 0.7f),
        fnQuad(-1.0f, 1.0f, 0.5f),
        fnQuad(-1.0f, 0.0f, 0.2f),
        fnQuad(-1.0f, 0.0f, 0.5f),
        fnQuad(0.0f, 1.0f, 0.5f),
    }};
    std::vector<SVertex3D> aoVertices;
    for (const auto& roQuad : aoQuads)
        aoVertices.insert(aoVertices.end(), roQuad.begin(), roQuad.end());
    return aoVertices;
}

// What the frame leaves to read: the colour texture of each check.
struct S3DFrame
{
    Plat_HGpuTexture m_hTextured = 0; // the triangle with the texel at the centre
    Plat_HGpuTexture m_hOverlap = 0;  // red (0.5), green nearer on the left, blue farther on the right, then yellow equal
    Plat_HGpuTexture m_hMasked = 0;   // black; masked write of depth 0.2 on the left, then white at 0.5
    Plat_HGpuTexture m_hCompared = 0; // 0 on the left (depth 0.5), 1 on the right (cleared 1)
    Plat_HGpuTexture m_hCube = 0;     // face 0's colour
    Plat_HGpuTexture m_hShadowData = 0;
    Plat_HGpuTexture m_hBlit = 0;     // 32 x 32: the frame's red left half and blue right half
};

inline void fnDrawQuad(Plat_CGpuDevice& _roDevice, Plat_SGpuDraw _oDraw, EQuad _eQuad)
{
    _oDraw.m_iFirst = 6 * _eQuad;
    _oDraw.m_iCount = _eQuad == Quad_Triangle ? 3 : 6;
    _roDevice.m_fn_bDraw(_oDraw);
}

inline void fnSetColor(Plat_CGpuDevice& _roDevice, Plat_HGpuProgram _hProgram, std::uint32_t _uiColor)
{
    const float afColor[4] = {static_cast<float>((_uiColor >> 16) & 0xFF) / 255.0f, static_cast<float>((_uiColor >> 8) & 0xFF) / 255.0f,
                              static_cast<float>(_uiColor & 0xFF) / 255.0f, static_cast<float>(_uiColor >> 24) / 255.0f};
    _roDevice.m_fn_bSetUniform(_hProgram, "uColor", Plat_EGpuUniform::Vec4, afColor);
}

// Draws the frame; what it leaves to read is released by fnRelease3DFrame.
inline S3DFrame fnDraw3DFrame(Plat_CGpuDevice& _roDevice)
{
    S3DFrame oFrame;
    _roDevice.m_fn_vPushDebugGroup("3D frame");
    const std::vector<SVertex3D> aoVertices = fnQuadVertices();
    std::vector<std::uint16_t> auwIndices;
    for (std::uint16_t q = 0; q < Quad_Count; ++q)
        for (std::uint16_t uiCorner : {0, 1, 2, 2, 1, 3})
            auwIndices.push_back(static_cast<std::uint16_t>(4 * q + uiCorner));
    const Plat_HGpuBuffer hVertices = _roDevice.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Vertex, Plat_EGpuUsage::Static,
                                                                   aoVertices.size() * sizeof(SVertex3D), aoVertices.data());
    const Plat_HGpuBuffer hIndices = _roDevice.m_fn_hCreateBuffer(Plat_EGpuBufferKind::Index, Plat_EGpuUsage::Dynamic,
                                                                  auwIndices.size() * 2, nullptr);
    _roDevice.m_fn_bUpdateBuffer(hIndices, 0, auwIndices.size() * 2, auwIndices.data(), true);

    const float afIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Plat_HGpuProgram hTextured = _roDevice.m_fn_hCreateProgram(s_szVertex3D, s_szTextured);
    const Plat_HGpuProgram hFlat = _roDevice.m_fn_hCreateProgram(s_szVertex3D, s_szFlat);
    const Plat_HGpuProgram hShadow = _roDevice.m_fn_hCreateProgram(s_szVertex3D, s_szShadow);
    const Plat_HGpuProgram hCube = _roDevice.m_fn_hCreateProgram(s_szVertex3D, s_szCube);
    const Plat_HGpuProgram hShadowData = _roDevice.m_fn_hCreateProgram(s_szVertex3D, s_szShadowData);
    for (Plat_HGpuProgram hProgram : {hTextured, hFlat, hShadow, hCube, hShadowData})
        _roDevice.m_fn_bSetUniform(hProgram, "uWorld", Plat_EGpuUniform::Mat4, afIdentity);
    _roDevice.m_fn_bSetSampler(hTextured, "uTexture", 0);
    _roDevice.m_fn_bSetSampler(hShadow, "uDepth", 1);
    _roDevice.m_fn_bSetSampler(hCube, "uCube", 2);
    const float afShadowData[4] = {1.0f, 1.0f, 1.0f, 3.0f};
    _roDevice.m_fn_bSetUniform(hShadowData, "g_vShadowData", Plat_EGpuUniform::Vec4, afShadowData);

    Plat_SGpuTextureDesc oColorDesc;
    oColorDesc.m_iWidth = oColorDesc.m_iHeight = s_iTargetSide;
    Plat_SGpuTextureDesc oDepthDesc = oColorDesc;
    oDepthDesc.m_eFormat = Plat_EGpuFormat::Depth24Stencil8;
    const Plat_HGpuTexture hDepth = _roDevice.m_fn_hCreateTextureOf(oDepthDesc);
    auto fnTarget = [&](Plat_HGpuTexture& _rhColor) {
        _rhColor = _roDevice.m_fn_hCreateTextureOf(oColorDesc);
        const Plat_HGpuTarget hTarget = _roDevice.m_fn_hCreateTarget(_rhColor, hDepth);
        _roDevice.m_fn_vSetTarget(hTarget);
        _roDevice.m_fn_vClearTarget(true, 0xFF000000, true, 1.0f, true, 0);
        return hTarget;
    };

    Plat_SGpuRenderState oState;
    oState.m_eCull = Plat_EGpuCull::None;
    _roDevice.m_fn_vSetRenderState(oState);
    Plat_SGpuDraw oDraw;
    oDraw.m_hVertices = hVertices;
    oDraw.m_hIndices = hIndices;
    oDraw.m_oLayout = fnLayout3D();

    // A textured triangle.
    const std::vector<std::uint32_t> auiTexels(16, s_uiTexel);
    Plat_SGpuTextureDesc oSmall;
    oSmall.m_iWidth = oSmall.m_iHeight = 4;
    oSmall.m_iLevels = 3;
    const Plat_HGpuTexture hTexture = _roDevice.m_fn_hCreateTextureOf(oSmall);
    for (int iLevel = 0; iLevel < 3; ++iLevel)
        _roDevice.m_fn_bUploadTextureLevel(hTexture, 0, iLevel, auiTexels.data(),
                                           Plat_fnGpuLevelSize(Plat_EGpuFormat::RGBA8, 4 >> iLevel, 4 >> iLevel));
    _roDevice.m_fn_vSetTextureUnit(0, hTexture, Plat_SGpuSampler{});
    Plat_HGpuTarget hTarget = fnTarget(oFrame.m_hTextured);
    oDraw.m_hProgram = hTextured;
    fnDrawQuad(_roDevice, oDraw, Quad_Triangle);
    _roDevice.m_fn_vReleaseTarget(hTarget);

    // Overlapping quads: the nearer wins, the farther loses, an equal one wins under less-or-equal.
    hTarget = fnTarget(oFrame.m_hOverlap);
    oDraw.m_hProgram = hFlat;
    fnSetColor(_roDevice, hFlat, 0xFFFF0000);
    fnDrawQuad(_roDevice, oDraw, Quad_Whole);
    fnSetColor(_roDevice, hFlat, 0xFF00FF00);
    fnDrawQuad(_roDevice, oDraw, Quad_Near);
    fnSetColor(_roDevice, hFlat, 0xFF0000FF);
    fnDrawQuad(_roDevice, oDraw, Quad_Far);
    fnSetColor(_roDevice, hFlat, 0xFFFFFF00);
    oState.m_bDepthWrite = false;
    _roDevice.m_fn_vSetRenderState(oState);
    fnDrawQuad(_roDevice, oDraw, Quad_Equal);
    _roDevice.m_fn_vReleaseTarget(hTarget);

    // The colour masked off: only depth is written, which keeps the white quad out on the left.
    hTarget = fnTarget(oFrame.m_hMasked);
    oState.m_bDepthWrite = true;
    oState.m_uiColorMask = 0;
    _roDevice.m_fn_vSetRenderState(oState);
    fnDrawQuad(_roDevice, oDraw, Quad_Masked);
    oState.m_uiColorMask = PLAT_GPU_WRITE_ALL;
    _roDevice.m_fn_vSetRenderState(oState);
    fnSetColor(_roDevice, hFlat, 0xFFFFFFFF);
    fnDrawQuad(_roDevice, oDraw, Quad_Whole);
    _roDevice.m_fn_vReleaseTarget(hTarget);

    // A depth texture drawn at 0.5 on the left, then compared with 0.75.
    Plat_SGpuTextureDesc oShadowDesc = oColorDesc;
    oShadowDesc.m_eFormat = Plat_EGpuFormat::Depth24;
    const Plat_HGpuTexture hShadowMap = _roDevice.m_fn_hCreateTextureOf(oShadowDesc);
    hTarget = _roDevice.m_fn_hCreateTarget(0, hShadowMap);
    _roDevice.m_fn_vSetTarget(hTarget);
    _roDevice.m_fn_vClearTarget(false, 0, true, 1.0f, false, 0);
    fnDrawQuad(_roDevice, oDraw, Quad_Left);
    _roDevice.m_fn_vReleaseTarget(hTarget);
    Plat_SGpuSampler oCompare;
    oCompare.m_eMipFilter = Plat_EGpuMipFilter::None;
    oCompare.m_eMinFilter = oCompare.m_eMagFilter = Plat_EGpuFilter::Point;
    oCompare.m_eAddressU = oCompare.m_eAddressV = Plat_EGpuAddress::Clamp;
    oCompare.m_bCompare = true;
    oCompare.m_eCompare = Plat_EGpuCompare::LessEqual;
    _roDevice.m_fn_vSetTextureUnit(1, hShadowMap, oCompare);
    hTarget = fnTarget(oFrame.m_hCompared);
    oDraw.m_hProgram = hShadow;
    fnDrawQuad(_roDevice, oDraw, Quad_Whole);
    _roDevice.m_fn_vReleaseTarget(hTarget);
    _roDevice.m_fn_vSetTextureUnit(1, 0, Plat_SGpuSampler{});

    // A cube map of one texel a face, sampled along +X.
    Plat_SGpuTextureDesc oCubeDesc;
    oCubeDesc.m_eType = Plat_EGpuTextureType::Cube;
    oCubeDesc.m_iWidth = oCubeDesc.m_iHeight = 1;
    const Plat_HGpuTexture hCubeMap = _roDevice.m_fn_hCreateTextureOf(oCubeDesc);
    for (int iFace = 0; iFace < 6; ++iFace)
        _roDevice.m_fn_bUploadTextureLevel(hCubeMap, iFace, 0, &s_auiCubeFaces[iFace], 4);
    _roDevice.m_fn_vSetTextureUnit(2, hCubeMap, Plat_SGpuSampler{});
    hTarget = fnTarget(oFrame.m_hCube);
    oDraw.m_hProgram = hCube;
    fnDrawQuad(_roDevice, oDraw, Quad_Whole);
    _roDevice.m_fn_vReleaseTarget(hTarget);

    // A uniform set by name.
    hTarget = fnTarget(oFrame.m_hShadowData);
    oDraw.m_hProgram = hShadowData;
    fnDrawQuad(_roDevice, oDraw, Quad_Whole);
    _roDevice.m_fn_vReleaseTarget(hTarget);

    // The frame itself, red on the left and blue on the right, blitted to 32 x 32.
    _roDevice.m_fn_vSetTarget(0);
    _roDevice.m_fn_vClearTarget(true, 0xFF000000, true, 1.0f, true, 0);
    oDraw.m_hProgram = hFlat;
    fnSetColor(_roDevice, hFlat, 0xFFFF0000);
    fnDrawQuad(_roDevice, oDraw, Quad_Left);
    fnSetColor(_roDevice, hFlat, 0xFF0000FF);
    fnDrawQuad(_roDevice, oDraw, Quad_Right);
    Plat_SGpuTextureDesc oBlitDesc;
    oBlitDesc.m_iWidth = oBlitDesc.m_iHeight = s_iBlitSide;
    oFrame.m_hBlit = _roDevice.m_fn_hCreateTextureOf(oBlitDesc);
    _roDevice.m_fn_bBlit(0, oFrame.m_hBlit, Plat_EGpuFilter::Linear);

    for (int iUnit : {0, 2})
        _roDevice.m_fn_vSetTextureUnit(iUnit, 0, Plat_SGpuSampler{});
    for (Plat_HGpuTexture hOwn : {hCubeMap, hShadowMap, hTexture, hDepth})
        _roDevice.m_fn_vReleaseTexture(hOwn);
    for (Plat_HGpuProgram hProgram : {hTextured, hFlat, hShadow, hCube, hShadowData})
        _roDevice.m_fn_vReleaseProgram(hProgram);
    _roDevice.m_fn_vReleaseBuffer(hIndices);
    _roDevice.m_fn_vReleaseBuffer(hVertices);
    _roDevice.m_fn_vPopDebugGroup();
    return oFrame;
}

inline void fnRelease3DFrame(Plat_CGpuDevice& _roDevice, const S3DFrame& _roFrame)
{
    for (Plat_HGpuTexture hTexture : {_roFrame.m_hTextured, _roFrame.m_hOverlap, _roFrame.m_hMasked, _roFrame.m_hCompared,
                                      _roFrame.m_hCube, _roFrame.m_hShadowData, _roFrame.m_hBlit})
        _roDevice.m_fn_vReleaseTexture(hTexture);
}

} // namespace gpu_test
