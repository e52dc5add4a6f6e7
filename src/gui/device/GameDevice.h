// Gui_CGameDevice: the game's draw device. It carries out the command lists of the menus, the
// GUI and the 3D layer on the GPU path: textures loaded from ".dds" or ".tga" pictures and kept
// under growing ids (their pixels kept for texel reads), materials (blend, depth, cull, texture
// and the stage-0 operations), indexed lists of pre-transformed vertices (the 2D path) and of
// untransformed ones through world × view × projection (the 3D path), the vertex formats and
// the buffers of the 3D layer's lists (made, shared by a module's elements, locked, unpacked
// into, released), the module matrices and light records, 3D sections, viewports, clears and
// drawing into textures, and the screenshot. It acts on codes 3, 4, 5, 6, 9, 25 to 29, 32, 35
// to 40, 47, 50, 51, 56, 61, 66, 69 to 71, 73, 76, 77, 80, 81, 85, 89 to 94, 96, 98, 101 (and,
// through the base, 103 and 106) and skips every other. It also answers the displays (adapters
// and their modes) of the platform's video device and what the card can do.
#pragma once

#include "gui/draw/Device.h"

#include "devices/gl/GpuDevice.h"
#include "devices/video/VideoDevice.h"

#include "core/tools/Basic3D.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A texel layout: the mask of each channel (alpha, red, green, blue; 0 for a channel the
// layout lacks) in a texel of that many bytes.
struct Gui_SPixelFormat
{
    std::uint32_t m_auiMasks[4];
    int m_iBytes;
};
inline constexpr Gui_SPixelFormat GUI_PIXEL_A8R8G8B8{{0xFF000000u, 0xFF0000u, 0xFF00u, 0xFFu}, 4};
inline constexpr Gui_SPixelFormat GUI_PIXEL_X8R8G8B8{{0u, 0xFF0000u, 0xFF00u, 0xFFu}, 4};
inline constexpr Gui_SPixelFormat GUI_PIXEL_R5G6B5{{0u, 0xF800u, 0x7E0u, 0x1Fu}, 2};
inline constexpr Gui_SPixelFormat GUI_PIXEL_A1R5G5B5{{0x8000u, 0x7C00u, 0x3E0u, 0x1Fu}, 2};
inline constexpr Gui_SPixelFormat GUI_PIXEL_A4R4G4B4{{0xF000u, 0xF00u, 0xF0u, 0xFu}, 2};

// The fill modes of code 51: sprites and meshes start solid; 2 draws the edges of 3D geometry.
inline constexpr std::int32_t GUI_FILL_SOLID = 1;
inline constexpr std::int32_t GUI_FILL_WIREFRAME = 2;

// A texture the device holds: its texels, top row first, 32-bit ones in m_vecPixels and 16-bit
// ones in m_vecPixels16 as its format says, and the card's copy.
struct Gui_SDeviceTexture
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    Gui_SPixelFormat m_oFormat = GUI_PIXEL_A8R8G8B8;
    std::vector<std::uint32_t> m_vecPixels;
    std::vector<std::uint16_t> m_vecPixels16;
    Plat_HGpuTexture m_hGpu = 0;

    int m_fn_iGetTexelSize() const { return m_oFormat.m_iBytes; }
};

// What the 3D scene keeps of its render state while the menus draw over it: saved when the 2D
// pass begins, given back when it ends.
class Gui_I3DStateHook
{
public:
    virtual ~Gui_I3DStateHook() = default;
    virtual void m_fn_vSave3DState() = 0;
    virtual void m_fn_vRestore3DState() = 0;
};

// The render state of 3D draws a material asks for: blend, depth, cull.
Plat_SGpuRenderState Gui_fnMaterialRenderState(const MultiAPI_CMaterial& _roMaterial);

class Gui_CGameDevice : public MultiAPI_CDevice
{
public:
    Gui_CGameDevice();
    ~Gui_CGameDevice() override;

    // 4 when transformed, else 18 with normals or 2 without; plus 64 diffuse, 128 specular,
    // 256 per texture set. Transformed with normals is reported and gives 4 without the normal.
    std::int32_t m_fn_iGetVertexFormat(bool _bTransformed, bool _bNormals, bool _bDiffuse, bool _bSpecular,
                                       int _iTextureCount) override;
    std::int32_t m_fn_iGetVertexSize(std::int32_t _iFormat) override;
    // Not carried out by this device: reported "not implemented", -1.
    std::int32_t m_fn_iHlsToRgb(float _fHue, float _fLightness, float _fSaturation) override;
    // The platform's displays stand for the adapters; their modes as they list them.
    int m_fn_iGetAdapterCount() override;
    int m_fn_iGetModeCount(int _iAdapter) override;
    void m_fn_vSlot7(std::int32_t _iValue) override;
    // The record this device fills with the renderer (what m_fn_vSetRenderer read).
    void m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps) override;
    // Fills the record from the card's limits; the adapter and the mode are not used.
    void m_fn_vGetCaps(MultiAPI_CDeviceCaps* _poCaps, int _iAdapter, int _iWidth, int _iHeight, int _iBits);
    void m_fn_vSlot9(void* _pData) override;
    void m_fn_vSlot10(void* _pData) override;
    // Writes the view matrix in force (world to camera) into the Basic_CMatrix given.
    void m_fn_vGetViewState(void* _pData) override;
    void m_fn_vSlot12(void* _pData) override;
    void m_fn_vSlot13(void* _pData) override;
    std::int32_t m_fn_iSlot15(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                              std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        return 1;
    }
    void m_fn_vSlot16() override {}
    // The name of an adapter, also written into _pstrOut when given; "" for one not there.
    const char* m_fn_szGetAdapterDescription(int _iAdapter, std::string* _pstrOut);
    // Appends width, height and bits of every mode of the adapter, in the display's order.
    void m_fn_vEnumModes(int _iAdapter, std::vector<std::int32_t>& _raiModes);

    // One pixel from one layout into another: each channel scaled from its depth to the
    // other's (full to full); a channel the source lacks reads 0, but alpha reads full.
    static std::uint32_t m_fn_uiConvertPixel(std::uint32_t _uiValue, const Gui_SPixelFormat& _roFrom,
                                             const Gui_SPixelFormat& _roTo);

    // A texture of _iWidth x _iHeight texels of that layout (top row first) under a new id.
    std::int32_t m_fn_iCreateTexture(int _iWidth, int _iHeight, const Gui_SPixelFormat& _roFormat, const void* _pTexels);
    // The texture held under an id; null for an id not held. After writing its texels, tell the
    // device with m_fn_vTextureChanged so that the card's copy follows.
    Gui_SDeviceTexture* m_fn_poGetTexture(std::int32_t _iId);
    void m_fn_vTextureChanged(std::int32_t _iId);
    // The hook the 2D pass saves and gives back the 3D scene's state through (null: none).
    void m_fn_vSet3DStateHook(Gui_I3DStateHook* _poHook) { m_po3DStateHook = _poHook; }

    // The GPU path drawing goes to (null: textures are kept, nothing is drawn). Textures loaded
    // before are given to it, and the capability record is filled (adapter 0, 640 x 480 x 16).
    void m_fn_vSetRenderer(Plat_CGpuDevice* _poGpu);
    Plat_CGpuDevice* m_fn_poGetRenderer() const { return m_poGpu; }

    // Frames the menus' drawing of a frame: the 3D scene's state saved through the hook, the
    // whole frame as viewport, depth test and write with less-or-equal (the caches then read 1
    // and 2), no texture.
    void m_fn_vBegin2D();
    // Clears the depth (only) to 1.0, so that the 3D scene finds it empty, and gives the 3D
    // scene its state back.
    void m_fn_vEnd2D();

    // Whether a 3D section (26 to 25) is open, and the fill mode last set (51): geometry drawn
    // after GUI_FILL_WIREFRAME shows its edges only, after any other mode it is solid.
    bool m_fn_bIn3DSection() const { return m_b3DSection; }
    std::int32_t m_fn_iGetFillMode() const { return m_iFillMode; }
    // The viewport in force (47), in frame pixels from the top left.
    const Menu_CViewport& m_fn_roGetViewportInForce() const { return m_oViewportInForce; }
    // True while drawing goes into a texture (28 to 29).
    bool m_fn_bDrawsIntoTexture() const { return m_iTargetTexture >= 0; }

    std::int32_t m_fn_iGetCachedDepthMode() const { return m_iDepthMode; }
    std::int32_t m_fn_iGetCachedDepthFunction() const { return m_iDepthFunction; }
    // The pixels kept for a texture id (top row first), its size; null for an id not held.
    const std::uint32_t* m_fn_puiGetTexturePixels(std::int32_t _iId, int* _piWidth = nullptr, int* _piHeight = nullptr) const;
    Plat_HGpuTexture m_fn_hGetGpuTexture(std::int32_t _iId) const;
    int m_fn_iGetNumTextures() const { return static_cast<int>(m_oTextures.size()); }

protected:
    void m_fn_vRunCommand(MultiAPI_CCommand& _roCommand) override;

private:
    using STexture = Gui_SDeviceTexture;

    void m_fn_vLoadTexture(MultiAPI_CTexture* _poTexture);
    // Reads the picture of a base name, ".dds" first, then ".tga"; false when neither gives one.
    bool m_fn_bReadPicture(const char* _szBaseName, STexture& _roTexture);
    void m_fn_vGetPixel(MultiAPI_CPixelQuery* _poQuery);
    void m_fn_vReleaseTexture(MultiAPI_CTexture* _poTexture);
    void m_fn_vSetCull(std::int32_t _iCull);
    void m_fn_vSetBlend(std::int32_t _iBlend);
    void m_fn_vSetDepth(const MultiAPI_CDepth& _roDepth);
    void m_fn_vSetStageOperations(std::int32_t _iColorWord, std::int32_t _iAlphaWord);
    void m_fn_vSetMaterial(const MultiAPI_CMaterial* _poMaterial);
    void m_fn_vDraw(const MultiAPI_CPrimitiveList* _poList);
    // The format a list is drawn with: its format record's handle, else the requested code, else
    // the pre-transformed one (lists without a record).
    static std::int32_t m_fn_iGetListFormat(const MultiAPI_CPrimitiveList& _roList);

    // ---- The 3D path (GameDevice3D.cpp) ----
    // A pair of device buffers, one or several lists placed in it one after the other; the
    // device keeps a copy of their bytes for the locks.
    struct SBuffers
    {
        Plat_HGpuBuffer m_hVertices = 0;
        Plat_HGpuBuffer m_hIndices = 0;
        std::vector<std::uint8_t> m_vecVertices;
        std::vector<std::uint16_t> m_vecIndices;
        std::int32_t m_iStride = 0;
        std::uint32_t m_uiNextVertex = 0;
        std::uint32_t m_uiNextIndex = 0;
        int m_iUsers = 0;
        bool m_bDynamic = false;
    };
    // Where a list lives: its buffers, its first vertex and first index there, its counts;
    // whether it has an index buffer and whether its indices lie within its vertices.
    struct SPlace
    {
        std::int32_t m_iBuffers = -1;
        std::uint32_t m_uiFirstVertex = 0;
        std::uint32_t m_uiFirstIndex = 0;
        std::uint32_t m_uiNumVertices = 0;
        std::uint32_t m_uiNumIndices = 0;
        bool m_bIndexBuffer = false;
        bool m_bDrawable = true;
    };
    // A dynamic buffer that lists without buffers of their own are drawn through, grown as
    // needed.
    struct SStream
    {
        Plat_HGpuBuffer m_hBuffer = 0;
        std::size_t m_uiBytes = 0;
    };
    // The stream's buffer holding the bytes given.
    Plat_HGpuBuffer m_fn_hStream(SStream& _roStream, Plat_EGpuBufferKind _eKind, const void* _pvData, std::size_t _uiBytes);
    void m_fn_vRun3DCommand(MultiAPI_CCommand& _roCommand);
    void m_fn_vCreateVertexFormat(MultiAPI_CVertexFormat* _poFormat);
    void m_fn_vCreateBuffers(MultiAPI_CPrimitiveList* _poList, bool _bIndexBuffer);
    void m_fn_vReleaseBuffers(MultiAPI_CPrimitiveList* _poList);
    void m_fn_vLock(MultiAPI_CPrimitiveList* _poList, bool _bVertices);
    void m_fn_vUnlock(MultiAPI_CPrimitiveList* _poList, bool _bVertices);
    void m_fn_vStream(std::int32_t _iCode, MultiAPI_CStreamQuery* _poQuery);
    void m_fn_vDraw3D(const MultiAPI_CPrimitiveList& _roList, std::int32_t _iFormat);
    // 3D sections, viewports, clears and targets.
    void m_fn_vBegin3DSection();
    void m_fn_vEnd3DSection();
    void m_fn_vSetViewport(const Menu_CViewport* _poViewport);
    void m_fn_vClearTarget(const MultiAPI_CClearRecord* _poClear);
    void m_fn_vBeginTarget(MultiAPI_CTexture* _poTexture);
    void m_fn_vEndTarget();
    void m_fn_vReleaseTarget(std::int32_t _iTexture);
    // A new buffer pair of room for that many vertices of the stride and indices.
    std::int32_t m_fn_iMakeBuffers(std::uint32_t _uiVertices, std::uint32_t _uiIndices, std::int32_t _iStride, bool _bDynamic);
    // Places the list's vertices and indices in the buffers (their bytes written); false when
    // they do not fit.
    bool m_fn_bPlace(const MultiAPI_CPrimitiveList& _roList, std::int32_t _iBuffers, SPlace& _roPlace);
    SPlace* m_fn_poGetPlace(const MultiAPI_CPrimitiveList* _poList);
    void m_fn_vFreeBuffers(std::int32_t _iBuffers);
    // The program untransformed lists draw with (made at the first draw), and its uniforms.
    bool m_fn_bPrepareProgram();
    // The card's copies of the buffers and the program let go of (the device's copies kept),
    // and made again on the card from the device's copies.
    void m_fn_vRelease3D();
    void m_fn_vRestore3D();
    void m_fn_vSaveScreen();
    void m_fn_vUpload(STexture& _roTexture);
    void m_fn_vApplyDepth();
    void m_fn_vNotImplemented() const;
    const Plat_SDisplay* m_fn_poGetDisplay(int _iAdapter);

    Plat_CGpuDevice* m_poGpu = nullptr;
    std::int32_t m_iNextTextureId = 0;
    std::map<std::int32_t, STexture> m_oTextures;
    std::int32_t m_iDepthMode = 1;
    std::int32_t m_iDepthFunction = 2;
    Plat_EGpuStageOp m_eColorOp = Plat_EGpuStageOp::Modulate;
    Plat_EGpuStageOp m_eAlphaOp = Plat_EGpuStageOp::Modulate;
    bool m_bForeignListReported = false;
    MultiAPI_CDeviceCaps m_oCaps;
    Gui_I3DStateHook* m_po3DStateHook = nullptr;
    std::vector<Plat_SDisplay> m_aoDisplays; // as last read

    // The 3D path's state: matrices (world, view, projection, the module's), the light record,
    // the last material's render state and texture, the lists placed and their buffers, the
    // shared buffers still filling, the list code 94 last named, the buffers untransformed lists
    // without buffers of their own stream through, and the program.
    Basic_CMatrix m_oWorld;
    Basic_CMatrix m_oView;
    Basic_CMatrix m_oProjection;
    Basic_CMatrix m_oModuleMatrix;
    Basic_CMatrix m_oPendingModuleMatrix;
    MultiAPI_CLightRecord m_oLights;
    Plat_SGpuRenderState m_oRenderState;
    Plat_HGpuTexture m_hTexture = 0;
    std::map<std::int32_t, SBuffers> m_oBuffers;
    std::map<std::int32_t, SPlace> m_oPlaces;
    std::int32_t m_iNextBuffers = 0;
    std::int32_t m_iNextPlace = 0;
    std::int32_t m_iFillingBuffers = -1;
    const MultiAPI_CPrimitiveList* m_poStreamSource = nullptr;
    SStream m_aoStreams[2]; // vertices, indices
    Plat_HGpuProgram m_hProgram = 0;
    bool m_bProgramFailed = false;

    // A texture drawn into: its target and the depth beside it, made at the first 28.
    struct STarget
    {
        Plat_HGpuTarget m_hTarget = 0;
        Plat_HGpuTexture m_hDepth = 0;
    };
    std::map<std::int32_t, STarget> m_oTargets;
    std::int32_t m_iTargetTexture = -1;
    Menu_CViewport m_oViewportInForce;
    Menu_CViewport m_oViewportBeforeTarget;
    bool m_bViewportSet = false;
    bool m_b3DSection = false;
    std::int32_t m_iFillMode = GUI_FILL_SOLID;
};
