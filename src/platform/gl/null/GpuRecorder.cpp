// The recorder of GPU calls.
#include "platform/gl/null/GpuRecorder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>

namespace {

// Turns GPU calls into trace lines and a small amount of state: textures and fences in maps keyed
// by handles that count up from 1, a bound texture, a viewport and a frame of pixels. Clears write
// into the frame within the viewport and read back copies it out; draws touch only the counters
// and the trace. The wording of the trace is the output that gets compared, so changing a format
// string changes the result. Refused creations, replacements and draws leave a line of their own,
// while a draw of zero triangles leaves none.
const char* fnStageOpName(Plat_EGpuStageOp _eOp)
{
    switch (_eOp)
    {
    case Plat_EGpuStageOp::SelectTexture: return "select-texture";
    case Plat_EGpuStageOp::SelectDiffuse: return "select-diffuse";
    case Plat_EGpuStageOp::Modulate: return "modulate";
    case Plat_EGpuStageOp::Modulate2x: return "modulate2x";
    case Plat_EGpuStageOp::Keep: return "keep";
    }
    return "unknown";
}

} // namespace

// Width and height are raised to at least 1, so a 0x0 request gives a 1x1 frame. The viewport and
// the frame read m_iWidth and m_iHeight, which works because members initialise in the order the
// class declares them and these two come first.
Plat_CGpuRecorder::Plat_CGpuRecorder(int _iWidth, int _iHeight, int _iMaxTextureSize)
    : m_iWidth(std::max(_iWidth, 1)), m_iHeight(std::max(_iHeight, 1)), m_iMaxTextureSize(_iMaxTextureSize),
      m_aiViewport{0, 0, m_iWidth, m_iHeight},
      m_auiFrame(static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight), 0)
{
}

void Plat_CGpuRecorder::m_fn_vTrace(const char* _szLine)
{
    m_aszTrace.emplace_back(_szLine);
}

std::string Plat_CGpuRecorder::m_fn_szGetTraceText() const
{
    std::string szText;
    for (const std::string& rszLine : m_aszTrace)
    {
        szText += rszLine;
        szText += '\n';
    }
    return szText;
}

Plat_HGpuTexture Plat_CGpuRecorder::m_fn_hCreateTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels)
{
    // A refused creation returns 0 and uses up no handle, so the numbers of later textures in the
    // trace do not shift.
    if (!Plat_fnCheckGpuTexture(_iWidth, _iHeight, _puiPixels, m_iMaxTextureSize))
    {
        m_fn_vTrace(Basic_fnFormat("texture refused %dx%d", _iWidth, _iHeight));
        return 0;
    }
    const Plat_HGpuTexture hTexture = m_hNextTexture++;
    // Each factor is widened first, so the product is not computed in int.
    const std::size_t uiCount = static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight);
    m_oTextures[hTexture] = STexture{_iWidth, _iHeight, std::vector<std::uint32_t>(_puiPixels, _puiPixels + uiCount)};
    m_fn_vTrace(Basic_fnFormat("texture %u %dx%d", hTexture, _iWidth, _iHeight));
    return hTexture;
}

bool Plat_CGpuRecorder::m_fn_bReplaceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight,
                                             const std::uint32_t* _puiPixels)
{
    auto itTexture = m_oTextures.find(_hTexture);
    // The handle is tested before the pixels, and on either failure the old size and pixels stay.
    // Success changes the contents under the same handle, so a texture that is bound stays bound.
    if (!VZ_CHECK(itTexture != m_oTextures.end(), Basic_fnFormat("GPU : no texture %u to replace", _hTexture)) ||
        !Plat_fnCheckGpuTexture(_iWidth, _iHeight, _puiPixels, m_iMaxTextureSize))
    {
        m_fn_vTrace(Basic_fnFormat("replace refused %u %dx%d", _hTexture, _iWidth, _iHeight));
        return false;
    }
    const std::size_t uiCount = static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight);
    itTexture->second = STexture{_iWidth, _iHeight, std::vector<std::uint32_t>(_puiPixels, _puiPixels + uiCount)};
    m_fn_vTrace(Basic_fnFormat("replace %u %dx%d", _hTexture, _iWidth, _iHeight));
    return true;
}

void Plat_CGpuRecorder::m_fn_vReleaseTexture(Plat_HGpuTexture _hTexture)
{
    // An unknown or already released handle changes nothing and leaves no trace line.
    if (m_oTextures.erase(_hTexture) == 0)
        return;
    // Keeps m_hBound at 0 or at the handle of a live texture.
    if (m_hBound == _hTexture)
        m_hBound = 0;
    m_fn_vTrace(Basic_fnFormat("release %u", _hTexture));
}

void Plat_CGpuRecorder::m_fn_vSetBlend(Plat_EGpuBlend _eBlend)
{
    m_fn_vTrace(Basic_fnFormat("blend %u", static_cast<unsigned>(_eBlend)));
}

void Plat_CGpuRecorder::m_fn_vSetDepth(bool _bTest, bool _bWrite, Plat_EGpuCompare _eCompare)
{
    m_fn_vTrace(Basic_fnFormat("depth test %d write %d compare %u", _bTest ? 1 : 0, _bWrite ? 1 : 0,
                               static_cast<unsigned>(_eCompare)));
}

void Plat_CGpuRecorder::m_fn_vSetCull(Plat_EGpuCull _eCull)
{
    m_fn_vTrace(Basic_fnFormat("cull %u", static_cast<unsigned>(_eCull)));
}

void Plat_CGpuRecorder::m_fn_vSetTexture(Plat_HGpuTexture _hTexture)
{
    // 0 asks for no texture and needs no lookup. An unknown handle is reported and falls back to
    // 0, and the trace shows what was really bound: asking for a missing texture 7 writes "use
    // texture 0".
    const bool bKnown = _hTexture == 0 || m_oTextures.count(_hTexture) != 0;
    VZ_CHECK(bKnown, Basic_fnFormat("GPU : no texture %u to draw with", _hTexture));
    m_hBound = bKnown ? _hTexture : 0;
    m_fn_vTrace(Basic_fnFormat("use texture %u", m_hBound));
}

void Plat_CGpuRecorder::m_fn_vSetStage(Plat_EGpuStageOp _eColorOp, Plat_EGpuStageOp _eAlphaOp)
{
    m_fn_vTrace(Basic_fnFormat("stage colour %s alpha %s", fnStageOpName(_eColorOp), fnStageOpName(_eAlphaOp)));
}

void Plat_CGpuRecorder::m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight)
{
    // Stored as given, even where it reaches outside the frame; m_fn_vClear does the clipping.
    m_aiViewport[0] = _iX;
    m_aiViewport[1] = _iY;
    m_aiViewport[2] = _iWidth;
    m_aiViewport[3] = _iHeight;
    m_fn_vTrace(Basic_fnFormat("viewport %d %d %dx%d", _iX, _iY, _iWidth, _iHeight));
}

void Plat_CGpuRecorder::m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth)
{
    std::string szLine = "clear";
    if (_bColor)
    {
        szLine += Basic_fnFormat(" colour %08X", _uiColor);
        // Clips the viewport to the frame. Right and bottom are clamped from left and top upwards,
        // so a viewport outside the frame or of negative size gives an empty range, not a backward
        // one. In a frame 100 wide, x -10 with width 50 fills columns 0 to 39, and x 120 gives 100
        // for both edges.
        const int iLeft = std::clamp(m_aiViewport[0], 0, m_iWidth);
        const int iTop = std::clamp(m_aiViewport[1], 0, m_iHeight);
        const int iRight = std::clamp(m_aiViewport[0] + m_aiViewport[2], iLeft, m_iWidth);
        const int iBottom = std::clamp(m_aiViewport[1] + m_aiViewport[3], iTop, m_iHeight);
        for (int iY = iTop; iY < iBottom; ++iY)
            std::fill_n(m_auiFrame.begin() + static_cast<std::ptrdiff_t>(iY) * m_iWidth + iLeft, iRight - iLeft, _uiColor);
    }
    if (_bDepth)
        szLine += Basic_fnFormat(" depth %g", static_cast<double>(_fDepth));
    m_fn_vTrace(szLine.c_str());
}

bool Plat_CGpuRecorder::m_fn_bDrawTriangles(const Plat_SGpuVertex* _poVertices, int _iVertexCount,
                                            const std::uint16_t* _puwIndices, int _iFirstIndex, int _iTriangleCount)
{
    if (!Plat_fnCheckGpuDraw(_poVertices, _iVertexCount, _puwIndices, _iFirstIndex, _iTriangleCount))
    {
        m_fn_vTrace(Basic_fnFormat("draw refused %d triangles from index %d", _iTriangleCount, _iFirstIndex));
        return false;
    }
    // Tested after the check, so a refused call still returns false; a valid draw of nothing
    // succeeds without touching the counters.
    if (_iTriangleCount == 0)
        return true;
    ++m_oStatistics.m_uiDrawsAsked;
    ++m_oStatistics.m_uiDrawsIssued;
    m_oStatistics.m_uiTrianglesAsked += static_cast<std::uint64_t>(_iTriangleCount);
    m_fn_vTrace(Basic_fnFormat("draw %d triangles from index %d", _iTriangleCount, _iFirstIndex));
    return true;
}

void Plat_CGpuRecorder::m_fn_vSwap()
{
    m_fn_vTrace("swap");
}

bool Plat_CGpuRecorder::m_fn_bReadBack(std::uint32_t* _puiPixels)
{
    if (!VZ_CHECK(_puiPixels != nullptr, "GPU : read back into nothing"))
        return false;
    // The frame is kept top row first but handed out bottom row first: with a height of 3, output
    // row 0 comes from frame row 2. The caller's array must hold width x height pixels.
    for (int iY = 0; iY < m_iHeight; ++iY)
        std::copy_n(m_auiFrame.begin() + static_cast<std::ptrdiff_t>(m_iHeight - 1 - iY) * m_iWidth, m_iWidth,
                    _puiPixels + static_cast<std::ptrdiff_t>(iY) * m_iWidth);
    m_fn_vTrace("read back");
    return true;
}

Plat_HGpuFence Plat_CGpuRecorder::m_fn_hIssueFence()
{
    const Plat_HGpuFence hFence = m_hNextFence++;
    m_oFences[hFence] = false;
    m_fn_vTrace(Basic_fnFormat("fence %u", hFence));
    return hFence;
}

bool Plat_CGpuRecorder::m_fn_bIsFenceDone(Plat_HGpuFence _hFence)
{
    auto itFence = m_oFences.find(_hFence);
    // A fence that was released or never issued counts as done, so nobody waits on it forever.
    return itFence == m_oFences.end() || itFence->second;
}

void Plat_CGpuRecorder::m_fn_vReleaseFence(Plat_HGpuFence _hFence)
{
    if (m_oFences.erase(_hFence) != 0)
        m_fn_vTrace(Basic_fnFormat("release fence %u", _hFence));
}

void Plat_CGpuRecorder::m_fn_vCompleteFence(Plat_HGpuFence _hFence)
{
    // Handles are issued in rising order, so a smaller one is an older fence: completing 3 also
    // marks 1 and 2 if they are still held. No trace line is written.
    for (auto& roFence : m_oFences)
        if (roFence.first <= _hFence)
            roFence.second = true;
}

void Plat_CGpuRecorder::m_fn_vCompleteAllFences()
{
    for (auto& roFence : m_oFences)
        roFence.second = true;
}

int Plat_CGpuRecorder::m_fn_iGetNumPendingFences() const
{
    return static_cast<int>(std::count_if(m_oFences.begin(), m_oFences.end(), [](const auto& roFence) { return !roFence.second; }));
}

const std::uint32_t* Plat_CGpuRecorder::m_fn_puiGetTexturePixels(Plat_HGpuTexture _hTexture, int* _piWidth,
                                                                 int* _piHeight) const
{
    auto itTexture = m_oTextures.find(_hTexture);
    // The size outputs stay untouched for an unknown handle.
    if (itTexture == m_oTextures.end())
        return nullptr;
    if (_piWidth != nullptr)
        *_piWidth = itTexture->second.m_iWidth;
    if (_piHeight != nullptr)
        *_piHeight = itTexture->second.m_iHeight;
    // Points into the stored texture, so it holds only until that texture is replaced or released.
    return itTexture->second.m_auiPixels.data();
}
