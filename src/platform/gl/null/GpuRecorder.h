// The GPU device without a card: it writes each call as one line of text (golden traces of
// what a frame asks), keeps the pixels of its textures for tests to read, and completes its
// fences when the test says. It rasterises nothing: reading the frame back answers the colour
// of the last clears.
#pragma once

#include "platform/gl/GpuDevice.h"

#include <map>
#include <string>
#include <vector>

class Plat_CGpuRecorder : public Plat_CGpuDevice
{
public:
    Plat_CGpuRecorder(int _iWidth, int _iHeight, int _iMaxTextureSize = 4096);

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
    Plat_HGpuFence m_fn_hIssueFence() override;
    bool m_fn_bIsFenceDone(Plat_HGpuFence _hFence) override;
    void m_fn_vReleaseFence(Plat_HGpuFence _hFence) override;
    Plat_SGpuStatistics m_fn_oGetStatistics() const override { return m_oStatistics; }

    // The calls so far, one line each ("texture 1 64x32", "blend 8", "draw 2 triangles from
    // index 0"), and the same joined with a line feed after each.
    const std::vector<std::string>& m_fn_raszGetTrace() const { return m_aszTrace; }
    std::string m_fn_szGetTraceText() const;
    void m_fn_vClearTrace() { m_aszTrace.clear(); }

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
        std::vector<std::uint32_t> m_auiPixels;
    };
    void m_fn_vTrace(const char* _szLine);

    int m_iWidth;
    int m_iHeight;
    int m_iMaxTextureSize;
    std::vector<std::string> m_aszTrace;
    std::map<Plat_HGpuTexture, STexture> m_oTextures;
    Plat_HGpuTexture m_hNextTexture = 1;
    Plat_HGpuTexture m_hBound = 0;
    int m_aiViewport[4];
    std::vector<std::uint32_t> m_auiFrame; // top row first
    std::map<Plat_HGpuFence, bool> m_oFences; // done or not
    Plat_HGpuFence m_hNextFence = 1;
    Plat_SGpuStatistics m_oStatistics;
};
