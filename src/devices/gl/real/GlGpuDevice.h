// The GPU device over OpenGL 3.3 core, loaded through libepoxy, drawing into an SDL window
// made for OpenGL (the platform's video device makes its windows so). One shader program
// draws every triangle: it maps frame pixels to clip space with the original's convention
// (a pixel's centre at a whole coordinate, so a quad from -0.5 to w - 0.5 covers pixels 0 to
// w - 1, texel for pixel) and applies the stage-0 operations. Draws are gathered while the
// state stays the same and issued as one; their vertices stream through one buffer a frame.
//
// The 3D path uses programs of its own over a vertex array of its own; the device keeps track
// of which path the GL is set for and sets it again when the other one draws. Textures and
// buffers are written through binding points no draw uses, so writing never disturbs a path.
// What is drawn into a target's textures is flipped vertically in the programs (vzClip), so
// that their rows run from the top like every texture's. GL errors are reported at the faulty
// call through the GL's debug output where the driver offers it.
//
// While frames are held, the device's keeper thread shows the owner's last frame again (a
// marker moving along its foot) whenever the owner shows none for the period: the one context
// goes from one thread to the other. Each call of the owner takes the context (waiting for a
// held frame under way to end) and, outside a frame the owner is drawing (from its first clear
// or draw to its swap), lets it go again after the call; the keeper takes it only when it is
// free, and restores the state it changed.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "devices/gl/HeldFrames.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
using Plat_HGlContext = void*;

class Plat_CGlGpuDevice : public Plat_CGpuDevice, public Plat_IGpuHeldFrames
{
public:
    // Makes a GL 3.3 core context on the window and the device over it. Answers null after a
    // report when the driver offers no such context (the report names the version it offers),
    // or refuses the shader program (the report holds its log).
    static std::unique_ptr<Plat_CGlGpuDevice> m_fn_poCreate(SDL_Window* _poWindow);
    ~Plat_CGlGpuDevice() override;
    Plat_CGlGpuDevice(const Plat_CGlGpuDevice&) = delete;
    Plat_CGlGpuDevice& operator=(const Plat_CGlGpuDevice&) = delete;

    int m_fn_iGetWidth() const override { return m_iWidth; }
    int m_fn_iGetHeight() const override { return m_iHeight; }
    int m_fn_iGetMaxTextureSize() const override { return m_iMaxTextureSize; }

    Plat_HGpuTexture m_fn_hCreateTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels) override;
    bool m_fn_bReplaceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight,
                              const std::uint32_t* _puiPixels) override;
    void m_fn_vReleaseTexture(Plat_HGpuTexture _hTexture) override;

    void m_fn_vSetBlend(Plat_EGpuBlend _eBlend) override;
    void m_fn_vSetDepth(bool _bTest, bool _bWrite, Plat_EGpuCompare _eCompare) override;
    void m_fn_vSetCull(Plat_EGpuCull _eCull) override;
    void m_fn_vSetTexture(Plat_HGpuTexture _hTexture) override;
    void m_fn_vSetStage(Plat_EGpuStageOp _eColorOp, Plat_EGpuStageOp _eAlphaOp) override;
    void m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight) override;
    void m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth) override;
    bool m_fn_bDrawTriangles(const Plat_SGpuVertex* _poVertices, int _iVertexCount, const std::uint16_t* _puwIndices,
                             int _iFirstIndex, int _iTriangleCount) override;
    void m_fn_vSwap() override;
    bool m_fn_bReadBack(std::uint32_t* _puiPixels) override;
    bool m_fn_bReadDepth(int _iX, int _iY, float* _pfDepth) override;
    void m_fn_vReadDepths(int _iCount, const int* _piX, const int* _piY, float* _pfDepths, bool* _pbRead) override;
    Plat_HGpuFence m_fn_hIssueFence() override;
    bool m_fn_bIsFenceDone(Plat_HGpuFence _hFence) override;
    void m_fn_vReleaseFence(Plat_HGpuFence _hFence) override;
    Plat_SGpuStatistics m_fn_oGetStatistics() const override { return m_oStatistics; }

    Plat_SGpuLimits m_fn_oGetLimits() const override { return m_oLimits; }
    Plat_HGpuBuffer m_fn_hCreateBuffer(Plat_EGpuBufferKind _eKind, Plat_EGpuUsage _eUsage, std::size_t _uiBytes,
                                       const void* _pvData) override;
    bool m_fn_bUpdateBuffer(Plat_HGpuBuffer _hBuffer, std::size_t _uiOffset, std::size_t _uiBytes, const void* _pvData,
                            bool _bDiscard) override;
    void m_fn_vReleaseBuffer(Plat_HGpuBuffer _hBuffer) override;
    Plat_HGpuProgram m_fn_hCreateProgram(const char* _szVertex, const char* _szFragment) override;
    void m_fn_vReleaseProgram(Plat_HGpuProgram _hProgram) override;
    bool m_fn_bSetUniform(Plat_HGpuProgram _hProgram, const char* _szName, Plat_EGpuUniform _eKind, const float* _pfValues,
                          int _iCount = 1) override;
    bool m_fn_bSetSampler(Plat_HGpuProgram _hProgram, const char* _szName, int _iUnit) override;
    // Whether a uniform given the value it already holds is left alone (on by default): each
    // value handed to the GL makes it take the program's constants anew for the next draw.
    void m_fn_vSetSkipSameUniforms(bool _bOn) { m_bSkipSameUniforms = _bOn; }
    // Whether the textures made from now on in a compressed format keep their texels decoded
    // (on by default where the driver rasterises on the processor, which decodes a block for
    // every texel it filters; a card reads the blocks for free). The texels are the driver's own
    // decoding of the blocks given, so the pictures drawn stay the same; the memory is four
    // bytes a texel instead of a half or one.
    void m_fn_vSetDecodeCompressed(bool _bOn) { m_bDecodeCompressed = _bOn; }
    bool m_fn_bDecodesCompressed() const { return m_bDecodeCompressed; }
    Plat_HGpuTexture m_fn_hCreateTextureOf(const Plat_SGpuTextureDesc& _roDesc) override;
    bool m_fn_bUploadTextureLevel(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, const void* _pvData,
                                  std::size_t _uiBytes) override;
    bool m_fn_bReadTexture(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, std::uint32_t* _puiPixels) override;
    Plat_SGpuTextureDesc m_fn_oGetTextureDesc(Plat_HGpuTexture _hTexture) const override;
    void m_fn_vSetTextureUnit(int _iUnit, Plat_HGpuTexture _hTexture, const Plat_SGpuSampler& _roSampler) override;
    Plat_HGpuTarget m_fn_hCreateTarget(Plat_HGpuTexture _hColor, Plat_HGpuTexture _hDepth) override;
    void m_fn_vReleaseTarget(Plat_HGpuTarget _hTarget) override;
    void m_fn_vSetTarget(Plat_HGpuTarget _hTarget) override;
    bool m_fn_bBlit(Plat_HGpuTarget _hSource, Plat_HGpuTexture _hDestination, Plat_EGpuFilter _eFilter) override;
    void m_fn_vClearTarget(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil,
                           std::uint32_t _uiStencil) override;
    void m_fn_vSetRenderState(const Plat_SGpuRenderState& _roState) override { m_oRenderState = _roState; }
    bool m_fn_bDraw(const Plat_SGpuDraw& _roDraw) override;
    void m_fn_vPushDebugGroup(const char* _szName) override;
    void m_fn_vPopDebugGroup() override;
    void m_fn_vHoldFrames(double _fPeriod) override;
    Plat_SGpuHeldFrames m_fn_oReleaseFrames() override;

private:
    // One call's use of the context while frames are held (nothing otherwise): the lock, the
    // context current on the calling thread, let go after the owner's call outside a frame.
    class CUse
    {
    public:
        explicit CUse(const Plat_CGlGpuDevice& _roDevice);
        ~CUse();
        CUse(const CUse&) = delete;
        CUse& operator=(const CUse&) = delete;

    private:
        Plat_CGlGpuDevice* m_poDevice = nullptr;
    };
    // Under the lock: the context current on this thread / let go by this thread.
    void m_fn_vTakeContext();
    void m_fn_vLetContextGo();
    // The owner starts drawing a frame (a clear or a draw): it keeps the context until its swap.
    void m_fn_vOpenFrame();
    // The keeper's frame: false when the owner has the context.
    bool m_fn_bShowHeldFrame();
    // A held frame into the frame: the picture (0: none) and the marker at its phase (0..1).
    void m_fn_vDrawHeldFrame(Plat_HGpuTexture _hPicture, float _fPhase);

    // The render state a gathered draw is issued with.
    struct SState
    {
        Plat_EGpuBlend m_eBlend = Plat_EGpuBlend::Opaque;
        bool m_bDepthTest = false;
        bool m_bDepthWrite = false;
        Plat_EGpuCompare m_eCompare = Plat_EGpuCompare::LessEqual;
        Plat_EGpuCull m_eCull = Plat_EGpuCull::None;
        Plat_HGpuTexture m_hTexture = 0;
        Plat_EGpuStageOp m_eColorOp = Plat_EGpuStageOp::Modulate;
        Plat_EGpuStageOp m_eAlphaOp = Plat_EGpuStageOp::Modulate;
        int m_aiViewport[4] = {0, 0, 0, 0};
    };

    Plat_CGlGpuDevice(SDL_Window* _poWindow, Plat_HGlContext _hContext, unsigned _uiProgram);
    // Issues the gathered draws (if any) with the state they were gathered under.
    void m_fn_vFlush();
    // Hands the GL the whole state (at creation) or what changed since the last issue.
    void m_fn_vApplyState(bool _bAll);
    // Before a state changes: what was gathered under the old one is issued first.
    template <typename T> void m_fn_vChange(T& _rtField, const T& _rtValue);
    void m_fn_vReadSize();
    // The objects of the 3D path, the limits and the debug output, at creation.
    void m_fn_vInit3D();
    // The GL set for the 3D path, or back for the 2D one.
    void m_fn_vEnter3D();
    void m_fn_vLeave3D();
    void m_fn_vApplyRenderState(bool _bFlipped);
    // Clears what is asked of the bound target (colour 0xAARRGGBB), its depth and stencil
    // written whatever their masks.
    void m_fn_vGlClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil, std::uint32_t _uiStencil);

    struct STexture
    {
        unsigned m_uiName;
        Plat_SGpuTextureDesc m_oDesc;
        // Compressed blocks kept decoded, four bytes a texel (m_fn_vSetDecodeCompressed).
        bool m_bDecoded = false;
    };
    struct SBuffer
    {
        unsigned m_uiName;
        Plat_EGpuBufferKind m_eKind;
        Plat_EGpuUsage m_eUsage;
        std::size_t m_uiBytes;
        std::vector<std::uint16_t> m_auwIndices; // an index buffer's content, for the checks of draws
    };
    struct SProgram
    {
        unsigned m_uiName;
        int m_iLocFlip;
        float m_fFlip;
        std::map<std::string, int, std::less<>> m_oLocations;
        // The values last given to each location (by location), so that a value given again
        // is not handed to the GL: each call makes the GL take the program's constants anew.
        std::vector<std::vector<float>> m_vecValues;
    };
    // Whether the location already holds these values; else they are kept as its values.
    bool m_fn_bSameValues(SProgram& _roProgram, int _iLocation, const float* _pfValues, std::size_t _uiFloats);
    struct STarget
    {
        unsigned m_uiFramebuffer;
        Plat_HGpuTexture m_hColor;
        Plat_HGpuTexture m_hDepth;
        int m_iWidth;
        int m_iHeight;
    };
    struct SUnit
    {
        Plat_HGpuTexture m_hTexture = 0;
    };
    int m_fn_iUniformLocation(SProgram& _roProgram, const char* _szName);
    // Binds a texture for writing or reading outside any draw.
    const STexture* m_fn_poBindForWork(Plat_HGpuTexture _hTexture);

    SDL_Window* m_poWindow;
    Plat_HGlContext m_hContext;
    unsigned m_uiProgram;
    unsigned m_uiVertexArray = 0;
    unsigned m_uiVertexBuffer = 0;
    unsigned m_uiIndexBuffer = 0;
    int m_iLocFrameSize = -1;
    int m_iLocColorOp = -1;
    int m_iLocAlphaOp = -1;
    int m_iLocTextured = -1;
    int m_iWidth = 0;
    // A frame whose depth cannot be read is reported once.
    bool m_bDepthReadFailed = false;
    // The depths of the last rectangle read for a batch of probes, kept for the next frame.
    std::vector<float> m_vecDepthBox;
    int m_iHeight = 0;
    int m_iMaxTextureSize = 0;

    SState m_oState;   // as asked
    SState m_oApplied; // as the GL has it
    std::map<Plat_HGpuTexture, STexture> m_oTextures;
    Plat_HGpuTexture m_hNextTexture = 1;

    // The draws gathered: their vertices and their indices counted from the first of them.
    std::vector<Plat_SGpuVertex> m_aoBatchVertices;
    std::vector<std::uint16_t> m_auwBatchIndices;
    // The buffers' storage of this frame: its size and how much of it is used (bytes).
    std::size_t m_uiVertexCapacity = 0;
    std::size_t m_uiVertexUsed = 0;
    std::size_t m_uiIndexCapacity = 0;
    std::size_t m_uiIndexUsed = 0;

    std::map<Plat_HGpuFence, void*> m_oFences; // handle -> sync object
    Plat_HGpuFence m_hNextFence = 1;
    Plat_SGpuStatistics m_oStatistics;

    // The 3D path.
    Plat_SGpuLimits m_oLimits;
    bool m_bIn3D = false;
    bool m_bSkipSameUniforms = true;
    bool m_bDecodeCompressed = false;
    bool m_bDebugOutput = false;
    int m_iDebugGroups = 0;
    unsigned m_uiVertexArray3D = 0;
    unsigned m_uiBlitFramebuffer = 0;
    unsigned m_auiSamplers[16] = {};
    SUnit m_aoUnits[16];
    std::map<Plat_HGpuBuffer, SBuffer> m_oBuffers;
    Plat_HGpuBuffer m_hNextBuffer = 1;
    std::map<Plat_HGpuProgram, SProgram> m_oPrograms;
    Plat_HGpuProgram m_hNextProgram = 1;
    std::map<Plat_HGpuTarget, STarget> m_oTargets;
    Plat_HGpuTarget m_hNextTarget = 1;
    Plat_HGpuTarget m_hTarget = 0;
    Plat_SGpuRenderState m_oRenderState;
    // What the last 3D draw ran with, to count what the next one changes.
    struct SLastDraw
    {
        bool m_bAny = false;
        Plat_SGpuDraw m_oDraw;
        Plat_SGpuRenderState m_oState;
        Plat_HGpuTarget m_hTarget = 0;
        Plat_HGpuTexture m_ahTextures[16] = {};
    };
    SLastDraw m_oLastDraw;
    void m_fn_vCountStateChanges(const Plat_SGpuDraw& _roDraw);

    // Held frames.
    std::atomic<bool> m_bHolding{false};
    std::recursive_mutex m_oContextMutex;
    std::thread::id m_oOwnerThread;
    // The thread the context is current on while frames are held (a default id: none).
    std::thread::id m_oContextThread;
    int m_iUseDepth = 0;
    bool m_bFrameOpen = false;
    // The owner's last frame shown (bottom row first, as read back) and its texture.
    std::vector<std::uint32_t> m_vecHeldPixels;
    int m_iHeldWidth = 0;
    int m_iHeldHeight = 0;
    bool m_bHeldChanged = false;
    Plat_HGpuTexture m_hHeldTexture = 0;
    double m_fHoldStart = 0.0;
    Plat_CGpuFrameKeeper m_oKeeper;
};
