// The GPU path: what the game asks of the graphics card. Two implementations: the real one
// over OpenGL 3.3 core on the platform window (platform_gl_real) and a recorder without a card
// (platform_gl_null); only executables choose which they link.
//
// The 2D path serves the draw device of the menus: everything they draw is textured, coloured
// triangles in screen space, so it offers textures, the fixed set of render states the menus
// use, indexed triangle lists of pre-transformed vertices, read-back of the frame and fences.
//
// The 3D path serves the 3D view: vertex and index buffers, programs of our own with named
// uniforms, textures of several formats with mip levels, cube maps and depth textures, render
// targets and blits, the full set of render states, debug groups and the card's limits.
// Conventions of the 3D path:
// - Texture rows run from the top (v = 0 is the first row), for pictures and for what is drawn
//   into a target alike; RGBA8 texels are 0xAARRGGBB words, RGB8 ones blue, green, red bytes.
// - Matrices are handed as the game stores them (rows: a point p maps to p x M); in a program's
//   GLSL, `m * v` applies them so. Projections map depth to 0..1: a vertex shader ends with
//   `gl_Position = vzClip(position)`, which maps that to the GL's clip space.
// - Programs are GLSL 330 without their version line, which the device adds with its helpers.
//   Vertex inputs are named aPosition, aNormal, aBinormal, aTangent, aColor (a vec4 from BGRA
//   bytes, 0..1) and aTexCoord0 to aTexCoord3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
    // What a 3D draw changed of the one before it: its program, render state, target, vertex
    // buffer or layout, index buffer, and each texture unit's texture, one apiece.
    std::uint64_t m_uiStateChanges = 0;
};


// ---- The 3D path's types ----

// A buffer, a program and a render target of the device; 0 is none (for a target: the frame).
using Plat_HGpuBuffer = std::uint32_t;
using Plat_HGpuProgram = std::uint32_t;
using Plat_HGpuTarget = std::uint32_t;

enum class Plat_EGpuBufferKind : std::uint32_t
{
    Vertex = 0,
    Index = 1, // 16-bit indices
};

// Static buffers are written once; dynamic ones are rewritten every frame (a write that
// discards takes fresh storage, so the card never waits for the frame it still draws).
enum class Plat_EGpuUsage : std::uint32_t
{
    Static = 0,
    Dynamic = 1,
};

// What a vertex holds, each at a fixed input of the programs.
enum class Plat_EGpuAttribute : std::uint32_t
{
    Position = 0,
    Normal = 1,
    Binormal = 2,
    Tangent = 3,
    Color = 4,
    TexCoord0 = 5,
    TexCoord1 = 6,
    TexCoord2 = 7,
    TexCoord3 = 8,
};
constexpr int PLAT_GPU_ATTRIBUTES = 9;

enum class Plat_EGpuAttribType : std::uint32_t
{
    Float1 = 1,
    Float2 = 2,
    Float3 = 3,
    Float4 = 4,
    ColorBgra = 5, // a 0xAARRGGBB word, read as 0..1
};

struct Plat_SGpuVertexElement
{
    Plat_EGpuAttribute m_eAttribute = Plat_EGpuAttribute::Position;
    Plat_EGpuAttribType m_eType = Plat_EGpuAttribType::Float3;
    std::uint32_t m_uiOffset = 0;
};

// The layout of a vertex: its elements in order and its size in bytes.
struct Plat_SGpuVertexLayout
{
    std::uint32_t m_uiStride = 0;
    int m_iNumElements = 0;
    Plat_SGpuVertexElement m_aoElements[PLAT_GPU_ATTRIBUTES];

    // Adds an element after the last (ignored when all are there).
    Plat_SGpuVertexLayout& m_fn_roAdd(Plat_EGpuAttribute _eAttribute, Plat_EGpuAttribType _eType);
};

enum class Plat_EGpuPrimitive : std::uint32_t
{
    TriangleList = 0,
    TriangleStrip = 1,
    LineList = 2,
};

enum class Plat_EGpuTextureType : std::uint32_t
{
    Flat = 0, // a 2D texture
    Cube = 1, // six faces: +X, -X, +Y, -Y, +Z, -Z
};

enum class Plat_EGpuFormat : std::uint32_t
{
    RGBA8 = 0,
    RGB8 = 1,
    Luminance8 = 2, // one byte read as grey (r = g = b, alpha 1)
    Alpha8 = 3,     // one byte read as alpha (colour 0)
    DXT1 = 4,
    DXT3 = 5,
    DXT5 = 6,
    Depth24 = 7,        // sampled with comparison or as depth
    Depth24Stencil8 = 8, // depth and stencil of a target
};

struct Plat_SGpuTextureDesc
{
    Plat_EGpuTextureType m_eType = Plat_EGpuTextureType::Flat;
    Plat_EGpuFormat m_eFormat = Plat_EGpuFormat::RGBA8;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iLevels = 1;
};

enum class Plat_EGpuFilter : std::uint32_t
{
    Point = 0,
    Linear = 1,
};

enum class Plat_EGpuMipFilter : std::uint32_t
{
    None = 0,
    Point = 1,
    Linear = 2,
};

enum class Plat_EGpuAddress : std::uint32_t
{
    Wrap = 0,
    Clamp = 1,
    Mirror = 2,
};

// How a unit samples its texture.
struct Plat_SGpuSampler
{
    Plat_EGpuFilter m_eMinFilter = Plat_EGpuFilter::Linear;
    Plat_EGpuFilter m_eMagFilter = Plat_EGpuFilter::Linear;
    Plat_EGpuMipFilter m_eMipFilter = Plat_EGpuMipFilter::Linear;
    Plat_EGpuAddress m_eAddressU = Plat_EGpuAddress::Wrap;
    Plat_EGpuAddress m_eAddressV = Plat_EGpuAddress::Wrap;
    float m_fMipBias = 0.0f;
    // Depth textures: the shader's reference compared with the texel (1 when it passes).
    bool m_bCompare = false;
    Plat_EGpuCompare m_eCompare = Plat_EGpuCompare::LessEqual;
};

enum class Plat_EGpuBlendFactor : std::uint32_t
{
    Zero = 0,
    One = 1,
    SrcColor = 2,
    InvSrcColor = 3,
    SrcAlpha = 4,
    InvSrcAlpha = 5,
    DestAlpha = 6,
    InvDestAlpha = 7,
    DestColor = 8,
    InvDestColor = 9,
};

enum class Plat_EGpuStencilOp : std::uint32_t
{
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementClamp = 3,
    DecrementClamp = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};

struct Plat_SGpuStencilFace
{
    Plat_EGpuCompare m_eCompare = Plat_EGpuCompare::Always;
    Plat_EGpuStencilOp m_eFail = Plat_EGpuStencilOp::Keep;
    Plat_EGpuStencilOp m_eDepthFail = Plat_EGpuStencilOp::Keep;
    Plat_EGpuStencilOp m_ePass = Plat_EGpuStencilOp::Keep;

    bool operator==(const Plat_SGpuStencilFace&) const = default;
};

// Colour mask bits.
constexpr std::uint32_t PLAT_GPU_WRITE_RED = 1, PLAT_GPU_WRITE_GREEN = 2, PLAT_GPU_WRITE_BLUE = 4,
                        PLAT_GPU_WRITE_ALPHA = 8, PLAT_GPU_WRITE_ALL = 15;

// The render state of 3D draws. The defaults: opaque, depth tested (less-or-equal) and
// written, no stencil, counter-clockwise triangles dropped, every channel written.
struct Plat_SGpuRenderState
{
    bool m_bBlend = false;
    Plat_EGpuBlendFactor m_eSrcBlend = Plat_EGpuBlendFactor::One;
    Plat_EGpuBlendFactor m_eDestBlend = Plat_EGpuBlendFactor::Zero;
    bool m_bDepthTest = true;
    bool m_bDepthWrite = true;
    Plat_EGpuCompare m_eDepthCompare = Plat_EGpuCompare::LessEqual;
    bool m_bStencil = false;
    Plat_SGpuStencilFace m_oStencilFront; // clockwise triangles on screen
    Plat_SGpuStencilFace m_oStencilBack;  // counter-clockwise ones
    std::uint32_t m_uiStencilRef = 0;
    std::uint32_t m_uiStencilMask = 0xFF;
    std::uint32_t m_uiStencilWriteMask = 0xFF;
    Plat_EGpuCull m_eCull = Plat_EGpuCull::CounterClockwise;
    std::uint32_t m_uiColorMask = PLAT_GPU_WRITE_ALL;
    float m_fDepthBias = 0.0f;      // added to depth (0..1 units)
    float m_fSlopeScaledBias = 0.0f; // times the triangle's depth slope
    bool m_bWireframe = false;
    // Pixels outside this rectangle of the target (left, right, bottom, top, 0 to 1 from the
    // bottom left, as the renderer's viewports) are neither rasterised nor coloured.
    bool m_bScissor = false;
    float m_afScissor[4] = {0.0f, 1.0f, 0.0f, 1.0f};

    bool operator==(const Plat_SGpuRenderState&) const = default;
};

// One 3D draw: a program over a vertex buffer read with a layout (from a byte offset), and an
// index buffer or none. m_iFirst and m_iCount count indices (or vertices without indices).
struct Plat_SGpuDraw
{
    Plat_HGpuProgram m_hProgram = 0;
    Plat_HGpuBuffer m_hVertices = 0;
    Plat_SGpuVertexLayout m_oLayout;
    std::uint32_t m_uiVertexOffset = 0;
    Plat_HGpuBuffer m_hIndices = 0;
    Plat_EGpuPrimitive m_ePrimitive = Plat_EGpuPrimitive::TriangleList;
    int m_iFirst = 0;
    int m_iCount = 0;
};

// The kinds of uniform values.
enum class Plat_EGpuUniform : std::uint32_t
{
    Float = 1,
    Vec2 = 2,
    Vec3 = 3,
    Vec4 = 4,
    Mat4 = 16,
};

// What the card can do.
struct Plat_SGpuLimits
{
    int m_iMaxTextureSize = 0;
    bool m_bNonPowerOfTwo = false;
    int m_iMaxTargets = 0; // colour outputs of one target
    bool m_bCompressedS3TC = false;
    int m_iMaxSamples = 0;
    std::string m_strVersion; // the driver's version text
};

// The bytes of one level of a texture format (blocks of 4 x 4 for the compressed ones).
std::size_t Plat_fnGpuLevelSize(Plat_EGpuFormat _eFormat, int _iWidth, int _iHeight);
// The side of a level: the top side halved per level, at least 1.
int Plat_fnGpuLevelSide(int _iSide, int _iLevel);
bool Plat_fnIsGpuDepthFormat(Plat_EGpuFormat _eFormat);
bool Plat_fnIsGpuCompressedFormat(Plat_EGpuFormat _eFormat);
// Whether the driver that names itself so (its renderer string) rasterises on the processor.
bool Plat_fnIsSoftwareRenderer(const std::string& _strRenderer);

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
    // vertices of 2D draws stay in frame pixels, as pre-transformed vertices do; 3D draws into
    // the frame map their clip space onto the rectangle.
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

    // Reads the depth (0..1) drawn so far in the frame at one pixel, counted from the frame's
    // top left. False when it cannot (a pixel outside the frame, a device that keeps no depth).
    virtual bool m_fn_bReadDepth(int _iX, int _iY, float* _pfDepth)
    {
        (void)_iX;
        (void)_iY;
        (void)_pfDepth;
        return false;
    }
    // Reads the depths at _iCount pixels at once (_piX, _piY from the frame's top left), waiting
    // for the drawing once: _pbRead[i] tells whether _pfDepths[i] was read. This one reads them
    // one by one; a device that must wait for its drawing reads them together.
    virtual void m_fn_vReadDepths(int _iCount, const int* _piX, const int* _piY, float* _pfDepths, bool* _pbRead)
    {
        for (int i = 0; i < _iCount; ++i)
            _pbRead[i] = m_fn_bReadDepth(_piX[i], _piY[i], &_pfDepths[i]);
    }

    // Fences: one issued after what was drawn so far completes when the card has done it.
    virtual Plat_HGpuFence m_fn_hIssueFence() = 0;
    // True when the fence has completed (an unknown fence counts as completed).
    virtual bool m_fn_bIsFenceDone(Plat_HGpuFence _hFence) = 0;
    virtual void m_fn_vReleaseFence(Plat_HGpuFence _hFence) = 0;

    virtual Plat_SGpuStatistics m_fn_oGetStatistics() const = 0;

    // ---- The 3D path ----

    virtual Plat_SGpuLimits m_fn_oGetLimits() const = 0;

    // A buffer of _uiBytes, filled from _pvData when given. 0 (after a report) for 0 bytes.
    virtual Plat_HGpuBuffer m_fn_hCreateBuffer(Plat_EGpuBufferKind _eKind, Plat_EGpuUsage _eUsage, std::size_t _uiBytes,
                                               const void* _pvData) = 0;
    // Writes _uiBytes at _uiOffset; _bDiscard first drops the whole content (new storage for a
    // dynamic buffer). False (after a report) for a range beyond the buffer or an unknown one.
    virtual bool m_fn_bUpdateBuffer(Plat_HGpuBuffer _hBuffer, std::size_t _uiOffset, std::size_t _uiBytes,
                                    const void* _pvData, bool _bDiscard) = 0;
    virtual void m_fn_vReleaseBuffer(Plat_HGpuBuffer _hBuffer) = 0;

    // A program from the bodies of its two shaders; 0 after a report holding the driver's log.
    virtual Plat_HGpuProgram m_fn_hCreateProgram(const char* _szVertex, const char* _szFragment) = 0;
    virtual void m_fn_vReleaseProgram(Plat_HGpuProgram _hProgram) = 0;
    // Sets _iCount values of a uniform (an array from its first element). False when the
    // program has no such uniform (the compiler drops those it does not use: not reported).
    virtual bool m_fn_bSetUniform(Plat_HGpuProgram _hProgram, const char* _szName, Plat_EGpuUniform _eKind,
                                  const float* _pfValues, int _iCount = 1) = 0;
    // Points a sampler uniform at a texture unit.
    virtual bool m_fn_bSetSampler(Plat_HGpuProgram _hProgram, const char* _szName, int _iUnit) = 0;

    // A texture with storage for its levels (and faces), their content undefined until
    // uploaded; 0 after a report for sides beyond the maximum, more levels than the sides
    // halve to, or a format the card lacks.
    virtual Plat_HGpuTexture m_fn_hCreateTextureOf(const Plat_SGpuTextureDesc& _roDesc) = 0;
    // Uploads one level of one face: exactly Plat_fnGpuLevelSize bytes, rows from the top,
    // compressed formats as their blocks.
    virtual bool m_fn_bUploadTextureLevel(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, const void* _pvData,
                                          std::size_t _uiBytes) = 0;
    // Reads one level of one face as 0xAARRGGBB pixels, rows from the top (compressed ones
    // decoded by the card). False for depth formats.
    virtual bool m_fn_bReadTexture(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, std::uint32_t* _puiPixels) = 0;
    // The description a texture was made with (sides 0 for an unknown one).
    virtual Plat_SGpuTextureDesc m_fn_oGetTextureDesc(Plat_HGpuTexture _hTexture) const = 0;
    // The texture a unit (0 to 15) samples and how; 0 unbinds.
    virtual void m_fn_vSetTextureUnit(int _iUnit, Plat_HGpuTexture _hTexture, const Plat_SGpuSampler& _roSampler) = 0;

    // A target drawing into a colour texture and/or a depth texture (level 0, of equal sides).
    virtual Plat_HGpuTarget m_fn_hCreateTarget(Plat_HGpuTexture _hColor, Plat_HGpuTexture _hDepth) = 0;
    virtual void m_fn_vReleaseTarget(Plat_HGpuTarget _hTarget) = 0;
    // Where 3D draws and clears go (0: the frame); the viewport is the whole target.
    virtual void m_fn_vSetTarget(Plat_HGpuTarget _hTarget) = 0;
    // Copies a target's colour (0: the frame drawn so far) into the top level of a texture,
    // scaled to its sides with the filter.
    virtual bool m_fn_bBlit(Plat_HGpuTarget _hSource, Plat_HGpuTexture _hDestination, Plat_EGpuFilter _eFilter) = 0;
    // Clears the whole current target.
    virtual void m_fn_vClearTarget(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil,
                                   std::uint32_t _uiStencil) = 0;

    virtual void m_fn_vSetRenderState(const Plat_SGpuRenderState& _roState) = 0;
    // Draws with the render state and texture units set. False (after a report, nothing drawn)
    // for unknown objects, a range beyond a buffer or an index beyond the vertices.
    virtual bool m_fn_bDraw(const Plat_SGpuDraw& _roDraw) = 0;

    // Named groups of calls, for frame debuggers.
    virtual void m_fn_vPushDebugGroup(const char* _szName) = 0;
    virtual void m_fn_vPopDebugGroup() = 0;
};

// The checks both devices make on their callers' input (each reports what it refuses).
// A texture's size: both sides positive and at most _iMaxSize, pixels present.
bool Plat_fnCheckGpuTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels, int _iMaxSize);
// A draw's counts and indices: the triangles' indices lie in the vertex array.
bool Plat_fnCheckGpuDraw(const Plat_SGpuVertex* _poVertices, int _iVertexCount, const std::uint16_t* _puwIndices,
                         int _iFirstIndex, int _iTriangleCount);
// A texture description: sides from 1 to _iMaxSize, levels from 1 to what the sides halve to,
// cube faces square.
bool Plat_fnCheckGpuTextureDesc(const Plat_SGpuTextureDesc& _roDesc, int _iMaxSize);
// A level upload: face and level within the texture, the level's exact size.
bool Plat_fnCheckGpuLevel(const Plat_SGpuTextureDesc& _roDesc, int _iFace, int _iLevel, const void* _pvData,
                          std::size_t _uiBytes);
// A 3D draw over its buffers' bytes (the index buffer's content given, or null without one):
// the layout inside the stride, the vertices and indices read inside their buffers, every index
// below the vertex count, a count that fits the primitive.
bool Plat_fnCheckGpuDraw3D(const Plat_SGpuDraw& _roDraw, std::size_t _uiVertexBytes, const std::uint16_t* _puwIndices,
                           std::size_t _uiIndexBytes);

// Why the last device the system was asked for could not be made, told to the player ("the
// graphics driver offers OpenGL 2.1, the game needs OpenGL 3.3"); "" while none failed. The
// real device says it when it refuses; the start of the renderer reads it.
void Plat_fnSetGpuCreationProblem(const std::string& _strProblem);
std::string Plat_fnGetGpuCreationProblem();
