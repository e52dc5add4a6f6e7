// The GPU device over OpenGL 3.3 core.
#include "devices/gl/real/GlGpuDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "devices/gl/VideoMemory.h"
#include "devices/gl/real/GlProgram.h"
#include "devices/gl/real/GlVideoMemory.h"
#include "devices/gl/real/Screen2DShaders.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The storage of the stream buffers: a frame of a few thousand quads fits; a frame that needs
// more takes new storage when this one is full.
constexpr std::size_t s_uiInitialStreamBytes = 1u << 20;
// Gathered draws are issued before their rebased indices would leave 16 bits.
constexpr std::size_t s_uiMaxBatchVertices = 65536;

// The GL's driver libraries stay loaded once a context has loaded them (they would be unloaded
// when the context goes), so the leak check at exit can still name what they hold.
void fnKeepDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* _poInfo, std::size_t, void*) -> int {
            const char* szName = _poInfo->dlpi_name;
            if (szName != nullptr && (std::strstr(szName, "/dri/") != nullptr || std::strstr(szName, "libgallium") != nullptr))
                dlopen(szName, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// The version a driver offers when it offers no 3.3 core context: a context of its default
// kind, asked only to be named in the report.
std::string fnOfferedVersion(SDL_Window* _poWindow)
{
    SDL_GL_ResetAttributes();
    SDL_GLContext hContext = SDL_GL_CreateContext(_poWindow);
    std::string szVersion = "none";
    if (hContext != nullptr)
    {
        const char* szText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        szVersion = szText != nullptr ? szText : "unknown";
        SDL_GL_DeleteContext(hContext);
    }
    // Later windows and contexts are asked for 3.3 core again.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return szVersion;
}

GLenum fnCompareFunction(Plat_EGpuCompare _eCompare)
{
    switch (_eCompare)
    {
    case Plat_EGpuCompare::Less: return GL_LESS;
    case Plat_EGpuCompare::LessEqual: return GL_LEQUAL;
    case Plat_EGpuCompare::Equal: return GL_EQUAL;
    case Plat_EGpuCompare::GreaterEqual: return GL_GEQUAL;
    case Plat_EGpuCompare::Greater: return GL_GREATER;
    case Plat_EGpuCompare::Always: return GL_ALWAYS;
    case Plat_EGpuCompare::Never: return GL_NEVER;
    }
    return GL_LESS;
}

// Writes _uiBytes at _ruiUsed of a stream buffer: new storage (the old one stays with the draws
// already issued from it) when the frame's does not hold them. The part written is one no draw
// reads yet, so it is mapped without waiting for the card (an update of the buffer in place
// would wait for every draw issued from it).
void fnStream(GLenum _eTarget, std::size_t& _ruiCapacity, std::size_t& _ruiUsed, const void* _pvData,
              std::size_t _uiBytes)
{
    if (_ruiUsed + _uiBytes > _ruiCapacity)
    {
        _ruiCapacity = std::max({_ruiCapacity, _uiBytes, s_uiInitialStreamBytes});
        glBufferData(_eTarget, static_cast<GLsizeiptr>(_ruiCapacity), nullptr, GL_STREAM_DRAW);
        _ruiUsed = 0;
    }
    void* pvTarget = glMapBufferRange(_eTarget, static_cast<GLintptr>(_ruiUsed), static_cast<GLsizeiptr>(_uiBytes),
                                      GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (pvTarget != nullptr)
    {
        std::memcpy(pvTarget, _pvData, _uiBytes);
        if (glUnmapBuffer(_eTarget) == GL_TRUE)
            return;
    }
    // A mapping refused or lost: the plain update, which may wait.
    glBufferSubData(_eTarget, static_cast<GLintptr>(_ruiUsed), static_cast<GLsizeiptr>(_uiBytes), _pvData);
}

} // namespace

std::unique_ptr<Plat_CGlGpuDevice> Plat_CGlGpuDevice::m_fn_poCreate(SDL_Window* _poWindow)
{
    Plat_fnSetGpuCreationProblem("");
    if (!VZ_CHECK(_poWindow != nullptr, "GPU : no window to draw in"))
    {
        Plat_fnSetGpuCreationProblem("the game's window gives no surface to draw in");
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext hContext = SDL_GL_CreateContext(_poWindow);
    const bool bCore33 = hContext != nullptr && epoxy_is_desktop_gl() && epoxy_gl_version() >= 33;
    if (!bCore33)
    {
        const std::string szError = hContext == nullptr ? SDL_GetError() : "";
        if (hContext != nullptr)
            SDL_GL_DeleteContext(hContext);
        const std::string strOffered = fnOfferedVersion(_poWindow);
        VZ_REPORT("OpenGL 3.3 core", Basic_fnFormat("GPU : the driver offers no OpenGL 3.3 core context (it offers %s) %s",
                                                    strOffered.c_str(), szError.c_str()));
        Plat_fnSetGpuCreationProblem("the graphics driver offers OpenGL " + strOffered +
                                     "; the game needs OpenGL 3.3 (core profile)" + (szError.empty() ? "" : " (" + szError + ")"));
        return nullptr;
    }
    fnKeepDriversLoaded();
    const unsigned uiProgram = Plat_fnGlBuildProgram(g_szScreen2DVertexShader, g_szScreen2DFragmentShader);
    if (uiProgram == 0)
    {
        SDL_GL_DeleteContext(hContext);
        Plat_fnSetGpuCreationProblem("the graphics driver refuses the game's drawing programs (the run log has its words)");
        return nullptr;
    }
    return std::unique_ptr<Plat_CGlGpuDevice>(new Plat_CGlGpuDevice(_poWindow, hContext, uiProgram));
}

Plat_CGlGpuDevice::Plat_CGlGpuDevice(SDL_Window* _poWindow, Plat_HGlContext _hContext, unsigned _uiProgram)
    : m_poWindow(_poWindow), m_hContext(_hContext), m_uiProgram(_uiProgram)
{
    GLint iMaxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iMaxTextureSize);
    m_iMaxTextureSize = iMaxTextureSize;

    glUseProgram(m_uiProgram);
    m_iLocFrameSize = glGetUniformLocation(m_uiProgram, "uFrameSize");
    m_iLocColorOp = glGetUniformLocation(m_uiProgram, "uColorOp");
    m_iLocAlphaOp = glGetUniformLocation(m_uiProgram, "uAlphaOp");
    m_iLocTextured = glGetUniformLocation(m_uiProgram, "uTextured");
    glUniform1i(glGetUniformLocation(m_uiProgram, "uTexture"), 0);

    glGenVertexArrays(1, &m_uiVertexArray);
    glBindVertexArray(m_uiVertexArray);
    glGenBuffers(1, &m_uiVertexBuffer);
    glGenBuffers(1, &m_uiIndexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiIndexBuffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);

    // Pixel rows are packed: textures and read-back of any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glActiveTexture(GL_TEXTURE0);

    m_fn_vReadSize();
    m_fn_vInit3D();
    // The option detection asks the driver for the video memory while a context exists.
    Plat_fnSetVideoMemoryQuery(&Plat_fnQueryGlVideoMemory);
    m_oState.m_aiViewport[2] = m_iWidth;
    m_oState.m_aiViewport[3] = m_iHeight;
    m_fn_vApplyState(true);
    // A held frame drawn once and cleared: a driver that compiles its ways of drawing when it
    // first meets them (a software rasteriser) has them ready before frames are ever held.
    const SState oInitial = m_oState;
    // The picture has the frame's sides: the rasteriser's ways differ with a texture's kind of
    // sides (powers of two or not).
    Plat_HGpuTexture hPicture = 0;
    if (m_iWidth <= m_iMaxTextureSize && m_iHeight <= m_iMaxTextureSize)
    {
        const std::vector<std::uint32_t> vecBlack(static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight), 0xFF000000u);
        hPicture = m_fn_hCreateTexture(m_iWidth, m_iHeight, vecBlack.data());
    }
    m_fn_vDrawHeldFrame(hPicture, 0.5f);
    m_fn_vFlush();
    if (hPicture != 0)
        m_fn_vReleaseTexture(hPicture);
    m_fn_vClear(true, 0xFF000000u, true, 1.0f);
    m_oState = oInitial;
    m_oStatistics = Plat_SGpuStatistics();
}

Plat_CGlGpuDevice::~Plat_CGlGpuDevice()
{
    m_fn_oReleaseFrames();
    SDL_GL_MakeCurrent(m_poWindow, m_hContext);
    for (auto& roFence : m_oFences)
        glDeleteSync(static_cast<GLsync>(roFence.second));
    for (auto& roTarget : m_oTargets)
        glDeleteFramebuffers(1, &roTarget.second.m_uiFramebuffer);
    for (auto& roTexture : m_oTextures)
        glDeleteTextures(1, &roTexture.second.m_uiName);
    for (auto& roBuffer : m_oBuffers)
        glDeleteBuffers(1, &roBuffer.second.m_uiName);
    for (auto& roProgram : m_oPrograms)
        glDeleteProgram(roProgram.second.m_uiName);
    glDeleteSamplers(16, m_auiSamplers);
    glDeleteFramebuffers(1, &m_uiBlitFramebuffer);
    glDeleteVertexArrays(1, &m_uiVertexArray3D);
    glDeleteBuffers(1, &m_uiIndexBuffer);
    glDeleteBuffers(1, &m_uiVertexBuffer);
    glDeleteVertexArrays(1, &m_uiVertexArray);
    glDeleteProgram(m_uiProgram);
    SDL_GL_DeleteContext(m_hContext);
}

void Plat_CGlGpuDevice::m_fn_vReadSize()
{
    SDL_GL_GetDrawableSize(m_poWindow, &m_iWidth, &m_iHeight);
    m_iWidth = std::max(m_iWidth, 1);
    m_iHeight = std::max(m_iHeight, 1);
    glViewport(0, 0, m_iWidth, m_iHeight);
    glUniform2f(m_iLocFrameSize, static_cast<float>(m_iWidth), static_cast<float>(m_iHeight));
}

void Plat_CGlGpuDevice::m_fn_vApplyState(bool _bAll)
{
    const SState& roNew = m_oState;
    SState& roOld = m_oApplied;
    if (_bAll || roNew.m_eBlend != roOld.m_eBlend)
    {
        if (roNew.m_eBlend == Plat_EGpuBlend::Opaque)
            glDisable(GL_BLEND);
        else
        {
            glEnable(GL_BLEND);
            if (roNew.m_eBlend == Plat_EGpuBlend::Multiply)
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
            else if (roNew.m_eBlend == Plat_EGpuBlend::Add)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    if (_bAll || roNew.m_bDepthTest != roOld.m_bDepthTest || roNew.m_bDepthWrite != roOld.m_bDepthWrite ||
        roNew.m_eCompare != roOld.m_eCompare)
    {
        // The GL writes depth only with its test on: writing without testing is testing with
        // "always".
        if (roNew.m_bDepthTest || roNew.m_bDepthWrite)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthFunc(roNew.m_bDepthTest ? fnCompareFunction(roNew.m_eCompare) : GL_ALWAYS);
        glDepthMask(roNew.m_bDepthWrite ? GL_TRUE : GL_FALSE);
    }
    if (_bAll || roNew.m_eCull != roOld.m_eCull)
    {
        // Winding is seen on screen, which the shader's flip of y keeps: the GL's back faces
        // are its clockwise ones when the front is counter-clockwise.
        if (roNew.m_eCull == Plat_EGpuCull::None)
            glDisable(GL_CULL_FACE);
        else
        {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(roNew.m_eCull == Plat_EGpuCull::Clockwise ? GL_CCW : GL_CW);
        }
    }
    if (_bAll || roNew.m_hTexture != roOld.m_hTexture)
    {
        auto itTexture = m_oTextures.find(roNew.m_hTexture);
        const bool bTextured = itTexture != m_oTextures.end();
        glBindTexture(GL_TEXTURE_2D, bTextured ? itTexture->second.m_uiName : 0);
        glUniform1i(m_iLocTextured, bTextured ? 1 : 0);
    }
    if (_bAll || roNew.m_eColorOp != roOld.m_eColorOp)
        glUniform1i(m_iLocColorOp, static_cast<GLint>(roNew.m_eColorOp));
    if (_bAll || roNew.m_eAlphaOp != roOld.m_eAlphaOp)
        glUniform1i(m_iLocAlphaOp, static_cast<GLint>(roNew.m_eAlphaOp));
    if (_bAll || std::memcmp(roNew.m_aiViewport, roOld.m_aiViewport, sizeof(roNew.m_aiViewport)) != 0)
    {
        // Pre-transformed vertices stay in frame pixels: the viewport only bounds what is drawn
        // and cleared. The GL counts rows from the bottom.
        const int* piViewport = roNew.m_aiViewport;
        glEnable(GL_SCISSOR_TEST);
        glScissor(piViewport[0], m_iHeight - piViewport[1] - piViewport[3], std::max(piViewport[2], 0),
                  std::max(piViewport[3], 0));
    }
    roOld = roNew;
}

template <typename T> void Plat_CGlGpuDevice::m_fn_vChange(T& _rtField, const T& _rtValue)
{
    if (_rtField == _rtValue)
        return;
    m_fn_vFlush();
    _rtField = _rtValue;
}

void Plat_CGlGpuDevice::m_fn_vFlush()
{
    if (m_auwBatchIndices.empty())
        return;
    if (m_bIn3D)
        m_fn_vLeave3D();
    m_fn_vApplyState(false);
    const std::size_t uiVertexBytes = m_aoBatchVertices.size() * sizeof(Plat_SGpuVertex);
    const std::size_t uiIndexBytes = m_auwBatchIndices.size() * sizeof(std::uint16_t);
    fnStream(GL_ARRAY_BUFFER, m_uiVertexCapacity, m_uiVertexUsed, m_aoBatchVertices.data(), uiVertexBytes);
    fnStream(GL_ELEMENT_ARRAY_BUFFER, m_uiIndexCapacity, m_uiIndexUsed, m_auwBatchIndices.data(), uiIndexBytes);

    // The vertex layout, field by field, at this batch's place in the buffer: the colour's
    // 0xAARRGGBB lies in memory as blue, green, red, alpha, which the GL reads as BGRA.
    const std::uintptr_t uiBase = m_uiVertexUsed;
    const GLsizei iStride = sizeof(Plat_SGpuVertex);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, iStride, reinterpret_cast<const void*>(uiBase + offsetof(Plat_SGpuVertex, m_fX)));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, iStride,
                          reinterpret_cast<const void*>(uiBase + offsetof(Plat_SGpuVertex, m_uiColor)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, iStride, reinterpret_cast<const void*>(uiBase + offsetof(Plat_SGpuVertex, m_fU)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_auwBatchIndices.size()), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(m_uiIndexUsed)));
    ++m_oStatistics.m_uiDrawsIssued;

    m_uiVertexUsed += uiVertexBytes;
    // Index offsets stay aligned to 4 bytes for drivers that want it.
    m_uiIndexUsed += (uiIndexBytes + 3u) & ~std::size_t{3};
    m_aoBatchVertices.clear();
    m_auwBatchIndices.clear();
}

Plat_HGpuTexture Plat_CGlGpuDevice::m_fn_hCreateTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels)
{
    const CUse oUse(*this);
    if (!Plat_fnCheckGpuTexture(_iWidth, _iHeight, _puiPixels, m_iMaxTextureSize))
        return 0;
    GLuint uiName = 0;
    glGenTextures(1, &uiName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiName);
    // The menus tile and stretch their pictures: wrapped coordinates, linear filtering (a
    // picture drawn 1:1 reads texel for pixel, sampled at the texels' centres).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // 0xAARRGGBB words, top row first: the first row becomes t = 0, which is v = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _iWidth, _iHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, _puiPixels);
    const Plat_HGpuTexture hTexture = m_hNextTexture++;
    m_oTextures[hTexture] = STexture{uiName, Plat_SGpuTextureDesc{Plat_EGpuTextureType::Flat, Plat_EGpuFormat::RGBA8, _iWidth, _iHeight, 1}};
    // The texture bound for drawing is bound again at the next draw.
    m_oApplied.m_hTexture = ~Plat_HGpuTexture{0};
    return hTexture;
}

bool Plat_CGlGpuDevice::m_fn_bReplaceTexture(Plat_HGpuTexture _hTexture, int _iWidth, int _iHeight,
                                             const std::uint32_t* _puiPixels)
{
    const CUse oUse(*this);
    auto itTexture = m_oTextures.find(_hTexture);
    if (!VZ_CHECK(itTexture != m_oTextures.end(), Basic_fnFormat("GPU : no texture %u to replace", _hTexture)) ||
        !Plat_fnCheckGpuTexture(_iWidth, _iHeight, _puiPixels, m_iMaxTextureSize))
        return false;
    // Draws gathered with the old pixels are drawn with them.
    m_fn_vFlush();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, itTexture->second.m_uiName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _iWidth, _iHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, _puiPixels);
    itTexture->second.m_oDesc = Plat_SGpuTextureDesc{Plat_EGpuTextureType::Flat, Plat_EGpuFormat::RGBA8, _iWidth, _iHeight, 1};
    m_oApplied.m_hTexture = ~Plat_HGpuTexture{0};
    return true;
}

void Plat_CGlGpuDevice::m_fn_vReleaseTexture(Plat_HGpuTexture _hTexture)
{
    const CUse oUse(*this);
    auto itTexture = m_oTextures.find(_hTexture);
    if (itTexture == m_oTextures.end())
        return;
    m_fn_vFlush();
    glDeleteTextures(1, &itTexture->second.m_uiName);
    m_oTextures.erase(itTexture);
    for (SUnit& roUnit : m_aoUnits)
        if (roUnit.m_hTexture == _hTexture)
            roUnit.m_hTexture = 0;
    if (m_oState.m_hTexture == _hTexture)
        m_oState.m_hTexture = 0;
    m_oApplied.m_hTexture = ~Plat_HGpuTexture{0};
}

void Plat_CGlGpuDevice::m_fn_vSetBlend(Plat_EGpuBlend _eBlend)
{
    const CUse oUse(*this);
    m_fn_vChange(m_oState.m_eBlend, _eBlend);
}

void Plat_CGlGpuDevice::m_fn_vSetDepth(bool _bTest, bool _bWrite, Plat_EGpuCompare _eCompare)
{
    const CUse oUse(*this);
    m_fn_vChange(m_oState.m_bDepthTest, _bTest);
    m_fn_vChange(m_oState.m_bDepthWrite, _bWrite);
    m_fn_vChange(m_oState.m_eCompare, _eCompare);
}

void Plat_CGlGpuDevice::m_fn_vSetCull(Plat_EGpuCull _eCull)
{
    const CUse oUse(*this);
    m_fn_vChange(m_oState.m_eCull, _eCull);
}

void Plat_CGlGpuDevice::m_fn_vSetTexture(Plat_HGpuTexture _hTexture)
{
    const CUse oUse(*this);
    const bool bKnown = _hTexture == 0 || m_oTextures.count(_hTexture) != 0;
    VZ_CHECK(bKnown, Basic_fnFormat("GPU : no texture %u to draw with", _hTexture));
    m_fn_vChange(m_oState.m_hTexture, bKnown ? _hTexture : 0);
}

void Plat_CGlGpuDevice::m_fn_vSetStage(Plat_EGpuStageOp _eColorOp, Plat_EGpuStageOp _eAlphaOp)
{
    const CUse oUse(*this);
    m_fn_vChange(m_oState.m_eColorOp, _eColorOp);
    m_fn_vChange(m_oState.m_eAlphaOp, _eAlphaOp);
}

void Plat_CGlGpuDevice::m_fn_vSetViewport(int _iX, int _iY, int _iWidth, int _iHeight)
{
    const CUse oUse(*this);
    const int aiViewport[4] = {_iX, _iY, _iWidth, _iHeight};
    if (std::memcmp(aiViewport, m_oState.m_aiViewport, sizeof(aiViewport)) == 0)
        return;
    m_fn_vFlush();
    std::memcpy(m_oState.m_aiViewport, aiViewport, sizeof(aiViewport));
}

void Plat_CGlGpuDevice::m_fn_vClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth)
{
    const CUse oUse(*this);
    m_fn_vOpenFrame();
    m_fn_vFlush();
    if (m_bIn3D)
        m_fn_vLeave3D();
    m_fn_vApplyState(false);
    m_fn_vGlClear(_bColor, _uiColor, _bDepth, _fDepth, false, 0);
    // The depth mask bounds clears too: a clear of depth wrote it whatever the state.
    if (_bDepth && !m_oApplied.m_bDepthWrite)
        glDepthMask(GL_FALSE);
}

bool Plat_CGlGpuDevice::m_fn_bDrawTriangles(const Plat_SGpuVertex* _poVertices, int _iVertexCount,
                                            const std::uint16_t* _puwIndices, int _iFirstIndex, int _iTriangleCount)
{
    const CUse oUse(*this);
    m_fn_vOpenFrame();
    if (!Plat_fnCheckGpuDraw(_poVertices, _iVertexCount, _puwIndices, _iFirstIndex, _iTriangleCount))
        return false;
    if (_iTriangleCount == 0)
        return true;
    ++m_oStatistics.m_uiDrawsAsked;
    m_oStatistics.m_uiTrianglesAsked += static_cast<std::uint64_t>(_iTriangleCount);

    // Only the vertices the indices reach are streamed, counted from the lowest of them.
    const std::uint16_t* puwFirst = _puwIndices + _iFirstIndex;
    const std::size_t uiIndexCount = static_cast<std::size_t>(_iTriangleCount) * 3u;
    const auto [itLowest, itHighest] = std::minmax_element(puwFirst, puwFirst + uiIndexCount);
    const std::size_t uiLowest = *itLowest;
    const std::size_t uiUsed = static_cast<std::size_t>(*itHighest) - uiLowest + 1u;
    if (m_aoBatchVertices.size() + uiUsed > s_uiMaxBatchVertices)
        m_fn_vFlush();
    const std::size_t uiBase = m_aoBatchVertices.size();
    m_aoBatchVertices.insert(m_aoBatchVertices.end(), _poVertices + uiLowest, _poVertices + uiLowest + uiUsed);
    for (std::size_t i = 0; i < uiIndexCount; ++i)
        m_auwBatchIndices.push_back(static_cast<std::uint16_t>(puwFirst[i] - uiLowest + uiBase));
    return true;
}

void Plat_CGlGpuDevice::m_fn_vSwap()
{
    const CUse oUse(*this);
    m_fn_vFlush();
    // While frames are held, the frame about to be shown is what the keeper shows again.
    const bool bOwnerFrame = m_bHolding.load() && std::this_thread::get_id() == m_oOwnerThread;
    if (bOwnerFrame)
    {
        m_vecHeldPixels.resize(static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight));
        m_iHeldWidth = m_iWidth;
        m_iHeldHeight = m_iHeight;
        m_bHeldChanged = m_fn_bReadBack(m_vecHeldPixels.data());
        if (!m_bHeldChanged)
            m_vecHeldPixels.clear();
    }
    SDL_GL_SwapWindow(m_poWindow);
    if (bOwnerFrame)
    {
        m_bFrameOpen = false;
        m_oKeeper.m_fn_vNoteShown(false);
    }
    // The next frame streams into fresh storage; the GL keeps the old one while it draws it.
    m_uiVertexUsed = m_uiVertexCapacity;
    m_uiIndexUsed = m_uiIndexCapacity;
    const int iWidth = m_iWidth;
    const int iHeight = m_iHeight;
    m_fn_vReadSize();
    if (iWidth != m_iWidth || iHeight != m_iHeight)
        m_oApplied.m_aiViewport[0] = -1; // the scissor follows the new height
}

bool Plat_CGlGpuDevice::m_fn_bReadBack(std::uint32_t* _puiPixels)
{
    const CUse oUse(*this);
    if (!VZ_CHECK(_puiPixels != nullptr, "GPU : read back into nothing"))
        return false;
    m_fn_vFlush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // The GL's rows start at the bottom, as the frame is read back.
    glReadPixels(0, 0, m_iWidth, m_iHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, _puiPixels);
    const GLenum eError = glGetError();
    auto itTarget = m_oTargets.find(m_hTarget);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, itTarget != m_oTargets.end() ? itTarget->second.m_uiFramebuffer : 0);
    return VZ_CHECK(eError == GL_NO_ERROR, Basic_fnFormat("GPU : the frame could not be read back (error 0x%X)", eError));
}

bool Plat_CGlGpuDevice::m_fn_bReadDepth(int _iX, int _iY, float* _pfDepth)
{
    const CUse oUse(*this);
    if (_pfDepth == nullptr || _iX < 0 || _iY < 0 || _iX >= m_iWidth || _iY >= m_iHeight)
        return false;
    m_fn_vFlush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The GL's rows start at the bottom.
    glReadPixels(_iX, m_iHeight - 1 - _iY, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, _pfDepth);
    const GLenum eError = glGetError();
    auto itTarget = m_oTargets.find(m_hTarget);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, itTarget != m_oTargets.end() ? itTarget->second.m_uiFramebuffer : 0);
    if (eError == GL_NO_ERROR)
        return true;
    if (!m_bDepthReadFailed)
        VZ_REPORT("eError == GL_NO_ERROR", Basic_fnFormat("GPU : the frame's depth could not be read (error 0x%X)", eError));
    m_bDepthReadFailed = true;
    return false;
}

void Plat_CGlGpuDevice::m_fn_vReadDepths(int _iCount, const int* _piX, const int* _piY, float* _pfDepths, bool* _pbRead)
{
    const CUse oUse(*this);
    // The rectangle around the pixels inside the frame, read in one go when it is small enough;
    // else each pixel, the drawing waited for by the first read only.
    constexpr long s_lMostPixelsAtOnce = 256L * 256L;
    int iLeft = m_iWidth;
    int iTop = m_iHeight;
    int iRight = -1;
    int iBottom = -1;
    for (int i = 0; i < _iCount; ++i)
    {
        _pbRead[i] = false;
        if (_piX[i] < 0 || _piY[i] < 0 || _piX[i] >= m_iWidth || _piY[i] >= m_iHeight)
            continue;
        iLeft = std::min(iLeft, _piX[i]);
        iRight = std::max(iRight, _piX[i]);
        iTop = std::min(iTop, _piY[i]);
        iBottom = std::max(iBottom, _piY[i]);
    }
    if (iRight < 0)
        return;
    m_fn_vFlush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const int iBoxWidth = iRight - iLeft + 1;
    const int iBoxHeight = iBottom - iTop + 1;
    GLenum eError = GL_NO_ERROR;
    if (static_cast<long>(iBoxWidth) * iBoxHeight <= s_lMostPixelsAtOnce)
    {
        // The GL's rows start at the bottom: the box's first row is the frame's row iBottom.
        m_vecDepthBox.resize(static_cast<std::size_t>(iBoxWidth) * static_cast<std::size_t>(iBoxHeight));
        glReadPixels(iLeft, m_iHeight - 1 - iBottom, iBoxWidth, iBoxHeight, GL_DEPTH_COMPONENT, GL_FLOAT, m_vecDepthBox.data());
        eError = glGetError();
        if (eError == GL_NO_ERROR)
            for (int i = 0; i < _iCount; ++i)
                if (_piX[i] >= iLeft && _piX[i] <= iRight && _piY[i] >= iTop && _piY[i] <= iBottom)
                {
                    _pfDepths[i] = m_vecDepthBox[static_cast<std::size_t>(iBottom - _piY[i]) * static_cast<std::size_t>(iBoxWidth) +
                                                 static_cast<std::size_t>(_piX[i] - iLeft)];
                    _pbRead[i] = true;
                }
    }
    else
        for (int i = 0; i < _iCount && eError == GL_NO_ERROR; ++i)
            if (_piX[i] >= 0 && _piY[i] >= 0 && _piX[i] < m_iWidth && _piY[i] < m_iHeight)
            {
                glReadPixels(_piX[i], m_iHeight - 1 - _piY[i], 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &_pfDepths[i]);
                eError = glGetError();
                _pbRead[i] = eError == GL_NO_ERROR;
            }
    auto itTarget = m_oTargets.find(m_hTarget);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, itTarget != m_oTargets.end() ? itTarget->second.m_uiFramebuffer : 0);
    if (eError != GL_NO_ERROR)
    {
        for (int i = 0; i < _iCount; ++i)
            _pbRead[i] = false;
        if (!m_bDepthReadFailed)
            VZ_REPORT("eError == GL_NO_ERROR", Basic_fnFormat("GPU : the frame's depth could not be read (error 0x%X)", eError));
        m_bDepthReadFailed = true;
    }
}

Plat_HGpuFence Plat_CGlGpuDevice::m_fn_hIssueFence()
{
    const CUse oUse(*this);
    m_fn_vFlush();
    GLsync hSync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!VZ_CHECK(hSync != nullptr, "GPU : a fence could not be issued"))
        return 0;
    // Sent to the card now, so that polling it later sees it complete.
    glFlush();
    const Plat_HGpuFence hFence = m_hNextFence++;
    m_oFences[hFence] = hSync;
    return hFence;
}

bool Plat_CGlGpuDevice::m_fn_bIsFenceDone(Plat_HGpuFence _hFence)
{
    const CUse oUse(*this);
    auto itFence = m_oFences.find(_hFence);
    if (itFence == m_oFences.end())
        return true;
    const GLenum eStatus = glClientWaitSync(static_cast<GLsync>(itFence->second), 0, 0);
    return eStatus == GL_ALREADY_SIGNALED || eStatus == GL_CONDITION_SATISFIED || eStatus == GL_WAIT_FAILED;
}

void Plat_CGlGpuDevice::m_fn_vReleaseFence(Plat_HGpuFence _hFence)
{
    const CUse oUse(*this);
    auto itFence = m_oFences.find(_hFence);
    if (itFence == m_oFences.end())
        return;
    glDeleteSync(static_cast<GLsync>(itFence->second));
    m_oFences.erase(itFence);
}

// ---- Held frames ----

Plat_CGlGpuDevice::CUse::CUse(const Plat_CGlGpuDevice& _roDevice)
{
    if (!_roDevice.m_bHolding.load(std::memory_order_acquire))
        return;
    m_poDevice = const_cast<Plat_CGlGpuDevice*>(&_roDevice);
    m_poDevice->m_oContextMutex.lock();
    ++m_poDevice->m_iUseDepth;
    m_poDevice->m_fn_vTakeContext();
}

Plat_CGlGpuDevice::CUse::~CUse()
{
    if (m_poDevice == nullptr)
        return;
    Plat_CGlGpuDevice& roDevice = *m_poDevice;
    if (--roDevice.m_iUseDepth == 0 && !roDevice.m_bFrameOpen && std::this_thread::get_id() == roDevice.m_oOwnerThread)
        roDevice.m_fn_vLetContextGo();
    roDevice.m_oContextMutex.unlock();
}

void Plat_CGlGpuDevice::m_fn_vTakeContext()
{
    const std::thread::id oThis = std::this_thread::get_id();
    if (m_oContextThread == oThis)
        return;
    if (SDL_GL_MakeCurrent(m_poWindow, m_hContext) != 0)
        VZ_REPORT("SDL_GL_MakeCurrent", Basic_fnFormat("GPU : the context could not be taken (%s)", SDL_GetError()));
    m_oContextThread = oThis;
}

void Plat_CGlGpuDevice::m_fn_vLetContextGo()
{
    if (m_oContextThread != std::this_thread::get_id())
        return;
    SDL_GL_MakeCurrent(m_poWindow, nullptr);
    m_oContextThread = std::thread::id();
}

void Plat_CGlGpuDevice::m_fn_vOpenFrame()
{
    if (m_bHolding.load(std::memory_order_relaxed) && std::this_thread::get_id() == m_oOwnerThread)
        m_bFrameOpen = true;
}

void Plat_CGlGpuDevice::m_fn_vHoldFrames(double _fPeriod)
{
    if (m_bHolding.load())
        return;
    {
        std::lock_guard<std::recursive_mutex> oLock(m_oContextMutex);
        m_oOwnerThread = std::this_thread::get_id();
        m_oContextThread = m_oOwnerThread;
        m_iUseDepth = 0;
        m_bFrameOpen = false;
        m_fHoldStart = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        m_bHolding.store(true, std::memory_order_release);
        // Whatever the owner gathered goes with its context.
        m_fn_vFlush();
        m_fn_vLetContextGo();
    }
    // The window system's library keeps data for each thread that used a context.
    m_oKeeper.m_fn_vStart(_fPeriod, [this] { return m_fn_bShowHeldFrame(); }, [] { SDL_TLSCleanup(); });
}

Plat_SGpuHeldFrames Plat_CGlGpuDevice::m_fn_oReleaseFrames()
{
    if (!m_bHolding.load())
        return {};
    const Plat_SGpuHeldFrames oTally = m_oKeeper.m_fn_oStop();
    {
        std::lock_guard<std::recursive_mutex> oLock(m_oContextMutex);
        m_fn_vTakeContext();
        m_bHolding.store(false, std::memory_order_release);
        m_oContextThread = std::thread::id();
        m_bFrameOpen = false;
    }
    if (m_hHeldTexture != 0)
        m_fn_vReleaseTexture(m_hHeldTexture);
    m_hHeldTexture = 0;
    m_vecHeldPixels.clear();
    m_vecHeldPixels.shrink_to_fit();
    return oTally;
}

bool Plat_CGlGpuDevice::m_fn_bShowHeldFrame()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oContextMutex);
    // The owner is drawing a frame of its own, or inside a call.
    if (m_oContextThread != std::thread::id())
        return false;
    ++m_iUseDepth;
    m_fn_vTakeContext();
    const SState oOwnerState = m_oState;
    const Plat_HGpuTarget hOwnerTarget = m_hTarget;
    if (hOwnerTarget != 0)
        m_fn_vSetTarget(0);
    // The owner's last frame as a texture, rows from the top.
    if (m_bHeldChanged && !m_vecHeldPixels.empty())
    {
        std::vector<std::uint32_t> vecRows(m_vecHeldPixels.size());
        const std::size_t uiRow = static_cast<std::size_t>(m_iHeldWidth);
        for (int y = 0; y < m_iHeldHeight; ++y)
            std::transform(m_vecHeldPixels.begin() + static_cast<std::ptrdiff_t>(uiRow * static_cast<std::size_t>(y)),
                           m_vecHeldPixels.begin() + static_cast<std::ptrdiff_t>(uiRow * static_cast<std::size_t>(y + 1)),
                           vecRows.begin() + static_cast<std::ptrdiff_t>(uiRow * static_cast<std::size_t>(m_iHeldHeight - 1 - y)),
                           [](std::uint32_t _uiPixel) { return _uiPixel | 0xFF000000u; });
        if (m_hHeldTexture != 0)
            m_fn_vReleaseTexture(m_hHeldTexture);
        m_hHeldTexture = m_iHeldWidth <= m_iMaxTextureSize && m_iHeldHeight <= m_iMaxTextureSize
                             ? m_fn_hCreateTexture(m_iHeldWidth, m_iHeldHeight, vecRows.data())
                             : 0;
        m_bHeldChanged = false;
    }
    // The owner's last frame, a marker crossing the frame's foot in 1.6 s on the machine's clock.
    const double fNow = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    m_fn_vDrawHeldFrame(m_hHeldTexture, static_cast<float>(std::fmod(fNow - m_fHoldStart, 1.6) / 1.6));
    m_fn_vFlush();
    SDL_GL_SwapWindow(m_poWindow);
    m_uiVertexUsed = m_uiVertexCapacity;
    m_uiIndexUsed = m_uiIndexCapacity;
    // The owner finds its state as it left it.
    m_oState = oOwnerState;
    if (hOwnerTarget != 0)
        m_fn_vSetTarget(hOwnerTarget);
    --m_iUseDepth;
    m_fn_vLetContextGo();
    return true;
}

void Plat_CGlGpuDevice::m_fn_vDrawHeldFrame(Plat_HGpuTexture _hPicture, float _fPhase)
{
    const int iWidth = m_iWidth;
    const int iHeight = m_iHeight;
    m_fn_vSetViewport(0, 0, iWidth, iHeight);
    m_fn_vClear(true, 0xFF000000u, true, 1.0f);
    m_fn_vSetDepth(false, false, Plat_EGpuCompare::Always);
    m_fn_vSetCull(Plat_EGpuCull::None);
    static constexpr std::uint16_t s_auwQuad[6] = {0, 1, 2, 0, 2, 3};
    const auto fnQuad = [this](float _fLeft, float _fTop, float _fRight, float _fBottom, std::uint32_t _uiColor) {
        const Plat_SGpuVertex aoQuad[4] = {{_fLeft, _fTop, 0.0f, 1.0f, _uiColor, 0.0f, 0.0f},
                                           {_fRight, _fTop, 0.0f, 1.0f, _uiColor, 1.0f, 0.0f},
                                           {_fRight, _fBottom, 0.0f, 1.0f, _uiColor, 1.0f, 1.0f},
                                           {_fLeft, _fBottom, 0.0f, 1.0f, _uiColor, 0.0f, 1.0f}};
        m_fn_bDrawTriangles(aoQuad, 4, s_auwQuad, 0, 2);
    };
    if (_hPicture != 0)
    {
        const Plat_SGpuTextureDesc oPicture = m_fn_oGetTextureDesc(_hPicture);
        m_fn_vSetBlend(Plat_EGpuBlend::Alpha);
        m_fn_vSetTexture(_hPicture);
        m_fn_vSetStage(Plat_EGpuStageOp::Modulate, Plat_EGpuStageOp::Modulate);
        fnQuad(-0.5f, -0.5f, static_cast<float>(oPicture.m_iWidth) - 0.5f, static_cast<float>(oPicture.m_iHeight) - 0.5f, 0xFFFFFFFFu);
    }
    const float fMarkerWidth = std::max(16.0f, static_cast<float>(iWidth) / 6.0f);
    const float fMarkerHeight = std::max(3.0f, static_cast<float>(iHeight) / 120.0f);
    const float fLeft = _fPhase * (static_cast<float>(iWidth) + fMarkerWidth) - fMarkerWidth;
    const float fBottom = static_cast<float>(iHeight) - fMarkerHeight;
    m_fn_vSetBlend(Plat_EGpuBlend::Alpha);
    m_fn_vSetTexture(0);
    m_fn_vSetStage(Plat_EGpuStageOp::SelectDiffuse, Plat_EGpuStageOp::SelectDiffuse);
    fnQuad(fLeft - 0.5f, fBottom - fMarkerHeight - 0.5f, fLeft + fMarkerWidth - 0.5f, fBottom - 0.5f, 0xC0FFFFFFu);
}
