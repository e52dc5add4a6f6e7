// The GPU device without a card: it writes each call as one line of text (golden traces of
// what a frame asks), keeps the pixels of its textures (every level of every face) and the
// content of its buffers for tests to read, and completes its fences when the test says. It
// rasterises nothing: reading the frame back answers the colour of the last clears.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "devices/gl/HeldFrames.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class Plat_CGpuRecorder : public Plat_CGpuDevice, public Plat_IGpuHeldFrames
{
public:
    Plat_CGpuRecorder(int _iWidth, int _iHeight, int _iMaxTextureSize = 4096);

    int m_fn_iGetWidth() const override { return m_iWidth; }
    int m_fn_iGetHeight() const override { return m_iHeight; }
    int m_fn_iGetMaxTextureSize() const override { return m_iMaxTextureSize; }
    // The frame the next swap finds (a window the player resized).
    void m_fn_vSetFrameSize(int _iWidth, int _iHeight)
    {
        m_iWidth = _iWidth;
        m_iHeight = _iHeight;
    }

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
    Plat_HGpuFence m_fn_hIssueFence() override;
    bool m_fn_bIsFenceDone(Plat_HGpuFence _hFence) override;
    void m_fn_vReleaseFence(Plat_HGpuFence _hFence) override;
    Plat_SGpuStatistics m_fn_oGetStatistics() const override { return m_oStatistics; }

    Plat_SGpuLimits m_fn_oGetLimits() const override;
    // The multisample count the recorder reports as the card's largest (4 until set).
    void m_fn_vSetMaxSamples(int _iSamples) { m_iMaxSamples = _iSamples; }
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
    void m_fn_vSetRenderState(const Plat_SGpuRenderState& _roState) override;
    bool m_fn_bDraw(const Plat_SGpuDraw& _roDraw) override;
    void m_fn_vPushDebugGroup(const char* _szName) override;
    void m_fn_vPopDebugGroup() override;
    // Held frames are counted on the keeper's clock (nothing is drawn or traced for them).
    void m_fn_vHoldFrames(double _fPeriod) override;
    Plat_SGpuHeldFrames m_fn_oReleaseFrames() override;

    // The bytes of a level of a face as uploaded (null for an unknown one or a level never
    // uploaded), and of a buffer.
    const std::vector<std::uint8_t>* m_fn_pvecGetTextureLevel(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel) const;
    const std::vector<std::uint8_t>* m_fn_pvecGetBuffer(Plat_HGpuBuffer _hBuffer) const;
    // The values last set to a program's uniform (empty when never set).
    std::vector<float> m_fn_afGetUniform(Plat_HGpuProgram _hProgram, const std::string& _strName) const;
    int m_fn_iGetNumBuffers() const { return static_cast<int>(m_oBuffers.size()); }

    // The calls so far, one line each ("texture 1 64x32", "blend 8", "draw 2 triangles from
    // index 0"), and the same joined with a line feed after each.
    const std::vector<std::string>& m_fn_raszGetTrace() const { return m_aszTrace; }
    std::string m_fn_szGetTraceText() const;
    void m_fn_vClearTrace() { m_aszTrace.clear(); }
    // Whether the calls are written to the trace (on at first). A whole program run on the
    // recorder turns it off: its trace would grow with every frame and nobody reads it.
    void m_fn_vSetTracing(bool _bTracing) { m_bTracing = _bTracing; }

    // The pixels of a live texture (top row first) and its size; null for an unknown handle.
    const std::uint32_t* m_fn_puiGetTexturePixels(Plat_HGpuTexture _hTexture, int* _piWidth = nullptr,
                                                  int* _piHeight = nullptr) const;
    int m_fn_iGetNumTextures() const { return static_cast<int>(m_oTextures.size()); }
    // The texture bound to stage 0 (0: none).
    Plat_HGpuTexture m_fn_hGetBoundTexture() const { return m_hBound; }

    // Completes a fence and every fence issued before it, as a card completes them in order.
    void m_fn_vCompleteFence(Plat_HGpuFence _hFence);
    // Completes every fence issued so far.
    void m_fn_vCompleteAllFences();
    // Fences issued, not released, not completed.
    int m_fn_iGetNumPendingFences() const;

private:
    struct STexture
    {
        int m_iWidth;
        int m_iHeight;
        std::vector<std::uint32_t> m_auiPixels; // the 2D path's textures
        Plat_SGpuTextureDesc m_oDesc;
        std::vector<std::vector<std::uint8_t>> m_avecLevels; // face x levels + level; empty until uploaded
    };
    struct SBuffer
    {
        Plat_EGpuBufferKind m_eKind;
        std::vector<std::uint8_t> m_vecBytes;
    };
    void m_fn_vTrace(const char* _szLine);

    int m_iWidth;
    int m_iHeight;
    int m_iMaxTextureSize;
    std::vector<std::string> m_aszTrace;
    bool m_bTracing = true;
    std::map<Plat_HGpuTexture, STexture> m_oTextures;
    Plat_HGpuTexture m_hNextTexture = 1;
    Plat_HGpuTexture m_hBound = 0;
    int m_aiViewport[4];
    std::vector<std::uint32_t> m_auiFrame; // top row first
    std::map<Plat_HGpuFence, bool> m_oFences; // done or not
    Plat_HGpuFence m_hNextFence = 1;
    Plat_SGpuStatistics m_oStatistics;
    std::map<Plat_HGpuBuffer, SBuffer> m_oBuffers;
    Plat_HGpuBuffer m_hNextBuffer = 1;
    std::map<Plat_HGpuProgram, std::map<std::string, std::vector<float>>> m_oPrograms; // uniforms set
    Plat_HGpuProgram m_hNextProgram = 1;
    std::map<Plat_HGpuTarget, std::pair<Plat_HGpuTexture, Plat_HGpuTexture>> m_oTargets;
    Plat_HGpuTarget m_hNextTarget = 1;
    int m_iGroupDepth = 0;
    Plat_CGpuFrameKeeper m_oKeeper;
    int m_iMaxSamples = 4;
};
