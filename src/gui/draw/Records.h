// The data records that command codes point at: vertex formats, primitive lists, textures,
// materials, pixel queries and the viewport. They hold native pointers and 32-bit fields and
// never go to a file; the device reads and writes only the fields named here, the 3D drawing
// layer fills the rest.
#pragma once

#include <cstdint>

// Vertex layouts of the menu layer. Pre-transformed (28 bytes): x, y, z, rhw, ARGB, u, v.
// Untransformed (24 bytes): x, y, z, ARGB, u, v.
struct MultiAPI_CVertex2D
{
    float x, y, z, rhw;
    std::uint32_t m_uiColor;
    float u, v;
};
struct MultiAPI_CVertex2DUT
{
    float x, y, z;
    std::uint32_t m_uiColor;
    float u, v;
};
constexpr int MULTIAPI_VERTEX2D_STRIDE = 28;
constexpr int MULTIAPI_VERTEX2DUT_STRIDE = 24;
static_assert(sizeof(MultiAPI_CVertex2D) == MULTIAPI_VERTEX2D_STRIDE);
static_assert(sizeof(MultiAPI_CVertex2DUT) == MULTIAPI_VERTEX2DUT_STRIDE);

// Flexible vertex format codes of the device: position 2 (untransformed) or 4 (with rhw),
// normal 16, diffuse 64, specular 128, texture set count in bits 8 to 11.
constexpr std::int32_t MULTIAPI_FVF_XYZ = 2;
constexpr std::int32_t MULTIAPI_FVF_XYZRHW = 4;
constexpr std::int32_t MULTIAPI_FVF_NORMAL = 16;
constexpr std::int32_t MULTIAPI_FVF_DIFFUSE = 64;
constexpr std::int32_t MULTIAPI_FVF_SPECULAR = 128;
constexpr int MULTIAPI_FVF_TEXCOUNT_SHIFT = 8;
// Pre-transformed, diffuse, one texture set: 324.
constexpr std::int32_t MULTIAPI_FVF_2D = MULTIAPI_FVF_XYZRHW | MULTIAPI_FVF_DIFFUSE | (1 << MULTIAPI_FVF_TEXCOUNT_SHIFT);

struct MultiAPI_CVertexFormat
{
    std::int32_t m_iOne = 1;
    std::int32_t m_iDeviceHandle = 0;   // written by code 71
    std::int32_t m_iRequestedFormat = 0; // from m_fn_iGetVertexFormat
    std::int32_t m_aiSpare[5] = {};
};

// An indexed triangle list. The base part the device reads: counts, format, vertices, 16-bit
// indices and the first index to draw.
class MultiAPI_CPrimitiveList
{
public:
    virtual ~MultiAPI_CPrimitiveList() = default;
    // n triangles: n primitives and 3n indices.
    virtual void SetPrimitiveCount(std::int32_t _iCount)
    {
        m_iPrimitiveCount = _iCount;
        m_iIndexCount = 3 * _iCount;
    }

    std::int32_t m_iListId = -1;
    std::int32_t m_iPrimitiveCount = 0;
    std::int32_t m_iIndexCount = 0;
    MultiAPI_CVertexFormat* m_poVertexFormat = nullptr;
    void* m_pVertices = nullptr;
    std::int32_t m_iVertexCount = 0;
    std::int32_t m_iStride = 0; // bytes per vertex
    std::int32_t m_iVertexBufferHandle = -1; // buffer fields of the 3D layer
    std::int32_t m_iIndexBufferHandle = -1;
    std::uint16_t* m_pui16Indices = nullptr;
    std::int32_t m_iIndexCapacity = 0;
    std::int32_t m_iFirstIndex = 0;
    // The 3D layer's part: the element flags (DLC_Primitive_*), the shared space a list
    // reserves for itself and the lists after it (0: none), 1 in the elements of a mesh kit,
    // and what the lock codes point at until the matching unlock.
    std::int32_t m_i32Flags = 0;
    std::uint32_t m_uiReservedVertices = 0;
    std::uint32_t m_uiReservedIndices = 0;
    std::int32_t m_bKitElement = 0;
    std::uint16_t* m_pui16LockedIndices = nullptr;
    void* m_pLockedVertices = nullptr;
};

// Flags of a list (m_i32Flags): its device keeps a copy of its wedges; its faces are drawn
// sorted (0x1c, 0x10 asking for the sorted faces); where its vertices and indices come from
// when they are packed: the shared decompression buffer or a buffer of the list's own; a
// buffer rewritten every frame. The device builds nothing on code 76 or 77 for a list whose
// data comes unpacked (0x20 to 0x100): the unpacking steps make its buffers.
constexpr std::int32_t DLC_Primitive_DeviceCopy = 0x1;
constexpr std::int32_t DLC_Primitive_Transparent = 0x1c;
constexpr std::int32_t DLC_Primitive_SortFaces = 0x10;
constexpr std::int32_t DLC_Primitive_DecompressInGlobalVB = 0x20;
constexpr std::int32_t DLC_Primitive_DecompressInLocalVB = 0x40;
constexpr std::int32_t DLC_Primitive_DecompressInGlobalIB = 0x80;
constexpr std::int32_t DLC_Primitive_DecompressInLocalIB = 0x100;
constexpr std::int32_t DLC_Primitive_Unpacked = 0x1e0;
constexpr std::int32_t DLC_Primitive_Dynamic = 0x200;

// Codes 93, 94 and 96: a list, and the device's answer (94: 1 when the list has its buffers
// already; 96: 1 when it needs no index buffer; 93 binds the list to the vertices of the list
// last given to 94).
struct MultiAPI_CStreamQuery
{
    MultiAPI_CPrimitiveList* m_poList = nullptr;
    std::int32_t m_iAnswer = 0;
};

// Code 98: the light scene a module is lit by and, per light of it, 1 when the module uses it.
constexpr int MULTIAPI_MAX_LIGHTS = 4;
struct MultiAPI_CLightRecord
{
    const void* m_pvLightScene = nullptr;
    std::int32_t m_ai32Used[MULTIAPI_MAX_LIGHTS] = {};
};

// What code 50 clears the target with: colour (ARGB), depth, stencil, and flags (1 colour, 2
// depth, 4 stencil).
struct MultiAPI_CClearRecord
{
    std::uint32_t m_uiColor = 0;
    float m_fDepth = 1.0f;
    std::int32_t m_iStencil = 0;
    std::int32_t m_iFlags = 3;
};

// A texture the device loads. The name is the first of the file-name array.
struct MultiAPI_CTexture
{
    std::int32_t m_iOne = 1;
    std::int32_t m_iFormat = 1;
    std::int32_t m_iFlags = 0;
    std::int32_t m_iWidth = 0; // as loaded, each kept twice
    std::int32_t m_iHeight = 0;
    std::int32_t m_iWidth2 = 0;
    std::int32_t m_iHeight2 = 0;
    std::int32_t m_iDeviceHandle = -1; // -1: none
    std::int32_t m_iImageHandle = -1;  // -1: none (the secondary index)
    std::int32_t m_bLoaded = 0;        // the status word, cleared by a release
    std::int32_t m_aiCounters[2] = {};
    std::uint32_t* m_pui32LockedPixels = nullptr;
    std::int32_t m_iNumFiles = 0;
    const char* const* m_ppszFileNames = nullptr;
    float m_afParameters[8] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    // Pixels already in memory (a font's), m_iWidth × m_iHeight ARGB words, top row first: a
    // device loads them in place of a file. Null for textures read from pictures.
    const std::uint32_t* m_pui32Pixels = nullptr;
    // A texture composed of layers: its files are the base picture then the six layer
    // pictures, and this the layers' colours, three floats each. Null for one picture.
    const float* m_pfLayerColours = nullptr;

    // The first file name, or null.
    const char* m_fn_szGetName() const { return m_ppszFileNames != nullptr ? m_ppszFileNames[0] : nullptr; }
};

// An object that carries its own texture (a font): a material referencing one draws with that
// texture. Counted: the material holds a reference.
class MultiAPI_CTextureOwner
{
public:
    virtual ~MultiAPI_CTextureOwner() = default;
    virtual MultiAPI_CTexture* m_fn_poGetOwnTexture() = 0;
    void m_fn_vAddRef() { ++m_iRefCount; }
    // Deletes the object when the last reference goes.
    void m_fn_vRelease()
    {
        if (--m_iRefCount <= 0)
            delete this;
    }

private:
    int m_iRefCount = 0;
};

// Stage operation words (the value without its low four bits), blend, depth and cull codes.
enum MultiAPI_EStageOp : std::int32_t
{
    MultiAPI_EStageOp_Select = 16, // bit 0: the texture, else the diffuse colour
    MultiAPI_EStageOp_SelectTexture = 17,
    MultiAPI_EStageOp_Modulate = 128,
    MultiAPI_EStageOp_Modulate2X = 256,
    MultiAPI_EStageOp_Keep = 8192,
};
enum MultiAPI_EBlend : std::int32_t
{
    MultiAPI_EBlend_Multiply = 1,
    MultiAPI_EBlend_Add = 2,
    MultiAPI_EBlend_Opaque = 4,
    MultiAPI_EBlend_Alpha = 8,
};
enum MultiAPI_ECull : std::int32_t
{
    MultiAPI_ECull_Clockwise = 1,
    MultiAPI_ECull_CounterClockwise = 2,
    MultiAPI_ECull_None = 4,
};
// Depth record flags: which of mode and compare are given.
constexpr std::int32_t MULTIAPI_DEPTH_MODE_VALID = 1;
constexpr std::int32_t MULTIAPI_DEPTH_COMPARE_VALID = 2;

struct MultiAPI_CStage
{
    std::int32_t m_iColorOp = MultiAPI_EStageOp_SelectTexture;
    std::int32_t m_iAlphaOp = MultiAPI_EStageOp_SelectTexture;
    std::int32_t m_iFlags = 0;
    float m_fMipBias = 0.0f;
    std::int32_t* m_piTextureHandle = nullptr; // the device handle of a MultiAPI_CTexture
    std::int32_t m_iStageIndex = 0;
    std::int32_t m_iStageIndex2 = 0;
    std::int32_t m_iTextureIndex = 0;
};

struct MultiAPI_CDepth
{
    std::int32_t m_iFlags = MULTIAPI_DEPTH_MODE_VALID | MULTIAPI_DEPTH_COMPARE_VALID;
    std::int32_t m_iMode = 8;    // 1 test and write, 2 test only, 4 write only, other: none
    std::int32_t m_iCompare = 2; // 1 less, 2 less-or-equal, 4 equal, 8 greater-or-equal, 16 greater, 32 always, 64 never
};

constexpr int MULTIAPI_MAX_STAGES = 4;

// Material state plus a counted reference to an object carrying its own texture.
class MultiAPI_CMaterial
{
public:
    MultiAPI_CMaterial();
    ~MultiAPI_CMaterial();
    MultiAPI_CMaterial(const MultiAPI_CMaterial& _roOther);
    MultiAPI_CMaterial& operator=(const MultiAPI_CMaterial& _roOther);

    // Takes a reference to the owner and drops the previous one.
    void m_fn_vSetTextureOwner(MultiAPI_CTextureOwner* _poOwner);
    MultiAPI_CTextureOwner* m_fn_poGetTextureOwner() const { return m_poTextureOwner; }

    MultiAPI_CStage m_aoStages[MULTIAPI_MAX_STAGES];
    std::int32_t m_iAlphaReference = 0;
    std::int32_t m_iBlend = MultiAPI_EBlend_Opaque;
    MultiAPI_CDepth m_oDepth;
    std::int32_t m_iCull = MultiAPI_ECull_Clockwise;
    std::int32_t m_iBufferSlot = -1; // the material buffer's entry while buffered
    std::int32_t m_iFlags = 0;
    std::int32_t m_iStageCount = 1;

private:
    MultiAPI_CTextureOwner* m_poTextureOwner = nullptr;
};

// What a device says it carries out, read by the 3D drawing layer when it turns scene materials
// into device materials: a blend mode or stage operation outside its mask falls back to one the
// device has.
constexpr std::int32_t DLC_TexCap_CubeEnvironment = 0x200;
constexpr std::int32_t DLC_TexCap_TexGenReflection = 0x4000;
constexpr std::int32_t DLC_TexCap_SeparateWrap = 0x1000000;
// Bit 2 of the flag word: the device keeps its own copy of built geometry.
constexpr std::int32_t DLC_DeviceCap_KeepsGeometry = 0x4;
struct MultiAPI_CDeviceCaps
{
    std::int32_t m_i32bfTextureCaps = DLC_TexCap_TexGenReflection;
    std::int32_t m_iNumStages = 1;
    // Blend modes (the material's codes) and stage-0 colour operation bits.
    std::int32_t m_i32bfBlendMask = MultiAPI_EBlend_Multiply | MultiAPI_EBlend_Add | MultiAPI_EBlend_Opaque | MultiAPI_EBlend_Alpha;
    std::int32_t m_i32bfGouraudMask = MultiAPI_EStageOp_Select | MultiAPI_EStageOp_Modulate | MultiAPI_EStageOp_Modulate2X |
                                      MultiAPI_EStageOp_Keep;
    std::int32_t m_i32bfFlags = 0;
    // What a device of a display adapter reports besides (0 where it does not tell).
    std::int32_t m_iAdapter = 0;
    std::int32_t m_iHardwareTransform = 0;     // 2 with hardware transform and lighting
    std::int32_t m_i32bfTextureFormats = 0;    // 1 A8R8G8B8, 4 R5G6B5, 8 A1R5G5B5, 16 A4R4G4B4, 8192 compressed
    std::int32_t m_iMaxAnisotropy = 0;
    std::int32_t m_i32bfCullCaps = 0;          // 1 clockwise, 2 counter-clockwise, 4 none
    std::int32_t m_iConstant1 = 0;
    std::int32_t m_iConstant2 = 0;
    std::int32_t m_i32bfDepthCompareCaps = 0;  // 1 less, 2 less-or-equal, 4 equal, 8 greater-or-equal, 16 greater
    std::int32_t m_iConstant3 = 0;
    std::int32_t m_iRenderTarget = 0;          // 1 when R5G6B5 textures can be drawn into
};

// Code 5 and 9: the colour of texel (x, y) of a texture.
struct MultiAPI_CPixelQuery
{
    MultiAPI_CTexture* m_poTexture = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t m_uiColor = 0; // out, 0xAARRGGBB
};

// A viewport: the device's and the menu engine's own.
struct Menu_CViewport
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t m_iWidth = 640;
    std::int32_t m_iHeight = 480;
    std::int32_t m_iSpare = 0;
    float m_fScale = 1.0f;
};
