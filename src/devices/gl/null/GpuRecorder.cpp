// The recorder of GPU calls.
#include "devices/gl/null/GpuRecorder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <cstring>

namespace {

// Plays the graphics device with bookkeeping instead of drawing. Calls that create an object check
// their arguments, take the next number as handle and store an entry in a map; later calls look
// the handle up and refuse or ignore one that is not there. Textures have two forms, packed 32-bit
// pixels from the 2D calls or a table of byte levels made from a description, and an empty level
// table tells them apart. Clears fill the frame inside the viewport, and reading back or blitting
// from target 0 takes its pixels from there. Fences stay pending until the owner completes them.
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
    // Reached when the value matches no enumerator, for example a number cast to the enum; the
    // trace line then still gets a printable word.
    return "unknown";
}

} // namespace

// Sizes below 1 are raised to 1, so a recorder made with 0x-5 has a 1x1 frame. The viewport and
// the frame are built from the members, not the arguments, which works because the header declares
// m_iWidth and m_iHeight before them and members are initialised in that order.
Plat_CGpuRecorder::Plat_CGpuRecorder(int _iWidth, int _iHeight, int _iMaxTextureSize)
    : m_iWidth(std::max(_iWidth, 1)), m_iHeight(std::max(_iHeight, 1)), m_iMaxTextureSize(_iMaxTextureSize),
      m_aiViewport{0, 0, m_iWidth, m_iHeight},
      m_auiFrame(static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight), 0)
{
}

// The one place that adds to the trace, so the tracing switch is tested here and not at the
// callers. Most callers have formatted their line by then; switching off saves the stored text,
// not the formatting.
void Plat_CGpuRecorder::m_fn_vTrace(const char* _szLine)
{
    if (m_bTracing)
        m_aszTrace.emplace_back(_szLine);
}

// Two lines "swap" and "fence 1" give "swap\nfence 1\n": the last line ends in a line feed too,
// and an empty trace gives an empty string.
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
    // The check comes before a handle is taken, so a refused texture uses up no number and the
    // handles in a trace stay the same apart from the refusal line.
    if (!Plat_fnCheckGpuTexture(_iWidth, _iHeight, _puiPixels, m_iMaxTextureSize))
    {
        m_fn_vTrace(Basic_fnFormat("texture refused %dx%d", _iWidth, _iHeight));
        return 0;
    }
    // Handles count up from 1 and a released one is not handed out again, which leaves 0 free to
    // mean failure or no texture. Both ways of creating a texture draw from this counter.
    const Plat_HGpuTexture hTexture = m_hNextTexture++;
    // Each side is widened before the multiplication, so the product is formed in std::size_t and
    // not in int.
    const std::size_t uiCount = static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight);
    // The level table stays empty, which marks the texture as one of the 2D path: reads take
    // m_auiPixels and level uploads are refused. The description is filled in all the same, so the
    // texture can serve as a target's colour or as a blit's destination.
    m_oTextures[hTexture] = STexture{_iWidth, _iHeight, std::vector<std::uint32_t>(_puiPixels, _puiPixels + uiCount),
                                     Plat_SGpuTextureDesc{Plat_EGpuTextureType::Flat, Plat_EGpuFormat::RGBA8, _iWidth, _iHeight, 1},
                                     {}};
    m_fn_vTrace(Basic_fnFormat("texture %u %dx%d", hTexture, _iWidth, _iHeight));
    return hTexture;
}

// The handle survives the replacement, so the binding and any target that names it go on pointing
// at a live texture. The size may change.
bool Plat_CGpuRecorder::m_fn_bReplaceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight,
                                             const std::uint32_t* _puiPixels)
{
    auto itTexture = m_oTextures.find(_hTexture);
    // The lookup is tested first, so an unknown handle is refused before the new pixels are looked
    // at. A refusal leaves the old content as it was.
    if (!VZ_CHECK(itTexture != m_oTextures.end(), Basic_fnFormat("GPU : no texture %u to replace", _hTexture)) ||
        !Plat_fnCheckGpuTexture(_iWidth, _iHeight, _puiPixels, m_iMaxTextureSize))
    {
        m_fn_vTrace(Basic_fnFormat("replace refused %u %dx%d", _hTexture, _iWidth, _iHeight));
        return false;
    }
    const std::size_t uiCount = static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight);
    // The whole entry is overwritten, level table included: a texture that was created from a
    // description becomes one of the 2D path here and takes no more level uploads.
    itTexture->second = STexture{_iWidth, _iHeight, std::vector<std::uint32_t>(_puiPixels, _puiPixels + uiCount),
                                 Plat_SGpuTextureDesc{Plat_EGpuTextureType::Flat, Plat_EGpuFormat::RGBA8, _iWidth, _iHeight, 1},
                                 {}};
    m_fn_vTrace(Basic_fnFormat("replace %u %dx%d", _hTexture, _iWidth, _iHeight));
    return true;
}

// Releasing 0, an unknown handle or the same handle twice does nothing and leaves no trace line.
void Plat_CGpuRecorder::m_fn_vReleaseTexture(Plat_HGpuTexture _hTexture)
{
    if (m_oTextures.erase(_hTexture) == 0)
        return;
    // Drops the binding with the texture, so that m_fn_hGetBoundTexture does not name one that is
    // gone.
    if (m_hBound == _hTexture)
        m_hBound = 0;
    m_fn_vTrace(Basic_fnFormat("release %u", _hTexture));
}

void Plat_CGpuRecorder::m_fn_vSetBlend(Plat_EGpuBlend _eBlend)
{
    // The enumerator goes into the trace as its number, as in the depth, cull and render state
    // lines. Renumbering the enum therefore changes stored traces even where the calls are the
    // same.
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
    // Handle 0 is a valid request to bind nothing. An unknown handle is reported and then treated
    // like 0, and the trace line shows what was bound, not what was asked for.
    const bool bKnown = _hTexture == 0 || m_oTextures.count(_hTexture) != 0;
    VZ_CHECK(bKnown, Basic_fnFormat("GPU : no texture %u to draw with", _hTexture));
    m_hBound = bKnown ? _hTexture : 0;
    m_fn_vTrace(Basic_fnFormat("use texture %u", m_hBound));
}

void Plat_CGpuRecorder::m_fn_vSetStage(Plat_EGpuStageOp _eColorOp, Plat_EGpuStageOp _eAlphaOp)
{
    m_fn_vTrace(Basic_fnFormat("stage colour %s alpha %s", fnStageOpName(_eColorOp), fnStageOpName(_eAlphaOp)));
}

// The rectangle is kept as given, even where it leaves the frame; m_fn_vClear clips it when it
// fills.
void Plat_CGpuRecorder::m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight)
{
    m_aiViewport[0] = _iX;
    m_aiViewport[1] = _iY;
    m_aiViewport[2] = _iWidth;
    m_aiViewport[3] = _iHeight;
    m_fn_vTrace(Basic_fnFormat("viewport %d %d %dx%d", _iX, _iY, _iWidth, _iHeight));
}

// The colour is the part that changes stored content, and it fills the viewport, not the whole
// frame. The depth value is written to the trace and kept nowhere. With neither flag set the line
// is a bare "clear".
void Plat_CGpuRecorder::m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth)
{
    std::string szLine = "clear";
    if (_bColor)
    {
        szLine += Basic_fnFormat(" colour %08X", _uiColor);
        // Clips the viewport to the frame. In a 640x480 frame a viewport at -10,20 of 100x50 gives
        // left 0, right 90, top 20 and bottom 70, so 90 pixels are filled in each of rows 20 to
        // 69.
        const int iLeft = std::clamp(m_aiViewport[0], 0, m_iWidth);
        const int iTop = std::clamp(m_aiViewport[1], 0, m_iHeight);
        // The lower bound is iLeft and not 0, so a negative width or a viewport past the right
        // edge ends in an empty span instead of a negative count for the fill. The line for
        // iBottom does the same for the rows.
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
    // A draw of nothing that passed the check succeeds, but it is neither counted nor traced.
    if (_iTriangleCount == 0)
        return true;
    // Asked and issued rise together because the recorder merges and splits no draws: one accepted
    // call is one draw.
    ++m_oStatistics.m_uiDrawsAsked;
    ++m_oStatistics.m_uiDrawsIssued;
    m_oStatistics.m_uiTrianglesAsked += static_cast<std::uint64_t>(_iTriangleCount);
    m_fn_vTrace(Basic_fnFormat("draw %d triangles from index %d", _iTriangleCount, _iFirstIndex));
    return true;
}

// Swapping leaves the frame's pixels in place, so a read back after it still finds the last clear.
// The keeper is told of the swap while it runs, between m_fn_vHoldFrames and m_fn_oReleaseFrames.
void Plat_CGpuRecorder::m_fn_vSwap()
{
    m_fn_vTrace("swap");
    if (m_oKeeper.m_fn_bIsRunning())
        m_oKeeper.m_fn_vNoteShown(false);
}

void Plat_CGpuRecorder::m_fn_vHoldFrames(double _fPeriod)
{
    // A second hold while the keeper runs is ignored, and the period of the first stays in force.
    // The callback has nothing to draw, so it just answers true.
    if (!m_oKeeper.m_fn_bIsRunning())
        m_oKeeper.m_fn_vStart(_fPeriod, [] { return true; });
}

Plat_SGpuHeldFrames Plat_CGpuRecorder::m_fn_oReleaseFrames()
{
    return m_oKeeper.m_fn_oStop();
}

// The caller's array must have room for width times height pixels; its size is not passed and
// cannot be checked.
bool Plat_CGpuRecorder::m_fn_bReadBack(std::uint32_t* _puiPixels)
{
    if (!VZ_CHECK(_puiPixels != nullptr, "GPU : read back into nothing"))
        return false;
    // The frame is stored top row first and handed out bottom row first. With a height of 480,
    // output row 0 is frame row 479 and output row 479 is frame row 0.
    for (int iY = 0; iY < m_iHeight; ++iY)
        std::copy_n(m_auiFrame.begin() + static_cast<std::ptrdiff_t>(m_iHeight - 1 - iY) * m_iWidth, m_iWidth,
                    _puiPixels + static_cast<std::ptrdiff_t>(iY) * m_iWidth);
    m_fn_vTrace("read back");
    return true;
}

// A new fence is pending and no other call of the device completes it, neither a draw nor a swap.
// Code that waits on it needs m_fn_vCompleteFence or m_fn_vCompleteAllFences to be called.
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
    // A fence that is not in the map, because it was released or never issued, counts as done, so
    // a wait on it ends instead of running on.
    return itFence == m_oFences.end() || itFence->second;
}

void Plat_CGpuRecorder::m_fn_vReleaseFence(Plat_HGpuFence _hFence)
{
    if (m_oFences.erase(_hFence) != 0)
        m_fn_vTrace(Basic_fnFormat("release fence %u", _hFence));
}

// Handles rise in the order of issue, so comparing numbers finds the earlier fences. With 1, 2 and
// 3 issued, completing 2 marks 1 and 2 and leaves 3 pending. The fence named need not be in the
// map any more for the earlier ones to complete.
void Plat_CGpuRecorder::m_fn_vCompleteFence(Plat_HGpuFence _hFence)
{
    for (auto& roFence : m_oFences)
        if (roFence.first <= _hFence)
            roFence.second = true;
}

// Fences issued after this call start pending again.
void Plat_CGpuRecorder::m_fn_vCompleteAllFences()
{
    for (auto& roFence : m_oFences)
        roFence.second = true;
}

int Plat_CGpuRecorder::m_fn_iGetNumPendingFences() const
{
    return static_cast<int>(std::count_if(m_oFences.begin(), m_oFences.end(), [](const auto& roFence) { return !roFence.second; }));
}

// On an unknown handle the two size outputs are left untouched, so test the pointer before using
// them. The pointer leads into the stored texture and must not be used after that texture is
// replaced or released; creating other textures does not move it. A texture made from a
// description holds its bytes in levels, which m_fn_pvecGetTextureLevel answers.
const std::uint32_t* Plat_CGpuRecorder::m_fn_puiGetTexturePixels(Plat_HGpuTexture _hTexture, int* _piWidth,
                                                                 int* _piHeight) const
{
    auto itTexture = m_oTextures.find(_hTexture);
    if (itTexture == m_oTextures.end())
        return nullptr;
    if (_piWidth != nullptr)
        *_piWidth = itTexture->second.m_iWidth;
    if (_piHeight != nullptr)
        *_piHeight = itTexture->second.m_iHeight;
    return itTexture->second.m_auiPixels.data();
}

namespace {

const char* fnFormatName(Plat_EGpuFormat _eFormat)
{
    switch (_eFormat)
    {
    case Plat_EGpuFormat::RGBA8: return "rgba8";
    case Plat_EGpuFormat::RGB8: return "rgb8";
    case Plat_EGpuFormat::Luminance8: return "luminance8";
    case Plat_EGpuFormat::Alpha8: return "alpha8";
    case Plat_EGpuFormat::DXT1: return "dxt1";
    case Plat_EGpuFormat::DXT3: return "dxt3";
    case Plat_EGpuFormat::DXT5: return "dxt5";
    case Plat_EGpuFormat::Depth24: return "depth24";
    case Plat_EGpuFormat::Depth24Stencil8: return "depth24stencil8";
    }
    return "unknown";
}

// This count sizes the level table and also bounds the face in m_fn_pvecGetTextureLevel, so the
// two agree as long as both ask here.
int fnFaces(const Plat_SGpuTextureDesc& _roDesc)
{
    return _roDesc.m_eType == Plat_EGpuTextureType::Cube ? 6 : 1;
}

} // namespace

Plat_SGpuLimits Plat_CGpuRecorder::m_fn_oGetLimits() const
{
    // The texture size and the sample count come from the members, so a test can vary them; the
    // other answers are fixed.
    return Plat_SGpuLimits{m_iMaxTextureSize, true, 4, true, m_iMaxSamples, "GPU recorder"};
}

Plat_HGpuBuffer Plat_CGpuRecorder::m_fn_hCreateBuffer(Plat_EGpuBufferKind _eKind, Plat_EGpuUsage _eUsage, std::size_t _uiBytes,
                                                      const void* _pvData)
{
    // An empty buffer is refused before a handle is taken, so a stored buffer has at least one
    // byte.
    if (!VZ_CHECK(_uiBytes > 0, "GPU : a buffer of 0 bytes refused"))
    {
        m_fn_vTrace("buffer refused");
        return 0;
    }
    const Plat_HGpuBuffer hBuffer = m_hNextBuffer++;
    SBuffer& roBuffer = m_oBuffers[hBuffer];
    roBuffer.m_eKind = _eKind;
    // The storage must exist before the copy below. Filling it with 0 also gives a buffer created
    // without data a defined content for tests to compare.
    roBuffer.m_vecBytes.assign(_uiBytes, 0);
    if (_pvData != nullptr)
        std::memcpy(roBuffer.m_vecBytes.data(), _pvData, _uiBytes);
    // The usage appears in this line and is not stored; updates treat static and dynamic buffers
    // alike.
    m_fn_vTrace(Basic_fnFormat("buffer %u %s %s %zu bytes", hBuffer, _eKind == Plat_EGpuBufferKind::Vertex ? "vertex" : "index",
                               _eUsage == Plat_EGpuUsage::Static ? "static" : "dynamic", _uiBytes));
    return hBuffer;
}

bool Plat_CGpuRecorder::m_fn_bUpdateBuffer(Plat_HGpuBuffer _hBuffer, std::size_t _uiOffset, std::size_t _uiBytes,
                                           const void* _pvData, bool _bDiscard)
{
    auto itBuffer = m_oBuffers.find(_hBuffer);
    // The offset is compared with the size first, so the subtraction after it cannot wrap around.
    // In a 64-byte buffer an update of 16 bytes at 48 fits, 17 bytes at 48 are refused, and an
    // offset of 65 fails before anything is subtracted.
    if (!VZ_CHECK(itBuffer != m_oBuffers.end() && _pvData != nullptr && _uiOffset <= itBuffer->second.m_vecBytes.size() &&
                      _uiBytes <= itBuffer->second.m_vecBytes.size() - _uiOffset,
                  Basic_fnFormat("GPU : update of buffer %u at %zu for %zu bytes refused", _hBuffer, _uiOffset, _uiBytes)))
    {
        m_fn_vTrace(Basic_fnFormat("update refused %u", _hBuffer));
        return false;
    }
    // Discarding clears the whole buffer, so bytes outside the updated range read as 0 and not as
    // old content. It has to happen before the copy, or it would wipe the new bytes.
    if (_bDiscard)
        std::fill(itBuffer->second.m_vecBytes.begin(), itBuffer->second.m_vecBytes.end(), std::uint8_t{0});
    std::memcpy(itBuffer->second.m_vecBytes.data() + _uiOffset, _pvData, _uiBytes);
    m_fn_vTrace(Basic_fnFormat("update %u at %zu %zu bytes%s", _hBuffer, _uiOffset, _uiBytes, _bDiscard ? " discard" : ""));
    return true;
}

void Plat_CGpuRecorder::m_fn_vReleaseBuffer(Plat_HGpuBuffer _hBuffer)
{
    if (m_oBuffers.erase(_hBuffer) != 0)
        m_fn_vTrace(Basic_fnFormat("release buffer %u", _hBuffer));
}

// The shader texts are tested for null but neither compiled nor kept, so text with errors in it is
// accepted too. A refusal answers 0 without a trace line.
Plat_HGpuProgram Plat_CGpuRecorder::m_fn_hCreateProgram(const char* _szVertex, const char* _szFragment)
{
    if (!VZ_CHECK(_szVertex != nullptr && _szFragment != nullptr, "GPU : a program without its shaders"))
        return 0;
    const Plat_HGpuProgram hProgram = m_hNextProgram++;
    // The index operator alone creates the entry, with an empty set of uniforms. That entry is
    // what makes the program known to later calls, even if no uniform is ever set.
    m_oPrograms[hProgram];
    m_fn_vTrace(Basic_fnFormat("program %u", hProgram));
    return hProgram;
}

void Plat_CGpuRecorder::m_fn_vReleaseProgram(Plat_HGpuProgram _hProgram)
{
    if (m_oPrograms.erase(_hProgram) != 0)
        m_fn_vTrace(Basic_fnFormat("release program %u", _hProgram));
}

bool Plat_CGpuRecorder::m_fn_bSetUniform(Plat_HGpuProgram _hProgram, const char* _szName, Plat_EGpuUniform _eKind,
                                         const float* _pfValues, int _iCount)
{
    auto itProgram = m_oPrograms.find(_hProgram);
    if (!VZ_CHECK(itProgram != m_oPrograms.end() && _szName != nullptr && _pfValues != nullptr && _iCount > 0,
                  Basic_fnFormat("GPU : uniform of program %u refused", _hProgram)))
        return false;
    // The enumerator's number is used as the count of floats in one element: a kind numbered 4
    // with a count of 2 stores 8 floats. The caller's array must hold that many, and renumbering
    // the enum would change how much is read.
    const std::size_t uiCount = static_cast<std::size_t>(_iCount) * static_cast<std::size_t>(_eKind);
    // Replaces the earlier values as a whole, so setting fewer elements than before leaves no old
    // ones behind.
    itProgram->second[_szName].assign(_pfValues, _pfValues + uiCount);
    // The values are stored by now, so tests can read them with tracing off; what is skipped is
    // the building of a line with one piece of text per float.
    if (!m_bTracing)
        return true;
    std::string szLine = Basic_fnFormat("uniform %u %s", _hProgram, _szName);
    for (std::size_t i = 0; i < uiCount; ++i)
        szLine += Basic_fnFormat(" %g", static_cast<double>(_pfValues[i]));
    m_fn_vTrace(szLine.c_str());
    return true;
}

bool Plat_CGpuRecorder::m_fn_bSetSampler(Plat_HGpuProgram _hProgram, const char* _szName, int _iUnit)
{
    auto itProgram = m_oPrograms.find(_hProgram);
    if (!VZ_CHECK(itProgram != m_oPrograms.end() && _szName != nullptr && _iUnit >= 0 && _iUnit < 16,
                  Basic_fnFormat("GPU : sampler of program %u refused", _hProgram)))
        return false;
    // The unit goes into the same map as the uniforms, as a single float: m_fn_afGetUniform
    // answers {3} for a sampler set to unit 3. A uniform and a sampler of the same name overwrite
    // each other.
    itProgram->second[_szName].assign(1, static_cast<float>(_iUnit));
    m_fn_vTrace(Basic_fnFormat("sampler %u %s unit %d", _hProgram, _szName, _iUnit));
    return true;
}

Plat_HGpuTexture Plat_CGpuRecorder::m_fn_hCreateTextureOf(const Plat_SGpuTextureDesc& _roDesc)
{
    if (!Plat_fnCheckGpuTextureDesc(_roDesc, m_iMaxTextureSize))
    {
        m_fn_vTrace(Basic_fnFormat("texture refused %dx%d", _roDesc.m_iWidth, _roDesc.m_iHeight));
        return 0;
    }
    const Plat_HGpuTexture hTexture = m_hNextTexture++;
    STexture& roTexture = m_oTextures[hTexture];
    roTexture.m_iWidth = _roDesc.m_iWidth;
    roTexture.m_iHeight = _roDesc.m_iHeight;
    roTexture.m_oDesc = _roDesc;
    // One slot for each level of each face, so a cube with 3 levels has 18. The slots start empty,
    // which later reads as never uploaded, while the table itself is no longer empty and so marks
    // the texture as one with levels.
    roTexture.m_avecLevels.resize(static_cast<std::size_t>(fnFaces(_roDesc) * _roDesc.m_iLevels));
    m_fn_vTrace(Basic_fnFormat("texture %u %s %s %dx%d levels %d", hTexture,
                               _roDesc.m_eType == Plat_EGpuTextureType::Cube ? "cube" : "flat", fnFormatName(_roDesc.m_eFormat),
                               _roDesc.m_iWidth, _roDesc.m_iHeight, _roDesc.m_iLevels));
    return hTexture;
}

bool Plat_CGpuRecorder::m_fn_bUploadTextureLevel(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, const void* _pvData,
                                                 std::size_t _uiBytes)
{
    auto itTexture = m_oTextures.find(_hTexture);
    // Textures of the 2D path have no level table and are refused here like unknown handles; their
    // pixels change through m_fn_bReplaceTexture. The lookup has to pass before the level check,
    // which reads the stored description.
    if (!VZ_CHECK(itTexture != m_oTextures.end() && !itTexture->second.m_avecLevels.empty(),
                  Basic_fnFormat("GPU : no texture %u to upload to", _hTexture)) ||
        !Plat_fnCheckGpuLevel(itTexture->second.m_oDesc, _iFace, _iLevel, _pvData, _uiBytes))
    {
        m_fn_vTrace(Basic_fnFormat("upload refused %u face %d level %d", _hTexture, _iFace, _iLevel));
        return false;
    }
    const std::uint8_t* pui8Data = static_cast<const std::uint8_t*>(_pvData);
    // All levels of a face lie next to each other. In a cube with 3 levels, face 2 level 1 is slot
    // 2 * 3 + 1 = 7. m_fn_pvecGetTextureLevel computes the slot in the same way, so a change here
    // must be made there too.
    itTexture->second.m_avecLevels[static_cast<std::size_t>(_iFace * itTexture->second.m_oDesc.m_iLevels + _iLevel)].assign(
        pui8Data, pui8Data + _uiBytes);
    m_fn_vTrace(Basic_fnFormat("upload %u face %d level %d %zu bytes", _hTexture, _iFace, _iLevel, _uiBytes));
    return true;
}

bool Plat_CGpuRecorder::m_fn_bReadTexture(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, std::uint32_t* _puiPixels)
{
    auto itTexture = m_oTextures.find(_hTexture);
    if (!VZ_CHECK(itTexture != m_oTextures.end() && _puiPixels != nullptr, Basic_fnFormat("GPU : no texture %u to read", _hTexture)))
        return false;
    // Traced before the content is looked at, so a read that fails further down still shows in the
    // trace.
    m_fn_vTrace(Basic_fnFormat("read texture %u face %d level %d", _hTexture, _iFace, _iLevel));
    const STexture& roTexture = itTexture->second;
    if (roTexture.m_avecLevels.empty())
    {
        std::copy(roTexture.m_auiPixels.begin(), roTexture.m_auiPixels.end(), _puiPixels);
        return _iFace == 0 && _iLevel == 0;
    }
    // Null here means a face or level out of range, or a level that was never uploaded; the read
    // then fails without writing to the caller's array.
    const std::vector<std::uint8_t>* pvecLevel = m_fn_pvecGetTextureLevel(_hTexture, _iFace, _iLevel);
    // The recorder decodes no blocks: compressed and depth levels are read through the decoder
    // of their owner.
    if (pvecLevel == nullptr || Plat_fnIsGpuCompressedFormat(roTexture.m_oDesc.m_eFormat) ||
        Plat_fnIsGpuDepthFormat(roTexture.m_oDesc.m_eFormat))
        return false;
    // The sides are those of the level asked for, not of the whole texture, and the caller's array
    // must hold that many pixels.
    const std::size_t uiCount = static_cast<std::size_t>(Plat_fnGpuLevelSide(roTexture.m_iWidth, _iLevel)) *
                                static_cast<std::size_t>(Plat_fnGpuLevelSide(roTexture.m_iHeight, _iLevel));
    const std::uint8_t* pui8 = pvecLevel->data();
    for (std::size_t i = 0; i < uiCount; ++i)
        switch (roTexture.m_oDesc.m_eFormat)
        {
        case Plat_EGpuFormat::RGBA8:
            // The first byte lands in the lowest eight bits, so the bytes 11 22 33 44 (hex) become
            // 0x44332211. Shifting bytes one by one gives the same value whatever the byte order
            // of the machine.
            _puiPixels[i] = static_cast<std::uint32_t>(pui8[4 * i]) | (static_cast<std::uint32_t>(pui8[4 * i + 1]) << 8) |
                            (static_cast<std::uint32_t>(pui8[4 * i + 2]) << 16) | (static_cast<std::uint32_t>(pui8[4 * i + 3]) << 24);
            break;
        case Plat_EGpuFormat::RGB8:
            // Three bytes a texel without alpha, so alpha is set to opaque: 10 20 30 (hex) becomes
            // 0xFF302010.
            _puiPixels[i] = 0xFF000000u | static_cast<std::uint32_t>(pui8[3 * i]) |
                            (static_cast<std::uint32_t>(pui8[3 * i + 1]) << 8) | (static_cast<std::uint32_t>(pui8[3 * i + 2]) << 16);
            break;
        // Multiplying by 0x010101 copies the one byte into three channels: 0x80 becomes 0x808080,
        // and with opaque alpha 0xFF808080.
        case Plat_EGpuFormat::Luminance8: _puiPixels[i] = 0xFF000000u | (0x010101u * pui8[i]); break;
        // Alpha8 is what remains here, since block and depth formats have returned above. The byte
        // becomes the alpha and the colour stays 0, so 0x80 gives 0x80000000.
        default: _puiPixels[i] = static_cast<std::uint32_t>(pui8[i]) << 24; break;
        }
    return true;
}

// An unknown handle gets a default description instead of an error. m_fn_hCreateTarget and
// m_fn_bBlit rely on this and test the width for being above 0 to tell whether the texture exists.
Plat_SGpuTextureDesc Plat_CGpuRecorder::m_fn_oGetTextureDesc(Plat_HGpuTexture _hTexture) const
{
    auto itTexture = m_oTextures.find(_hTexture);
    return itTexture == m_oTextures.end() ? Plat_SGpuTextureDesc{} : itTexture->second.m_oDesc;
}

// The call is checked and traced but not kept. In particular m_fn_hGetBoundTexture does not
// change, as it follows m_fn_vSetTexture. Texture 0 is accepted and empties the unit.
void Plat_CGpuRecorder::m_fn_vSetTextureUnit(int _iUnit, Plat_HGpuTexture _hTexture, const Plat_SGpuSampler& _roSampler)
{
    if (!VZ_CHECK(_iUnit >= 0 && _iUnit < 16 && (_hTexture == 0 || m_oTextures.count(_hTexture) != 0),
                  Basic_fnFormat("GPU : unit %d with texture %u refused", _iUnit, _hTexture)))
        return;
    m_fn_vTrace(Basic_fnFormat("unit %d texture %u filter %u %u %u address %u %u bias %g compare %d %u", _iUnit, _hTexture,
                               static_cast<unsigned>(_roSampler.m_eMinFilter), static_cast<unsigned>(_roSampler.m_eMagFilter),
                               static_cast<unsigned>(_roSampler.m_eMipFilter), static_cast<unsigned>(_roSampler.m_eAddressU),
                               static_cast<unsigned>(_roSampler.m_eAddressV), static_cast<double>(_roSampler.m_fMipBias),
                               _roSampler.m_bCompare ? 1 : 0, static_cast<unsigned>(_roSampler.m_eCompare)));
}

Plat_HGpuTarget Plat_CGpuRecorder::m_fn_hCreateTarget(Plat_HGpuTexture _hColor, Plat_HGpuTexture _hDepth)
{
    const Plat_SGpuTextureDesc oColor = m_fn_oGetTextureDesc(_hColor);
    const Plat_SGpuTextureDesc oDepth = m_fn_oGetTextureDesc(_hDepth);
    // Sizes are compared when both parts are given; with one of them missing there is nothing to
    // match.
    const bool bSides = _hColor == 0 || _hDepth == 0 ||
                        (oColor.m_iWidth == oDepth.m_iWidth && oColor.m_iHeight == oDepth.m_iHeight);
    // A target needs at least one part, and each part given must be a live texture of the right
    // sort: colour neither depth nor compressed, depth in a depth format. A 256x256 colour with a
    // 512x512 depth is refused for its size.
    if (!VZ_CHECK((_hColor != 0 || _hDepth != 0) && (_hColor == 0 || (oColor.m_iWidth > 0 && !Plat_fnIsGpuDepthFormat(oColor.m_eFormat) &&
                                                                      !Plat_fnIsGpuCompressedFormat(oColor.m_eFormat))) &&
                      (_hDepth == 0 || (oDepth.m_iWidth > 0 && Plat_fnIsGpuDepthFormat(oDepth.m_eFormat))) && bSides,
                  Basic_fnFormat("GPU : target of colour %u and depth %u refused", _hColor, _hDepth)))
    {
        m_fn_vTrace("target refused");
        return 0;
    }
    const Plat_HGpuTarget hTarget = m_hNextTarget++;
    // The target keeps the two handles and no content of its own.
    m_oTargets[hTarget] = {_hColor, _hDepth};
    m_fn_vTrace(Basic_fnFormat("target %u colour %u depth %u", hTarget, _hColor, _hDepth));
    return hTarget;
}

void Plat_CGpuRecorder::m_fn_vReleaseTarget(Plat_HGpuTarget _hTarget)
{
    if (m_oTargets.erase(_hTarget) != 0)
        m_fn_vTrace(Basic_fnFormat("release target %u", _hTarget));
}

// The current target is not remembered, so this changes nothing but the trace. An unknown target
// is reported and traced as 0.
void Plat_CGpuRecorder::m_fn_vSetTarget(Plat_HGpuTarget _hTarget)
{
    const bool bKnown = _hTarget == 0 || m_oTargets.count(_hTarget) != 0;
    VZ_CHECK(bKnown, Basic_fnFormat("GPU : no target %u to draw into", _hTarget));
    m_fn_vTrace(Basic_fnFormat("set target %u", bKnown ? _hTarget : 0));
}

bool Plat_CGpuRecorder::m_fn_bBlit(Plat_HGpuTarget _hSource, Plat_HGpuTexture _hDestination, Plat_EGpuFilter _eFilter)
{
    const Plat_SGpuTextureDesc oDestination = m_fn_oGetTextureDesc(_hDestination);
    // Source 0 stands for the frame. The destination must exist and be RGBA8, because the copy
    // below writes four bytes a texel. A refusal leaves no trace line.
    if (!VZ_CHECK((_hSource == 0 || m_oTargets.count(_hSource) != 0) && oDestination.m_iWidth > 0 &&
                      oDestination.m_eFormat == Plat_EGpuFormat::RGBA8,
                  Basic_fnFormat("GPU : blit of target %u into texture %u refused", _hSource, _hDestination)))
        return false;
    m_fn_vTrace(Basic_fnFormat("blit %u to %u filter %u", _hSource, _hDestination, static_cast<unsigned>(_eFilter)));
    // The frame's pixels land in the texture, scaled to it by the nearest pixel; a target's
    // own content is not kept.
    STexture& roDestination = m_oTextures[_hDestination];
    if (_hSource == 0 && m_iWidth > 0 && m_iHeight > 0)
    {
        std::vector<std::uint8_t> vecTexels(static_cast<std::size_t>(oDestination.m_iWidth) * static_cast<std::size_t>(oDestination.m_iHeight) * 4);
        // The copy writes bytes in either case: into level 0 of the first face where the texture
        // has levels, else into the scratch array, while the 2D path's pixels are set separately
        // in the loop.
        std::vector<std::uint8_t>& rvecLevel = roDestination.m_avecLevels.empty() ? vecTexels : roDestination.m_avecLevels[0];
        // The level may never have been uploaded and still be empty, so it gets its full size
        // before it is indexed. From then on it counts as uploaded.
        rvecLevel.resize(vecTexels.size());
        for (int iY = 0; iY < oDestination.m_iHeight; ++iY)
            for (int iX = 0; iX < oDestination.m_iWidth; ++iX)
            {
                // Whole-number division picks the nearest pixel at or before the exact place. From
                // a frame 640 wide to a texture 256 wide, column 100 takes 100 * 640 / 256 = 250
                // and the last column, 255, takes 637, still inside the row. Rows keep their
                // order, top first, unlike in m_fn_bReadBack.
                const std::uint32_t uiPixel =
                    m_auiFrame[static_cast<std::size_t>(iY * m_iHeight / oDestination.m_iHeight) * static_cast<std::size_t>(m_iWidth) +
                               static_cast<std::size_t>(iX * m_iWidth / oDestination.m_iWidth)];
                const std::size_t uiAt = (static_cast<std::size_t>(iY) * static_cast<std::size_t>(oDestination.m_iWidth) + static_cast<std::size_t>(iX)) * 4;
                // Takes the pixel apart lowest byte first, the reverse of the packing in
                // m_fn_bReadTexture, so 0xFF302010 is stored as 10 20 30 FF and reads back
                // unchanged.
                for (int iByte = 0; iByte < 4; ++iByte)
                    rvecLevel[uiAt + static_cast<std::size_t>(iByte)] = static_cast<std::uint8_t>(uiPixel >> (8 * iByte));
                // A texture of the 2D path keeps packed pixels, so the value goes there whole and
                // the bytes just written to the scratch array are dropped.
                if (roDestination.m_avecLevels.empty() && uiAt / 4 < roDestination.m_auiPixels.size())
                    roDestination.m_auiPixels[uiAt / 4] = uiPixel;
            }
    }
    return true;
}

// Only the trace records this clear. The frame's pixels stay as they are, so m_fn_bReadBack does
// not show its colour; m_fn_vClear is the call that fills the frame.
void Plat_CGpuRecorder::m_fn_vClearTarget(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil,
                                          std::uint32_t _uiStencil)
{
    std::string szLine = "clear target";
    if (_bColor)
        szLine += Basic_fnFormat(" colour %08X", _uiColor);
    if (_bDepth)
        szLine += Basic_fnFormat(" depth %g", static_cast<double>(_fDepth));
    if (_bStencil)
        szLine += Basic_fnFormat(" stencil %u", _uiStencil);
    m_fn_vTrace(szLine.c_str());
}

void Plat_CGpuRecorder::m_fn_vSetRenderState(const Plat_SGpuRenderState& _roState)
{
    // Writes one stencil face as compare/fail/depth fail/pass. It returns a string of its own
    // because the line below needs the texts of both faces at once, and those temporaries last
    // until that statement has finished.
    auto fnFace = [](const Plat_SGpuStencilFace& _roFace) {
        return std::string(Basic_fnFormat("%u/%u/%u/%u", static_cast<unsigned>(_roFace.m_eCompare), static_cast<unsigned>(_roFace.m_eFail),
                              static_cast<unsigned>(_roFace.m_eDepthFail), static_cast<unsigned>(_roFace.m_ePass)));
    };
    std::string strLine = Basic_fnFormat("state blend %d %u %u depth %d %d %u stencil %d %s %s %u %X %X cull %u mask %X bias %g %g wire %d",
                               _roState.m_bBlend ? 1 : 0, static_cast<unsigned>(_roState.m_eSrcBlend),
                               static_cast<unsigned>(_roState.m_eDestBlend), _roState.m_bDepthTest ? 1 : 0,
                               _roState.m_bDepthWrite ? 1 : 0, static_cast<unsigned>(_roState.m_eDepthCompare),
                               _roState.m_bStencil ? 1 : 0, fnFace(_roState.m_oStencilFront).c_str(),
                               fnFace(_roState.m_oStencilBack).c_str(), _roState.m_uiStencilRef, _roState.m_uiStencilMask,
                               _roState.m_uiStencilWriteMask, static_cast<unsigned>(_roState.m_eCull), _roState.m_uiColorMask,
                               static_cast<double>(_roState.m_fDepthBias), static_cast<double>(_roState.m_fSlopeScaledBias),
                               _roState.m_bWireframe ? 1 : 0);
    // The rectangle is added while scissoring is on, so lines of states without it stay free of
    // values that have no effect.
    if (_roState.m_bScissor)
        strLine += Basic_fnFormat(" scissor %g %g %g %g", static_cast<double>(_roState.m_afScissor[0]), static_cast<double>(_roState.m_afScissor[1]),
                                  static_cast<double>(_roState.m_afScissor[2]), static_cast<double>(_roState.m_afScissor[3]));
    m_fn_vTrace(strLine.c_str());
}

bool Plat_CGpuRecorder::m_fn_bDraw(const Plat_SGpuDraw& _roDraw)
{
    auto itVertices = m_oBuffers.find(_roDraw.m_hVertices);
    auto itIndices = m_oBuffers.find(_roDraw.m_hIndices);
    // Index buffer 0 means a draw without indices. The kinds are checked as well as the handles,
    // so a vertex buffer passed as indices is refused. The order matters: each iterator is
    // compared with the end before it is read.
    const bool bObjects = m_oPrograms.count(_roDraw.m_hProgram) != 0 && itVertices != m_oBuffers.end() &&
                          itVertices->second.m_eKind == Plat_EGpuBufferKind::Vertex &&
                          (_roDraw.m_hIndices == 0 ||
                           (itIndices != m_oBuffers.end() && itIndices->second.m_eKind == Plat_EGpuBufferKind::Index));
    const std::vector<std::uint8_t>* pvecIndices = itIndices != m_oBuffers.end() ? &itIndices->second.m_vecBytes : nullptr;
    std::vector<std::uint16_t> auwIndices;
    if (pvecIndices != nullptr)
    {
        // The check wants 16-bit indices and the buffer holds bytes, so they are copied into an
        // array of the right type. An odd last byte is dropped: 7 bytes give 3 indices. Without an
        // index buffer the array stays empty and its size is passed as 0.
        auwIndices.resize(pvecIndices->size() / 2);
        std::memcpy(auwIndices.data(), pvecIndices->data(), auwIndices.size() * 2);
    }
    // The objects are tested first, because the second check reads the vertex buffer through its
    // iterator and must not run when the lookup has failed.
    if (!VZ_CHECK(bObjects, Basic_fnFormat("GPU : a draw of program %u over buffers %u and %u refused", _roDraw.m_hProgram,
                                           _roDraw.m_hVertices, _roDraw.m_hIndices)) ||
        !Plat_fnCheckGpuDraw3D(_roDraw, itVertices->second.m_vecBytes.size(), auwIndices.data(), auwIndices.size() * 2))
    {
        m_fn_vTrace("draw3d refused");
        return false;
    }
    // Counts the draw as m_fn_bDrawTriangles does, but the triangle total is not raised for these
    // draws.
    ++m_oStatistics.m_uiDrawsAsked;
    ++m_oStatistics.m_uiDrawsIssued;
    m_fn_vTrace(Basic_fnFormat("draw3d program %u vertices %u+%u stride %u indices %u primitive %u from %d count %d",
                               _roDraw.m_hProgram, _roDraw.m_hVertices, _roDraw.m_uiVertexOffset, _roDraw.m_oLayout.m_uiStride,
                               _roDraw.m_hIndices, static_cast<unsigned>(_roDraw.m_ePrimitive), _roDraw.m_iFirst, _roDraw.m_iCount));
    return true;
}

void Plat_CGpuRecorder::m_fn_vPushDebugGroup(const char* _szName)
{
    ++m_iGroupDepth;
    // A null name is traced as an empty one, since %s needs a valid string.
    m_fn_vTrace(Basic_fnFormat("group %s", _szName != nullptr ? _szName : ""));
}

void Plat_CGpuRecorder::m_fn_vPopDebugGroup()
{
    // An end without a begin is reported and leaves the depth at 0 and the trace as it was, so one
    // extra end does not upset the groups that follow.
    if (!VZ_CHECK(m_iGroupDepth > 0, "GPU : a debug group ended that was not begun"))
        return;
    --m_iGroupDepth;
    m_fn_vTrace("end group");
}

// The pointer leads into the stored texture: a later upload to the same slot changes what it
// shows, and it must not be used after the texture is replaced or released. Textures of the 2D
// path answer null, as they have no levels.
const std::vector<std::uint8_t>* Plat_CGpuRecorder::m_fn_pvecGetTextureLevel(Plat_HGpuTexture _hTexture, int _iFace,
                                                                            int _iLevel) const
{
    auto itTexture = m_oTextures.find(_hTexture);
    if (itTexture == m_oTextures.end() || itTexture->second.m_avecLevels.empty())
        return nullptr;
    const Plat_SGpuTextureDesc& roDesc = itTexture->second.m_oDesc;
    // The face and level are tested one by one, since the slot number alone could hide a mistake:
    // in a cube with 3 levels, face 0 level 3 would land on slot 3, which is face 1 level 0.
    if (_iFace < 0 || _iFace >= fnFaces(roDesc) || _iLevel < 0 || _iLevel >= roDesc.m_iLevels)
        return nullptr;
    const std::vector<std::uint8_t>& rvecLevel = itTexture->second.m_avecLevels[static_cast<std::size_t>(_iFace * roDesc.m_iLevels + _iLevel)];
    return rvecLevel.empty() ? nullptr : &rvecLevel;
}

// The pointer shows the live content, so later updates are seen through it; it ends with the
// release of the buffer.
const std::vector<std::uint8_t>* Plat_CGpuRecorder::m_fn_pvecGetBuffer(Plat_HGpuBuffer _hBuffer) const
{
    auto itBuffer = m_oBuffers.find(_hBuffer);
    return itBuffer == m_oBuffers.end() ? nullptr : &itBuffer->second.m_vecBytes;
}

// Answers a copy, which stays valid after the uniform is set again or the program is released. An
// unknown program and a uniform that was never set both give an empty list, so the caller cannot
// tell them apart.
std::vector<float> Plat_CGpuRecorder::m_fn_afGetUniform(Plat_HGpuProgram _hProgram, const std::string& _strName) const
{
    auto itProgram = m_oPrograms.find(_hProgram);
    if (itProgram == m_oPrograms.end())
        return {};
    auto itUniform = itProgram->second.find(_strName);
    return itUniform == itProgram->second.end() ? std::vector<float>{} : itUniform->second;
}
