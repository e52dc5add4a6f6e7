// AppTestkit_CFrameTap: the renderer a test hands the program. It draws through the device it wraps
// and, while the tap is on, reads each frame back before the swap (after it the back buffer is
// undefined), so that a test looks at what the player saw.
#pragma once

#include "devices/gl/GpuDevice.h"
#include "devices/gl/HeldFrames.h"

#include <cstdint>
#include <memory>
#include <vector>

// The drawing and resource calls go to the wrapped device with the same arguments and bring back
// its result; only the swap does work of its own. A virtual method added to the device interface
// needs its forwarding override here too, or the call would end in the base class and not reach
// the wrapped device.
class AppTestkit_CFrameTap final : public Plat_CGpuDevice, public Plat_IGpuHeldFrames
{
public:
    // Takes the device over for good. It must not be null: the swap and the forwarding methods
    // below use it without a test.
    explicit AppTestkit_CFrameTap(std::unique_ptr<Plat_CGpuDevice> _poDevice) : m_poDevice(std::move(_poDevice)) {}

    // Frames are read back only while on.
    void m_fn_vSetReading(bool _bOn) { m_bReading = _bOn; }
    // The last frame read back: 0xAARRGGBB pixels, bottom row first; its number of swaps (0:
    // none read yet).
    const std::vector<std::uint32_t>& m_fn_rauiGetFrame() const { return m_auiFrame; }
    // The size of that frame: the device's when it was drawn (a window resized since changes the
    // device's at the swap).
    int m_fn_iGetFrameWidth() const { return m_iFrameWidth; }
    // Belongs to the kept frame, as the width does: use these two, not m_fn_iGetWidth and
    // m_fn_iGetHeight, to index its pixels.
    int m_fn_iGetFrameHeight() const { return m_iFrameHeight; }
    // Equal to m_fn_iGetSwaps when the kept frame is that of the latest swap, lower when later
    // swaps were not read: with reading turned off after swap 7, ten swaps give 7 here and 10
    // there.
    int m_fn_iGetFrameNumber() const { return m_iFrameNumber; }
    // Counts on whether or not frames are read.
    int m_fn_iGetSwaps() const { return m_iSwaps; }

    // Reads the frame first and swaps last; the order must stay so, as the pixels to keep are in
    // the back buffer only until the swap.
    void m_fn_vSwap() override;
    // Frames are held by the device wrapped when it holds them (the frames it shows itself are
    // not read back).
    void m_fn_vHoldFrames(double _fPeriod) override
    {
        // The wrapped device need not have the held-frames interface; without it the cast gives
        // null and the request is dropped.
        if (auto* poHeld = dynamic_cast<Plat_IGpuHeldFrames*>(m_poDevice.get()))
            poHeld->m_fn_vHoldFrames(_fPeriod);
    }
    // The counterpart of m_fn_vHoldFrames, with the same test, so that both calls reach the device
    // or neither does.
    Plat_SGpuHeldFrames m_fn_oReleaseFrames() override
    {
        auto* poHeld = dynamic_cast<Plat_IGpuHeldFrames*>(m_poDevice.get());
        // Without held frames the caller gets a default-made result in place of an error.
        return poHeld != nullptr ? poHeld->m_fn_oReleaseFrames() : Plat_SGpuHeldFrames();
    }

    // The device's size at this moment, which may already differ from that of the kept frame.
    int m_fn_iGetWidth() const override { return m_poDevice->m_fn_iGetWidth(); }
    int m_fn_iGetHeight() const override { return m_poDevice->m_fn_iGetHeight(); }
    int m_fn_iGetMaxTextureSize() const override { return m_poDevice->m_fn_iGetMaxTextureSize(); }
    // Handles are the wrapped device's own and pass through unchanged, here and in the other
    // create calls, so the tap keeps no table of them.
    Plat_HGpuTexture m_fn_hCreateTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels) override { return m_poDevice->m_fn_hCreateTexture(_iWidth, _iHeight, _puiPixels); }
    bool m_fn_bReplaceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight, const std::uint32_t* _puiPixels) override { return m_poDevice->m_fn_bReplaceTexture(_hTexture, _iWidth, _iHeight, _puiPixels); }
    void m_fn_vReleaseTexture(Plat_HGpuTexture _hTexture) override { m_poDevice->m_fn_vReleaseTexture(_hTexture); }
    void m_fn_vSetBlend(Plat_EGpuBlend _eBlend) override { m_poDevice->m_fn_vSetBlend(_eBlend); }
    void m_fn_vSetDepth(bool _bTest, bool _bWrite, Plat_EGpuCompare _eCompare) override { m_poDevice->m_fn_vSetDepth(_bTest, _bWrite, _eCompare); }
    void m_fn_vSetCull(Plat_EGpuCull _eCull) override { m_poDevice->m_fn_vSetCull(_eCull); }
    void m_fn_vSetTexture(Plat_HGpuTexture _hTexture) override { m_poDevice->m_fn_vSetTexture(_hTexture); }
    void m_fn_vSetStage(Plat_EGpuStageOp _eColorOp, Plat_EGpuStageOp _eAlphaOp) override { m_poDevice->m_fn_vSetStage(_eColorOp, _eAlphaOp); }
    void m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight) override { m_poDevice->m_fn_vSetViewport(_iX, _iY, _iWidth, _iHeight); }
    void m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth) override { m_poDevice->m_fn_vClear(_bColor, _uiColor, _bDepth, _fDepth); }
    bool m_fn_bDrawTriangles(const Plat_SGpuVertex* _poVertices, int _iVertexCount, const std::uint16_t* _puwIndices, int _iFirstIndex, int _iTriangleCount) override { return m_poDevice->m_fn_bDrawTriangles(_poVertices, _iVertexCount, _puwIndices, _iFirstIndex, _iTriangleCount); }
    // Fills the caller's buffer only: the kept frame, its size and its number stay as they are.
    // The tap's own read in m_fn_vSwap goes straight to the wrapped device and does not come
    // through here.
    bool m_fn_bReadBack(std::uint32_t* _puiPixels) override { return m_poDevice->m_fn_bReadBack(_puiPixels); }
    bool m_fn_bReadDepth(int _iX, int _iY, float* _pfDepth) override { return m_poDevice->m_fn_bReadDepth(_iX, _iY, _pfDepth); }
    void m_fn_vReadDepths(int _iCount, const int* _piX, const int* _piY, float* _pfDepths, bool* _pbRead) override { m_poDevice->m_fn_vReadDepths(_iCount, _piX, _piY, _pfDepths, _pbRead); }
    Plat_HGpuFence m_fn_hIssueFence() override { return m_poDevice->m_fn_hIssueFence(); }
    bool m_fn_bIsFenceDone(Plat_HGpuFence _hFence) override { return m_poDevice->m_fn_bIsFenceDone(_hFence); }
    void m_fn_vReleaseFence(Plat_HGpuFence _hFence) override { m_poDevice->m_fn_vReleaseFence(_hFence); }
    // The wrapped device's own figures; the tap's count of swaps is not put into them.
    Plat_SGpuStatistics m_fn_oGetStatistics() const override { return m_poDevice->m_fn_oGetStatistics(); }
    Plat_SGpuLimits m_fn_oGetLimits() const override { return m_poDevice->m_fn_oGetLimits(); }
    Plat_HGpuBuffer m_fn_hCreateBuffer(Plat_EGpuBufferKind _eKind, Plat_EGpuUsage _eUsage, std::size_t _uiBytes, const void* _pvData) override { return m_poDevice->m_fn_hCreateBuffer(_eKind, _eUsage, _uiBytes, _pvData); }
    bool m_fn_bUpdateBuffer(Plat_HGpuBuffer _hBuffer, std::size_t _uiOffset, std::size_t _uiBytes, const void* _pvData, bool _bDiscard) override { return m_poDevice->m_fn_bUpdateBuffer(_hBuffer, _uiOffset, _uiBytes, _pvData, _bDiscard); }
    void m_fn_vReleaseBuffer(Plat_HGpuBuffer _hBuffer) override { m_poDevice->m_fn_vReleaseBuffer(_hBuffer); }
    Plat_HGpuProgram m_fn_hCreateProgram(const char* _szVertex, const char* _szFragment) override { return m_poDevice->m_fn_hCreateProgram(_szVertex, _szFragment); }
    void m_fn_vReleaseProgram(Plat_HGpuProgram _hProgram) override { m_poDevice->m_fn_vReleaseProgram(_hProgram); }
    bool m_fn_bSetUniform(Plat_HGpuProgram _hProgram, const char* _szName, Plat_EGpuUniform _eKind, const float* _pfValues, int _iCount) override { return m_poDevice->m_fn_bSetUniform(_hProgram, _szName, _eKind, _pfValues, _iCount); }
    bool m_fn_bSetSampler(Plat_HGpuProgram _hProgram, const char* _szName, int _iUnit) override { return m_poDevice->m_fn_bSetSampler(_hProgram, _szName, _iUnit); }
    Plat_HGpuTexture m_fn_hCreateTextureOf(const Plat_SGpuTextureDesc& _roDesc) override { return m_poDevice->m_fn_hCreateTextureOf(_roDesc); }
    bool m_fn_bUploadTextureLevel(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, const void* _pvData, std::size_t _uiBytes) override { return m_poDevice->m_fn_bUploadTextureLevel(_hTexture, _iFace, _iLevel, _pvData, _uiBytes); }
    bool m_fn_bReadTexture(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, std::uint32_t* _puiPixels) override { return m_poDevice->m_fn_bReadTexture(_hTexture, _iFace, _iLevel, _puiPixels); }
    Plat_SGpuTextureDesc m_fn_oGetTextureDesc(Plat_HGpuTexture _hTexture) const override { return m_poDevice->m_fn_oGetTextureDesc(_hTexture); }
    void m_fn_vSetTextureUnit(int _iUnit, Plat_HGpuTexture _hTexture, const Plat_SGpuSampler& _roSampler) override { m_poDevice->m_fn_vSetTextureUnit(_iUnit, _hTexture, _roSampler); }
    Plat_HGpuTarget m_fn_hCreateTarget(Plat_HGpuTexture _hColor, Plat_HGpuTexture _hDepth) override { return m_poDevice->m_fn_hCreateTarget(_hColor, _hDepth); }
    void m_fn_vReleaseTarget(Plat_HGpuTarget _hTarget) override { m_poDevice->m_fn_vReleaseTarget(_hTarget); }
    void m_fn_vSetTarget(Plat_HGpuTarget _hTarget) override { m_poDevice->m_fn_vSetTarget(_hTarget); }
    bool m_fn_bBlit(Plat_HGpuTarget _hSource, Plat_HGpuTexture _hDestination, Plat_EGpuFilter _eFilter) override { return m_poDevice->m_fn_bBlit(_hSource, _hDestination, _eFilter); }
    void m_fn_vClearTarget(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil, std::uint32_t _uiStencil) override { m_poDevice->m_fn_vClearTarget(_bColor, _uiColor, _bDepth, _fDepth, _bStencil, _uiStencil); }
    void m_fn_vSetRenderState(const Plat_SGpuRenderState& _roState) override { m_poDevice->m_fn_vSetRenderState(_roState); }
    bool m_fn_bDraw(const Plat_SGpuDraw& _roDraw) override { return m_poDevice->m_fn_bDraw(_roDraw); }
    void m_fn_vPushDebugGroup(const char* _szName) override { m_poDevice->m_fn_vPushDebugGroup(_szName); }
    void m_fn_vPopDebugGroup() override { m_poDevice->m_fn_vPopDebugGroup(); }

private:
    // The only owner: the wrapped device goes when the tap goes.
    std::unique_ptr<Plat_CGpuDevice> m_poDevice;
    // On from the start; the harness sets it anew for each tap, according to whether its display
    // is a real one.
    bool m_bReading = true;
    // Resized at each read, which may move its storage: a pointer into it must not be kept across
    // a swap, and a reference to the vector shows the newer frame after it.
    std::vector<std::uint32_t> m_auiFrame;
    // The value of m_iSwaps at the last successful read.
    int m_iFrameNumber = 0;
    // Taken together with the height just before the read, so that both describe the buffer even
    // when the window changes size at the swap that follows.
    int m_iFrameWidth = 0;
    int m_iFrameHeight = 0;
    // Raised at the start of m_fn_vSwap, so the first frame has number 1 and 0 stays free for
    // "none".
    int m_iSwaps = 0;
};
