// The 2D GPU path: what the draw device of the menus asks of the graphics card. Everything the
// menus draw is textured, coloured triangles in screen space, so the device offers textures,
// the fixed set of render states the menus use, indexed triangle lists of pre-transformed
// vertices, read-back of the frame and fences. Two implementations: the real one over OpenGL
// 3.3 core on the platform window (platform_gl_real) and a recorder without a card
// (platform_gl_null); only executables choose which they link.
#pragma once

#include <cstdint>

// A texture of the device; 0 is none.
using Plat_HGpuTexture = std::uint32_t;
// A fence issued into the command stream; 0 is none.
using Plat_HGpuFence = std::uint32_t;

// A pre-transformed vertex as the menus store it (28 bytes, no padding): x and y in pixels of
// the frame (a pixel's centre at a whole coordinate, as the original's screen space), z in 0..1
// for the depth test, rhw (unused by 2D), colour 0xAARRGGBB, texture coordinates (v = 0 is the
// picture's top row).
struct Plat_SGpuVertex
{
    float m_fX;
    float m_fY;
    float m_fZ;
    float m_fRhw;
    std::uint32_t m_uiColor;
    float m_fU;
    float m_fV;
};
static_assert(sizeof(Plat_SGpuVertex) == 28, "pre-transformed vertices are 28 bytes");

// Blend modes, valued as the menus' materials hold them.
enum class Plat_EGpuBlend : std::uint32_t
{
    Multiply = 1, // source x destination colour
    Add = 2,      // source + destination
    Opaque = 4,   // source replaces destination
    Alpha = 8,    // source alpha, inverse source alpha
};

// Depth compare functions, valued as the menus' materials hold them.
enum class Plat_EGpuCompare : std::uint32_t
{
    Less = 1,
    LessEqual = 2,
    Equal = 4,
    GreaterEqual = 8,
    Greater = 16,
    Always = 32,
    Never = 64,
};

// Which triangles are dropped: those wound clockwise or counter-clockwise on screen, or none.
enum class Plat_EGpuCull : std::uint32_t
{
    Clockwise = 1,
    CounterClockwise = 2,
    None = 4,
};

// Stage-0 operations, for colour and alpha alike: the texel, the vertex colour (diffuse),
// their product, twice their product (clamped), or the diffuse unchanged (nothing before stage
// 0 to keep but the vertex colour).
enum class Plat_EGpuStageOp : std::uint32_t
{
    SelectTexture = 0,
    SelectDiffuse = 1,
    Modulate = 2,
    Modulate2x = 3,
    Keep = 4,
};

// What the device did with the draws it was asked for (draws merged are issued once).
struct Plat_SGpuStatistics
{
    std::uint64_t m_uiDrawsAsked = 0;
    std::uint64_t m_uiDrawsIssued = 0;
    std::uint64_t m_uiTrianglesAsked = 0;
};

class Plat_CGpuDevice
{
public:
    virtual ~Plat_CGpuDevice() = default;

    // The frame's size in pixels.
    virtual int m_fn_iGetWidth() const = 0;
    virtual int m_fn_iGetHeight() const = 0;
    // The largest side a texture may have.
    virtual int m_fn_iGetMaxTextureSize() const = 0;

    // A texture of 0xAARRGGBB pixels, top row first, width x height of them. Answers 0 (after a
    // report) when a side is not positive or exceeds the maximum size, or pixels are missing.
    virtual Plat_HGpuTexture m_fn_hCreateTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels) = 0;
    // Replaces the pixels (and size) of a texture under its handle; false, the texture kept,
    // when the handle is unknown or the size refused.
    virtual bool m_fn_bReplaceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight,
                                      const std::uint32_t* _puiPixels) = 0;
    // Frees a texture; 0 and unknown handles are ignored. A texture bound for drawing is unbound.
    virtual void m_fn_vReleaseTexture(Plat_HGpuTexture _hTexture) = 0;

    // Render states, kept until changed. The defaults: opaque, no depth test nor write with
    // less-or-equal, cull none, no texture, colour and alpha modulate, viewport the whole frame.
    virtual void m_fn_vSetBlend(Plat_EGpuBlend _eBlend) = 0;
    virtual void m_fn_vSetDepth(bool _bTest, bool _bWrite, Plat_EGpuCompare _eCompare) = 0;
    virtual void m_fn_vSetCull(Plat_EGpuCull _eCull) = 0;
    // The texture of stage 0 (0: none; an untextured stage reads opaque white).
    virtual void m_fn_vSetTexture(Plat_HGpuTexture _hTexture) = 0;
    virtual void m_fn_vSetStage(Plat_EGpuStageOp _eColorOp, Plat_EGpuStageOp _eAlphaOp) = 0;
    // The rectangle drawing and clearing are kept to, in pixels from the frame's top left. The
    // vertices stay in frame pixels, as pre-transformed vertices do.
    virtual void m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight) = 0;

    // Clears the viewport's colour (0xAARRGGBB) and/or depth (0..1).
    virtual void m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth) = 0;

    // Draws an indexed triangle list from the caller's memory: _iTriangleCount triangles whose
    // 16-bit indices start at _puwIndices[_iFirstIndex], each index below _iVertexCount. Answers
    // false (after a report, nothing drawn) for an index out of range or counts that are not.
    virtual bool m_fn_bDrawTriangles(const Plat_SGpuVertex* _poVertices, int _iVertexCount,
                                     const std::uint16_t* _puwIndices, int _iFirstIndex, int _iTriangleCount) = 0;

    // Shows the frame drawn and starts the next.
    virtual void m_fn_vSwap() = 0;

    // Reads the frame drawn so far into width x height 0xAARRGGBB pixels, bottom row first (as
    // pictures are written). False when it cannot.
    virtual bool m_fn_bReadBack(std::uint32_t* _puiPixels) = 0;

    // Fences: one issued after what was drawn so far completes when the card has done it.
    virtual Plat_HGpuFence m_fn_hIssueFence() = 0;
    // True when the fence has completed (an unknown fence counts as completed).
    virtual bool m_fn_bIsFenceDone(Plat_HGpuFence _hFence) = 0;
    virtual void m_fn_vReleaseFence(Plat_HGpuFence _hFence) = 0;

    virtual Plat_SGpuStatistics m_fn_oGetStatistics() const = 0;
};

// The checks both devices make on their callers' input (each reports what it refuses).
// A texture's size: both sides positive and at most _iMaxSize, pixels present.
bool Plat_fnCheckGpuTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels, int _iMaxSize);
// A draw's counts and indices: the triangles' indices lie in the vertex array.
bool Plat_fnCheckGpuDraw(const Plat_SGpuVertex* _poVertices, int _iVertexCount, const std::uint16_t* _puwIndices,
                         int _iFirstIndex, int _iTriangleCount);
