// The GPU device's 3D path over OpenGL 3.3 core: buffers, programs, textures of every format,
// targets, blits and the full render state.
#include "devices/gl/real/GlGpuDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "devices/gl/real/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The number of texture units a 3D draw may use. The loops over m_auiSamplers, m_aoUnits and
// m_ahTextures run to this count, and the header declares those arrays with 16 entries, so the two
// have to change together. OpenGL 3.3 promises a fragment shader at least 16 units.
constexpr int s_iUnits = 16;

// What the device puts before a program's shaders: the version, and in the vertex shader the
// map from depth 0..1 to the GL's clip space, with the flip of what is drawn into a target.
constexpr const char* s_szVertexPreamble = "#version 330 core\n"
                                           "uniform float vzTargetFlip;\n"
                                           "vec4 vzClip(vec4 _p) { return vec4(_p.x, _p.y * vzTargetFlip, _p.z * 2.0 - _p.w, _p.w); }\n"
                                           "#line 1\n";
// The version has to come before anything else in a shader, so a caller's source must not bring
// its own. The line directive makes the compiler's messages count lines from the start of the
// caller's text instead of from the preamble.
constexpr const char* s_szFragmentPreamble = "#version 330 core\n#line 1\n";
// Handed to the program build along with their count. m_fn_bDraw takes an element's m_eAttribute
// number as the GL input index, so the order of these names and the numbering of that enumeration
// belong together.
constexpr const char* s_apszInputs[PLAT_GPU_ATTRIBUTES] = {"aPosition", "aNormal",    "aBinormal",  "aTangent",  "aColor",
                                                           "aTexCoord0", "aTexCoord1", "aTexCoord2", "aTexCoord3"};

// What the GL needs to know of a format: how it stores the texels and how the caller's memory is
// laid out. For the compressed formats the last two are 0, since the compressed upload calls take
// the internal format alone.
struct SGlFormat
{
    GLenum m_eInternal;
    GLenum m_eFormat;
    GLenum m_eType;
};

// A four-byte texel is read as one 32-bit number 0xAARRGGBB: with GL_BGRA and the reversed
// packing, 0x80FF4020 gives blue 0x20, green 0x40, red 0xFF and alpha 0x80. A value outside the
// enumeration falls through the switch and is treated as RGBA8.
SGlFormat fnGlFormat(Plat_EGpuFormat _eFormat)
{
    switch (_eFormat)
    {
    case Plat_EGpuFormat::RGBA8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case Plat_EGpuFormat::RGB8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    // The core profile has no luminance or alpha formats, so both are kept as a single red
    // channel. m_fn_hCreateTextureOf sets the swizzle that tells them apart when a shader samples
    // them.
    case Plat_EGpuFormat::Luminance8:
    case Plat_EGpuFormat::Alpha8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    // The RGBA variant keeps the one-bit transparency a DXT1 block can hold; the RGB variant would
    // turn those texels into opaque black.
    case Plat_EGpuFormat::DXT1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0};
    case Plat_EGpuFormat::DXT3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0};
    case Plat_EGpuFormat::DXT5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0};
    case Plat_EGpuFormat::Depth24: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case Plat_EGpuFormat::Depth24Stencil8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    }
    return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
}

GLenum fnTarget(const Plat_SGpuTextureDesc& _roDesc)
{
    return _roDesc.m_eType == Plat_EGpuTextureType::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Binding takes a cube as a whole (fnTarget), while the calls that write or read an image want one
// of its faces. The GL numbers the faces in a row as +X, -X, +Y, -Y, +Z, -Z, so face 3 is -Y. For
// a flat texture the face is ignored.
GLenum fnFaceTarget(const Plat_SGpuTextureDesc& _roDesc, int _iFace)
{
    return _roDesc.m_eType == Plat_EGpuTextureType::Cube ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + _iFace) : GL_TEXTURE_2D;
}

// Shared by the depth test, the stencil test and the comparing samplers. A value outside the
// enumeration becomes less-or-equal.
GLenum fnCompare(Plat_EGpuCompare _eCompare)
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
    return GL_LEQUAL;
}

GLenum fnBlendFactor(Plat_EGpuBlendFactor _eFactor)
{
    switch (_eFactor)
    {
    case Plat_EGpuBlendFactor::Zero: return GL_ZERO;
    case Plat_EGpuBlendFactor::One: return GL_ONE;
    case Plat_EGpuBlendFactor::SrcColor: return GL_SRC_COLOR;
    case Plat_EGpuBlendFactor::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Plat_EGpuBlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case Plat_EGpuBlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Plat_EGpuBlendFactor::DestAlpha: return GL_DST_ALPHA;
    case Plat_EGpuBlendFactor::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Plat_EGpuBlendFactor::DestColor: return GL_DST_COLOR;
    case Plat_EGpuBlendFactor::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

// The clamping and wrapping kinds differ at the ends of the range: in an 8-bit stencil,
// incrementing 255 leaves 255 with GL_INCR but gives 0 with GL_INCR_WRAP, and decrementing 0
// leaves 0 or gives 255.
GLenum fnStencilOp(Plat_EGpuStencilOp _eOp)
{
    switch (_eOp)
    {
    case Plat_EGpuStencilOp::Keep: return GL_KEEP;
    case Plat_EGpuStencilOp::Zero: return GL_ZERO;
    case Plat_EGpuStencilOp::Replace: return GL_REPLACE;
    case Plat_EGpuStencilOp::IncrementClamp: return GL_INCR;
    case Plat_EGpuStencilOp::DecrementClamp: return GL_DECR;
    case Plat_EGpuStencilOp::Invert: return GL_INVERT;
    case Plat_EGpuStencilOp::IncrementWrap: return GL_INCR_WRAP;
    case Plat_EGpuStencilOp::DecrementWrap: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

// Clamp maps to the edge variant, so a coordinate beyond the texture repeats its outermost texel
// and no border colour is mixed in.
GLint fnAddress(Plat_EGpuAddress _eAddress)
{
    switch (_eAddress)
    {
    case Plat_EGpuAddress::Wrap: return GL_REPEAT;
    case Plat_EGpuAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case Plat_EGpuAddress::Mirror: return GL_MIRRORED_REPEAT;
    }
    return GL_REPEAT;
}

GLenum fnPrimitive(Plat_EGpuPrimitive _ePrimitive)
{
    switch (_ePrimitive)
    {
    case Plat_EGpuPrimitive::TriangleList: return GL_TRIANGLES;
    case Plat_EGpuPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Plat_EGpuPrimitive::LineList: return GL_LINES;
    }
    return GL_TRIANGLES;
}

// Called by the driver, hence the GL's own calling convention. m_fn_vInit3D asks for synchronous
// output, so this runs on the calling thread inside the call that failed, and a stack seen from
// the report leads to that call. Other kinds of message are dropped here as well as by the filter.
void GLAPIENTRY fnDebugMessage(GLenum, GLenum _eType, GLuint _uiId, GLenum, GLsizei, const GLchar* _szMessage, const void*)
{
    if (_eType == GL_DEBUG_TYPE_ERROR)
        VZ_REPORT("GL error", Basic_fnFormat("GPU : the GL refused a call (%u): %s", _uiId, _szMessage != nullptr ? _szMessage : ""));
}

} // namespace

// Runs once the context is current and m_iMaxTextureSize is known, as that value is copied into
// the limits. The sampler names must exist before the units are set, because m_fn_vSetTextureUnit
// writes the parameters straight into them.
void Plat_CGlGpuDevice::m_fn_vInit3D()
{
    GLint iValue = 0;
    m_oLimits.m_iMaxTextureSize = m_iMaxTextureSize;
    m_oLimits.m_bNonPowerOfTwo = true;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &iValue);
    m_oLimits.m_iMaxTargets = iValue;
    glGetIntegerv(GL_MAX_SAMPLES, &iValue);
    m_oLimits.m_iMaxSamples = iValue;
    // S3TC is an extension and not part of core 3.3, so it has to be asked for.
    // m_fn_hCreateTextureOf refuses compressed formats where it is absent, even when they would be
    // kept decoded, since it is the driver that decodes them.
    m_oLimits.m_bCompressedS3TC = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    const char* szVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    m_oLimits.m_strVersion = szVersion != nullptr ? szVersion : "";
    const char* szRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // Just the starting value: m_fn_vSetDecodeCompressed can change it later. Textures already
    // made are not affected, because each one records the choice it was made with.
    m_bDecodeCompressed = Plat_fnIsSoftwareRenderer(szRenderer != nullptr ? szRenderer : "");

    glGenVertexArrays(1, &m_uiVertexArray3D);
    glGenFramebuffers(1, &m_uiBlitFramebuffer);
    glGenSamplers(s_iUnits, m_auiSamplers);
    // Gives every sampler object the settings of a default Plat_SGpuSampler and leaves the units
    // without a texture, so a first draw does not depend on the GL's own sampler defaults.
    for (int i = 0; i < s_iUnits; ++i)
        m_fn_vSetTextureUnit(i, 0, Plat_SGpuSampler{});

    // The version is ten times the major number plus the minor one: 4.3, where debug output became
    // core, is 43. A 3.3 context answers 33 and needs the extension. Elsewhere m_bDebugOutput
    // stays false and the debug groups are merely counted.
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug"))
    {
        m_bDebugOutput = true;
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(&fnDebugMessage, nullptr);
        // The order matters, since a later control overrides an earlier one: first every message
        // is silenced, then errors are let through. Swapped, the errors would be silenced too.
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
        glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    }
}

// Sets just what separates the two paths; blending, depth, stencil and the rest are handed over
// anew for each 3D draw by m_fn_vApplyRenderState. Callers issue the gathered 2D draws first,
// since those need the 2D vertex array and program still bound.
void Plat_CGlGpuDevice::m_fn_vEnter3D()
{
    if (m_bIn3D)
        return;
    m_bIn3D = true;
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(m_uiVertexArray3D);
}

// Puts back what 3D draws may have left set and the 2D path counts on. A new piece of state added
// to m_fn_vApplyRenderState needs its counterpart here, unless m_fn_vApplyState already hands it
// over.
void Plat_CGlGpuDevice::m_fn_vLeave3D()
{
    m_bIn3D = false;
    // The index buffer binding is part of the vertex array and returns with it. The
    // GL_ARRAY_BUFFER binding is not, so the 2D vertex buffer is bound again separately below.
    glBindVertexArray(m_uiVertexArray);
    glUseProgram(m_uiProgram);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    // A bound sampler object overrides the filtering and addressing stored in the texture itself.
    // Taking it off unit 0 lets the 2D path's textures use their own settings again.
    glBindSampler(0, 0);
    glViewport(0, 0, m_iWidth, m_iHeight);
    // The whole state goes over, not the differences: m_oApplied describes the last 2D issue, and
    // 3D draws have since changed blending, depth and culling without noting it there.
    m_fn_vApplyState(true);
}

// Answers null for a handle that is not in the map. The pointer stays good while other textures
// are added, since map entries do not move, but ends with the release of this one. The texture is
// left bound on unit 0 for the caller's next GL calls.
const Plat_CGlGpuDevice::STexture* Plat_CGlGpuDevice::m_fn_poBindForWork(Plat_HGpuTexture _hTexture)
{
    auto itTexture = m_oTextures.find(_hTexture);
    if (itTexture == m_oTextures.end())
        return nullptr;
    // Draws still gathered must be issued before the binding on unit 0 changes and before the
    // caller writes to the texture, or they would be drawn with texels that came after them.
    m_fn_vFlush();
    // Unit 0: the 2D path binds its texture again at its next draw, the 3D path at every draw.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(fnTarget(itTexture->second.m_oDesc), itTexture->second.m_uiName);
    // A handle no texture has, since handles count up from 1. It marks the 2D path's record of
    // unit 0 as stale, so its next issue binds the texture again. Zero would not serve, as it is a
    // state that can be asked for: no texture.
    m_oApplied.m_hTexture = ~Plat_HGpuTexture{0};
    return &itTexture->second;
}

// Data may be null: the GL's storage is then undefined until updated, while the copy kept of an
// index buffer starts as zeros. Answers 0 when refused, which is no valid handle because they
// count from 1.
Plat_HGpuBuffer Plat_CGlGpuDevice::m_fn_hCreateBuffer(Plat_EGpuBufferKind _eKind, Plat_EGpuUsage _eUsage, std::size_t _uiBytes,
                                                      const void* _pvData)
{
    // Held for the whole method: while frames are held, this is what makes the context current on
    // the calling thread. It has to be constructed before the first GL call or look into the
    // device's maps.
    const CUse oUse(*this);
    if (!VZ_CHECK(_uiBytes > 0, "GPU : a buffer of 0 bytes refused"))
        return 0;
    GLuint uiName = 0;
    glGenBuffers(1, &uiName);
    // Binding to GL_ELEMENT_ARRAY_BUFFER instead would change the index buffer of whichever vertex
    // array is bound, perhaps the 2D one. The copy binding point belongs to no vertex array and
    // accepts a buffer of either kind.
    glBindBuffer(GL_COPY_WRITE_BUFFER, uiName);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(_uiBytes), _pvData,
                 _eUsage == Plat_EGpuUsage::Static ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    SBuffer oBuffer{uiName, _eKind, _eUsage, _uiBytes, {}};
    if (_eKind == Plat_EGpuBufferKind::Index)
    {
        // A copy in ordinary memory lets m_fn_bDraw check the indices without reading them back
        // from the card. They are 16 bits wide and an odd last byte is left out: 7 bytes give 3
        // indices, and 6 bytes are copied.
        oBuffer.m_auwIndices.assign(_uiBytes / 2, 0);
        if (_pvData != nullptr)
            std::memcpy(oBuffer.m_auwIndices.data(), _pvData, oBuffer.m_auwIndices.size() * 2);
    }
    const Plat_HGpuBuffer hBuffer = m_hNextBuffer++;
    m_oBuffers.emplace(hBuffer, std::move(oBuffer));
    return hBuffer;
}

// Answers false without touching the buffer when the handle is unknown, the data null or the range
// too long. The range is tested by subtraction so that a huge size cannot wrap round: in a buffer
// of 100 bytes, offset 90 leaves 10, and an update of 20 is refused. The offset is tested first,
// which keeps the subtraction from going below zero.
bool Plat_CGlGpuDevice::m_fn_bUpdateBuffer(Plat_HGpuBuffer _hBuffer, std::size_t _uiOffset, std::size_t _uiBytes,
                                           const void* _pvData, bool _bDiscard)
{
    const CUse oUse(*this);
    auto itBuffer = m_oBuffers.find(_hBuffer);
    if (!VZ_CHECK(itBuffer != m_oBuffers.end() && _pvData != nullptr && _uiOffset <= itBuffer->second.m_uiBytes &&
                      _uiBytes <= itBuffer->second.m_uiBytes - _uiOffset,
                  Basic_fnFormat("GPU : update of buffer %u at %zu for %zu bytes refused", _hBuffer, _uiOffset, _uiBytes)))
        return false;
    SBuffer& roBuffer = itBuffer->second;
    glBindBuffer(GL_COPY_WRITE_BUFFER, roBuffer.m_uiName);
    // Discarding orphans the storage: the card keeps the old one for the draws that read it.
    if (_bDiscard)
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(roBuffer.m_uiBytes), nullptr,
                     roBuffer.m_eUsage == Plat_EGpuUsage::Static ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
    if (_uiBytes > 0)
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(_uiOffset), static_cast<GLsizeiptr>(_uiBytes), _pvData);
    if (roBuffer.m_eKind == Plat_EGpuBufferKind::Index)
    {
        // After a discard the GL's content outside the new range is undefined. The copy is zeroed
        // to match, so the checks of later draws do not go by indices that are no longer there.
        if (_bDiscard)
            std::fill(roBuffer.m_auwIndices.begin(), roBuffer.m_auwIndices.end(), std::uint16_t{0});
        // The offset counts bytes, not indices. The copy can be one byte shorter than the buffer,
        // so the length is cut to what it holds: for a buffer of 7 bytes the copy has 6, and an
        // update of 3 bytes at offset 4 copies 2 of them.
        std::memcpy(reinterpret_cast<std::uint8_t*>(roBuffer.m_auwIndices.data()) + _uiOffset, _pvData,
                    std::min(_uiBytes, roBuffer.m_auwIndices.size() * 2 - std::min(_uiOffset, roBuffer.m_auwIndices.size() * 2)));
    }
    return true;
}

// An unknown handle, 0 included, is ignored. The number is not handed out again by the counter, so
// a later draw that still names it fails its lookup and is refused. No flush is needed: gathered
// 2D draws stream through the device's own buffers.
void Plat_CGlGpuDevice::m_fn_vReleaseBuffer(Plat_HGpuBuffer _hBuffer)
{
    const CUse oUse(*this);
    auto itBuffer = m_oBuffers.find(_hBuffer);
    if (itBuffer == m_oBuffers.end())
        return;
    glDeleteBuffers(1, &itBuffer->second.m_uiName);
    m_oBuffers.erase(itBuffer);
}

// Puts the preambles before the caller's shaders, builds them and registers the result; 0 means a
// shader was null or the build failed. The flip starts at 1 both in the GL and in m_fFlip, and the
// two must stay equal because m_fn_bDraw compares against the latter.
Plat_HGpuProgram Plat_CGlGpuDevice::m_fn_hCreateProgram(const char* _szVertex, const char* _szFragment)
{
    const CUse oUse(*this);
    if (!VZ_CHECK(_szVertex != nullptr && _szFragment != nullptr, "GPU : a program without its shaders"))
        return 0;
    const std::string strVertex = std::string(s_szVertexPreamble) + _szVertex;
    const std::string strFragment = std::string(s_szFragmentPreamble) + _szFragment;
    const unsigned uiName = Plat_fnGlBuildProgram(strVertex.c_str(), strFragment.c_str(), s_apszInputs, PLAT_GPU_ATTRIBUTES);
    if (uiName == 0)
        return 0;
    // Gathered 2D draws need the 2D program current, so they go out before glUseProgram changes
    // it.
    m_fn_vFlush();
    // The location is -1 when the vertex shader does not use vzClip, as unused uniforms are
    // dropped. The GL silently ignores a value set at -1, so such a program needs no special case
    // here or in m_fn_bDraw.
    SProgram oProgram{uiName, glGetUniformLocation(uiName, "vzTargetFlip"), 1.0f, {}, {}};
    glUseProgram(uiName);
    glUniform1f(oProgram.m_iLocFlip, 1.0f);
    // The 2D path expects its program to stay current between issues. In the 3D path nothing needs
    // restoring, since each draw makes its own program current.
    if (!m_bIn3D)
        glUseProgram(m_uiProgram);
    const Plat_HGpuProgram hProgram = m_hNextProgram++;
    m_oPrograms.emplace(hProgram, std::move(oProgram));
    return hProgram;
}

void Plat_CGlGpuDevice::m_fn_vReleaseProgram(Plat_HGpuProgram _hProgram)
{
    const CUse oUse(*this);
    auto itProgram = m_oPrograms.find(_hProgram);
    if (itProgram == m_oPrograms.end())
        return;
    glDeleteProgram(itProgram->second.m_uiName);
    m_oPrograms.erase(itProgram);
}

// Asks the GL once per name and remembers the answer, -1 included, so a uniform the linker dropped
// does not cost a query at each setting. The map compares with the plain characters, so a name
// already known is found without building a string.
int Plat_CGlGpuDevice::m_fn_iUniformLocation(SProgram& _roProgram, const char* _szName)
{
    auto itLocation = _roProgram.m_oLocations.find(_szName);
    if (itLocation != _roProgram.m_oLocations.end())
        return itLocation->second;
    const int iLocation = glGetUniformLocation(_roProgram.m_uiName, _szName);
    _roProgram.m_oLocations.emplace(_szName, iLocation);
    return iLocation;
}

// Answering false also records the values as held, so the caller must then hand them to the GL, or
// the next identical setting would be skipped wrongly. The location must not be negative; both
// callers return before this when it is.
bool Plat_CGlGpuDevice::m_fn_bSameValues(SProgram& _roProgram, int _iLocation, const float* _pfValues, std::size_t _uiFloats)
{
    // Locations are small (the program's own numbering); an unusual one is always handed on.
    if (!m_bSkipSameUniforms || _iLocation >= 4096)
        return false;
    const std::size_t uiLocation = static_cast<std::size_t>(_iLocation);
    // The table grows to the highest location seen. A location not yet set has an empty list,
    // whose length cannot match a value of one float or more, so its first value goes through,
    // zeros included.
    if (_roProgram.m_vecValues.size() <= uiLocation)
        _roProgram.m_vecValues.resize(uiLocation + 1);
    std::vector<float>& rvecLast = _roProgram.m_vecValues[uiLocation];
    // Compared bit for bit: a NaN given again is the same value, a zero of the other sign is not.
    if (rvecLast.size() == _uiFloats && std::memcmp(rvecLast.data(), _pfValues, _uiFloats * sizeof(float)) == 0)
        return true;
    rvecLast.assign(_pfValues, _pfValues + _uiFloats);
    return false;
}

// Answers false for refused arguments and also, without a report, for a name the program has no
// active uniform for; true when the value was set or was already held. The length compared is the
// kind's floats times the count: three Vec4 make 12, one Mat4 makes 16.
bool Plat_CGlGpuDevice::m_fn_bSetUniform(Plat_HGpuProgram _hProgram, const char* _szName, Plat_EGpuUniform _eKind,
                                         const float* _pfValues, int _iCount)
{
    const CUse oUse(*this);
    auto itProgram = m_oPrograms.find(_hProgram);
    if (!VZ_CHECK(itProgram != m_oPrograms.end() && _szName != nullptr && _pfValues != nullptr && _iCount > 0,
                  Basic_fnFormat("GPU : uniform of program %u refused", _hProgram)))
        return false;
    const int iLocation = m_fn_iUniformLocation(itProgram->second, _szName);
    if (iLocation < 0)
        return false;
    // A kind's number is the count of its floats.
    const std::size_t uiFloats = static_cast<std::size_t>(_eKind) * static_cast<std::size_t>(_iCount);
    if (m_fn_bSameValues(itProgram->second, iLocation, _pfValues, uiFloats))
        return true;
    // Reached when the value really changes, so a repeated one does not split the gathered 2D
    // draws into more issues.
    m_fn_vFlush();
    glUseProgram(itProgram->second.m_uiName);
    switch (_eKind)
    {
    case Plat_EGpuUniform::Float: glUniform1fv(iLocation, _iCount, _pfValues); break;
    case Plat_EGpuUniform::Vec2: glUniform2fv(iLocation, _iCount, _pfValues); break;
    case Plat_EGpuUniform::Vec3: glUniform3fv(iLocation, _iCount, _pfValues); break;
    case Plat_EGpuUniform::Vec4: glUniform4fv(iLocation, _iCount, _pfValues); break;
    // The game's rows are the GL's columns: `m * v` in GLSL is v x M.
    case Plat_EGpuUniform::Mat4: glUniformMatrix4fv(iLocation, _iCount, GL_FALSE, _pfValues); break;
    }
    if (!m_bIn3D)
        glUseProgram(m_uiProgram);
    return true;
}

// Tells a sampler of the program which unit to read. m_fn_vSetTextureUnit says which texture and
// filtering that unit has, so the two can be called in either order before a draw.
bool Plat_CGlGpuDevice::m_fn_bSetSampler(Plat_HGpuProgram _hProgram, const char* _szName, int _iUnit)
{
    const CUse oUse(*this);
    auto itProgram = m_oPrograms.find(_hProgram);
    if (!VZ_CHECK(itProgram != m_oPrograms.end() && _szName != nullptr && _iUnit >= 0 && _iUnit < s_iUnits,
                  Basic_fnFormat("GPU : sampler of program %u refused", _hProgram)))
        return false;
    const int iLocation = m_fn_iUniformLocation(itProgram->second, _szName);
    if (iLocation < 0)
        return false;
    // The unit goes into the same table of last values as the other uniforms, which holds floats;
    // 0 to 15 are exact in a float. The GL itself must get an integer, as it refuses float calls
    // for samplers.
    const float fUnit = static_cast<float>(_iUnit);
    if (m_fn_bSameValues(itProgram->second, iLocation, &fUnit, 1))
        return true;
    m_fn_vFlush();
    glUseProgram(itProgram->second.m_uiName);
    glUniform1i(iLocation, _iUnit);
    if (!m_bIn3D)
        glUseProgram(m_uiProgram);
    return true;
}

// Allocates storage for every level of every face, so that uploads can come later, one level at a
// time and in any order. Until then uncompressed levels hold undefined texels. Answers 0 for a
// description that fails the checks or a compressed format without driver support.
Plat_HGpuTexture Plat_CGlGpuDevice::m_fn_hCreateTextureOf(const Plat_SGpuTextureDesc& _roDesc)
{
    const CUse oUse(*this);
    if (!Plat_fnCheckGpuTextureDesc(_roDesc, m_iMaxTextureSize) ||
        !VZ_CHECK(!Plat_fnIsGpuCompressedFormat(_roDesc.m_eFormat) || m_oLimits.m_bCompressedS3TC,
                  "GPU : the driver has no compressed textures"))
        return 0;
    m_fn_vFlush();
    GLuint uiName = 0;
    glGenTextures(1, &uiName);
    const GLenum eTarget = fnTarget(_roDesc);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(eTarget, uiName);
    m_oApplied.m_hTexture = ~Plat_HGpuTexture{0};
    glTexParameteri(eTarget, GL_TEXTURE_BASE_LEVEL, 0);
    // The GL expects a chain down to 1 by 1 by default, and a shorter one counts as incomplete
    // under a mipmap filter and cannot be sampled properly. With 3 levels the last one is number
    // 2.
    glTexParameteri(eTarget, GL_TEXTURE_MAX_LEVEL, _roDesc.m_iLevels - 1);
    if (_roDesc.m_eFormat == Plat_EGpuFormat::Luminance8)
    {
        // The red channel is copied to the three colours and alpha is fixed at one: a stored 0x80
        // is sampled as about (0.5, 0.5, 0.5, 1).
        const GLint aiSwizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(eTarget, GL_TEXTURE_SWIZZLE_RGBA, aiSwizzle);
    }
    else if (_roDesc.m_eFormat == Plat_EGpuFormat::Alpha8)
    {
        // The stored channel appears as alpha and the colours read as zero: a stored 0x80 is
        // sampled as about (0, 0, 0, 0.5).
        const GLint aiSwizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(eTarget, GL_TEXTURE_SWIZZLE_RGBA, aiSwizzle);
    }
    // Kept decoded, the texture's storage is that of four bytes a texel.
    const bool bDecoded = m_bDecodeCompressed && Plat_fnIsGpuCompressedFormat(_roDesc.m_eFormat);
    const SGlFormat oFormat = fnGlFormat(bDecoded ? Plat_EGpuFormat::RGBA8 : _roDesc.m_eFormat);
    const int iFaces = _roDesc.m_eType == Plat_EGpuTextureType::Cube ? 6 : 1;
    for (int iFace = 0; iFace < iFaces; ++iFace)
        for (int iLevel = 0; iLevel < _roDesc.m_iLevels; ++iLevel)
        {
            const int iWidth = Plat_fnGpuLevelSide(_roDesc.m_iWidth, iLevel);
            const int iHeight = Plat_fnGpuLevelSide(_roDesc.m_iHeight, iLevel);
            if (Plat_fnIsGpuCompressedFormat(_roDesc.m_eFormat) && !bDecoded)
            {
                // Storage of zero blocks (the GL takes no empty compressed level).
                const std::vector<std::uint8_t> vecZero(Plat_fnGpuLevelSize(_roDesc.m_eFormat, iWidth, iHeight), 0);
                glCompressedTexImage2D(fnFaceTarget(_roDesc, iFace), iLevel, oFormat.m_eInternal, iWidth, iHeight, 0,
                                       static_cast<GLsizei>(vecZero.size()), vecZero.data());
            }
            else
                glTexImage2D(fnFaceTarget(_roDesc, iFace), iLevel, static_cast<GLint>(oFormat.m_eInternal), iWidth, iHeight, 0,
                             oFormat.m_eFormat, oFormat.m_eType, nullptr);
        }
    const Plat_HGpuTexture hTexture = m_hNextTexture++;
    // The description keeps the format that was asked for, even when the storage is RGBA8. Uploads
    // are therefore still checked as compressed blocks, and m_bDecoded says which way they must
    // go.
    m_oTextures[hTexture] = STexture{uiName, _roDesc, bDecoded};
    return hTexture;
}

// Replaces one whole level of one face. The size is checked against the format in the description,
// so a decoded texture is still given its compressed blocks.
bool Plat_CGlGpuDevice::m_fn_bUploadTextureLevel(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, const void* _pvData,
                                                 std::size_t _uiBytes)
{
    const CUse oUse(*this);
    auto itTexture = m_oTextures.find(_hTexture);
    if (!VZ_CHECK(itTexture != m_oTextures.end(), Basic_fnFormat("GPU : no texture %u to upload to", _hTexture)) ||
        !Plat_fnCheckGpuLevel(itTexture->second.m_oDesc, _iFace, _iLevel, _pvData, _uiBytes))
        return false;
    // Cannot be null here, since the handle was found just above and nothing in between releases
    // it.
    const STexture* poTexture = m_fn_poBindForWork(_hTexture);
    const Plat_SGpuTextureDesc& roDesc = poTexture->m_oDesc;
    const int iWidth = Plat_fnGpuLevelSide(roDesc.m_iWidth, _iLevel);
    const int iHeight = Plat_fnGpuLevelSide(roDesc.m_iHeight, _iLevel);
    // The format of the caller's data, not of the storage: for a decoded texture it still names
    // the compressed format, which the scratch texture below is made with.
    const SGlFormat oFormat = fnGlFormat(roDesc.m_eFormat);
    // Decoding costs a temporary copy at four bytes a texel: a DXT1 level of 256 by 256 arrives as
    // 32768 bytes and becomes 262144. The read-back also makes the processor wait for the driver,
    // a cost paid at the upload and not at the draws.
    if (poTexture->m_bDecoded)
    {
        // The driver decodes the blocks: given to a scratch texture of their own and read back.
        std::vector<std::uint32_t> vecTexels(static_cast<std::size_t>(iWidth) * static_cast<std::size_t>(iHeight));
        GLuint uiScratch = 0;
        glGenTextures(1, &uiScratch);
        glBindTexture(GL_TEXTURE_2D, uiScratch);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, oFormat.m_eInternal, iWidth, iHeight, 0, static_cast<GLsizei>(_uiBytes), _pvData);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, vecTexels.data());
        glDeleteTextures(1, &uiScratch);
        // The scratch took the place of a flat texture on this unit, and deleting it left nothing
        // bound there. Without this the decoded texels would not reach the texture they are meant
        // for.
        glBindTexture(fnTarget(roDesc), poTexture->m_uiName);
        glTexSubImage2D(fnFaceTarget(roDesc, _iFace), _iLevel, 0, 0, iWidth, iHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        vecTexels.data());
    }
    else if (Plat_fnIsGpuCompressedFormat(roDesc.m_eFormat))
        glCompressedTexSubImage2D(fnFaceTarget(roDesc, _iFace), _iLevel, 0, 0, iWidth, iHeight, oFormat.m_eInternal,
                                  static_cast<GLsizei>(_uiBytes), _pvData);
    else
        glTexSubImage2D(fnFaceTarget(roDesc, _iFace), _iLevel, 0, 0, iWidth, iHeight, oFormat.m_eFormat, oFormat.m_eType, _pvData);
    return true;
}

// The caller's memory must have room for width times height 32-bit texels of the level asked for,
// as no size is passed in. The GL unpacks compressed blocks itself on the way. Depth formats are
// refused because they cannot be read as colours.
bool Plat_CGlGpuDevice::m_fn_bReadTexture(Plat_HGpuTexture _hTexture, int _iFace, int _iLevel, std::uint32_t* _puiPixels)
{
    const CUse oUse(*this);
    auto itTexture = m_oTextures.find(_hTexture);
    if (!VZ_CHECK(itTexture != m_oTextures.end() && _puiPixels != nullptr,
                  Basic_fnFormat("GPU : no texture %u to read", _hTexture)))
        return false;
    const Plat_SGpuTextureDesc& roDesc = itTexture->second.m_oDesc;
    const int iFaces = roDesc.m_eType == Plat_EGpuTextureType::Cube ? 6 : 1;
    if (!VZ_CHECK(_iFace >= 0 && _iFace < iFaces && _iLevel >= 0 && _iLevel < roDesc.m_iLevels &&
                      !Plat_fnIsGpuDepthFormat(roDesc.m_eFormat),
                  Basic_fnFormat("GPU : face %d level %d of texture %u cannot be read", _iFace, _iLevel, _hTexture)))
        return false;
    m_fn_poBindForWork(_hTexture);
    glGetTexImage(fnFaceTarget(roDesc, _iFace), _iLevel, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, _puiPixels);
    return true;
}

// An unknown handle gives a default description instead of a report. m_fn_hCreateTarget relies on
// this, testing the width of what it gets back.
Plat_SGpuTextureDesc Plat_CGlGpuDevice::m_fn_oGetTextureDesc(Plat_HGpuTexture _hTexture) const
{
    const CUse oUse(*this);
    auto itTexture = m_oTextures.find(_hTexture);
    return itTexture == m_oTextures.end() ? Plat_SGpuTextureDesc{} : itTexture->second.m_oDesc;
}

// Remembers the texture and writes the sampler's settings; the binding itself waits for
// m_fn_bDraw. Texture 0 empties the unit. Nothing is flushed, because the 2D path draws with no
// sampler object on its unit.
void Plat_CGlGpuDevice::m_fn_vSetTextureUnit(int _iUnit, Plat_HGpuTexture _hTexture, const Plat_SGpuSampler& _roSampler)
{
    const CUse oUse(*this);
    if (!VZ_CHECK(_iUnit >= 0 && _iUnit < s_iUnits && (_hTexture == 0 || m_oTextures.count(_hTexture) != 0),
                  Basic_fnFormat("GPU : unit %d with texture %u refused", _iUnit, _hTexture)))
        return;
    m_aoUnits[_iUnit].m_hTexture = _hTexture;
    const GLuint uiSampler = m_auiSamplers[_iUnit];
    // The GL joins the filter within a level and the one between levels in a single setting.
    // Linear within and point between gives GL_LINEAR_MIPMAP_NEAREST; with neither mip filter the
    // plain value stays and the base level alone is sampled.
    GLint iMin = _roSampler.m_eMinFilter == Plat_EGpuFilter::Point ? GL_NEAREST : GL_LINEAR;
    if (_roSampler.m_eMipFilter == Plat_EGpuMipFilter::Point)
        iMin = _roSampler.m_eMinFilter == Plat_EGpuFilter::Point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
    else if (_roSampler.m_eMipFilter == Plat_EGpuMipFilter::Linear)
        iMin = _roSampler.m_eMinFilter == Plat_EGpuFilter::Point ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    glSamplerParameteri(uiSampler, GL_TEXTURE_MIN_FILTER, iMin);
    glSamplerParameteri(uiSampler, GL_TEXTURE_MAG_FILTER, _roSampler.m_eMagFilter == Plat_EGpuFilter::Point ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_S, fnAddress(_roSampler.m_eAddressU));
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_T, fnAddress(_roSampler.m_eAddressV));
    glSamplerParameteri(uiSampler, GL_TEXTURE_WRAP_R, fnAddress(_roSampler.m_eAddressV));
    glSamplerParameterf(uiSampler, GL_TEXTURE_LOD_BIAS, _roSampler.m_fMipBias);
    // With comparing on, a shadow sampler in the shader gets the result of testing its reference
    // against the stored depth; with it off, the depth itself is returned.
    glSamplerParameteri(uiSampler, GL_TEXTURE_COMPARE_MODE, _roSampler.m_bCompare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glSamplerParameteri(uiSampler, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(fnCompare(_roSampler.m_eCompare)));
}

// Joins a colour and a depth texture, either of which may be 0 but not both. Colour must be flat,
// uncompressed and no depth format, and two textures must agree in width and height. The target
// keeps handles and does not own the textures, which the caller still has to release.
Plat_HGpuTarget Plat_CGlGpuDevice::m_fn_hCreateTarget(Plat_HGpuTexture _hColor, Plat_HGpuTexture _hDepth)
{
    const CUse oUse(*this);
    // This call makes a CUse of its own inside the one above, which works because the context's
    // mutex is recursive.
    const Plat_SGpuTextureDesc oColor = m_fn_oGetTextureDesc(_hColor);
    const Plat_SGpuTextureDesc oDepth = m_fn_oGetTextureDesc(_hDepth);
    const bool bSides = _hColor == 0 || _hDepth == 0 || (oColor.m_iWidth == oDepth.m_iWidth && oColor.m_iHeight == oDepth.m_iHeight);
    if (!VZ_CHECK((_hColor != 0 || _hDepth != 0) &&
                      (_hColor == 0 || (oColor.m_iWidth > 0 && oColor.m_eType == Plat_EGpuTextureType::Flat &&
                                        !Plat_fnIsGpuDepthFormat(oColor.m_eFormat) &&
                                        !Plat_fnIsGpuCompressedFormat(oColor.m_eFormat))) &&
                      (_hDepth == 0 || (oDepth.m_iWidth > 0 && Plat_fnIsGpuDepthFormat(oDepth.m_eFormat))) && bSides,
                  Basic_fnFormat("GPU : target of colour %u and depth %u refused", _hColor, _hDepth)))
        return 0;
    m_fn_vFlush();
    GLuint uiFramebuffer = 0;
    glGenFramebuffers(1, &uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, uiFramebuffer);
    if (_hColor != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_oTextures[_hColor].m_uiName, 0);
    else
    {
        // A new framebuffer draws to and reads from its first colour attachment. With depth alone
        // that attachment is missing, and OpenGL 3.3 would call the framebuffer incomplete. The
        // setting is stored in the framebuffer, so once is enough.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    // A format with stencil is attached for both uses at once; attached as depth alone, the target
    // would have no stencil to test or clear.
    if (_hDepth != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER,
                               oDepth.m_eFormat == Plat_EGpuFormat::Depth24Stencil8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_TEXTURE_2D, m_oTextures[_hDepth].m_uiName, 0);
    // The status is asked while the new framebuffer is still bound, and the current target is
    // bound again before the answer is judged, so success and refusal both leave drawing where it
    // was. A current target of 0 is not in the map, which selects the frame.
    const GLenum eStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    auto itCurrent = m_oTargets.find(m_hTarget);
    glBindFramebuffer(GL_FRAMEBUFFER, itCurrent != m_oTargets.end() ? itCurrent->second.m_uiFramebuffer : 0);
    if (!VZ_CHECK(eStatus == GL_FRAMEBUFFER_COMPLETE,
                  Basic_fnFormat("GPU : the driver refused a target of colour %u and depth %u (0x%X)", _hColor, _hDepth, eStatus)))
    {
        glDeleteFramebuffers(1, &uiFramebuffer);
        return 0;
    }
    const Plat_SGpuTextureDesc& roSides = _hColor != 0 ? oColor : oDepth;
    const Plat_HGpuTarget hTarget = m_hNextTarget++;
    m_oTargets[hTarget] = STarget{uiFramebuffer, _hColor, _hDepth, roSides.m_iWidth, roSides.m_iHeight};
    return hTarget;
}

// Deletes the framebuffer and leaves its textures alone.
void Plat_CGlGpuDevice::m_fn_vReleaseTarget(Plat_HGpuTarget _hTarget)
{
    const CUse oUse(*this);
    auto itTarget = m_oTargets.find(_hTarget);
    if (itTarget == m_oTargets.end())
        return;
    m_fn_vFlush();
    // The current target is exchanged for the frame before its framebuffer goes, so that m_hTarget
    // does not name a missing entry. Setting the target does not alter the map, and the iterator
    // stays valid for the two lines below.
    if (m_hTarget == _hTarget)
        m_fn_vSetTarget(0);
    glDeleteFramebuffers(1, &itTarget->second.m_uiFramebuffer);
    m_oTargets.erase(itTarget);
}

// Zero selects the frame. An unknown handle is reported and also selects the frame, so later draws
// do not land in the previous target.
void Plat_CGlGpuDevice::m_fn_vSetTarget(Plat_HGpuTarget _hTarget)
{
    const CUse oUse(*this);
    auto itTarget = m_oTargets.find(_hTarget);
    const bool bKnown = _hTarget == 0 || itTarget != m_oTargets.end();
    VZ_CHECK(bKnown, Basic_fnFormat("GPU : no target %u to draw into", _hTarget));
    // The gathered draws belong to the target bound until now and must reach it before the switch.
    m_fn_vFlush();
    m_hTarget = bKnown ? _hTarget : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m_hTarget != 0 ? itTarget->second.m_uiFramebuffer : 0);
}

// Copies the colour of a target, or of the frame for source 0, into a flat RGBA8 texture,
// stretched to that texture's size. The draw and read bindings are used separately, then both are
// set back to the current target.
bool Plat_CGlGpuDevice::m_fn_bBlit(Plat_HGpuTarget _hSource, Plat_HGpuTexture _hDestination, Plat_EGpuFilter _eFilter)
{
    const CUse oUse(*this);
    auto itSource = m_oTargets.find(_hSource);
    auto itDestination = m_oTextures.find(_hDestination);
    if (!VZ_CHECK((_hSource == 0 || (itSource != m_oTargets.end() && itSource->second.m_hColor != 0)) &&
                      itDestination != m_oTextures.end() && itDestination->second.m_oDesc.m_eFormat == Plat_EGpuFormat::RGBA8 &&
                      itDestination->second.m_oDesc.m_eType == Plat_EGpuTextureType::Flat,
                  Basic_fnFormat("GPU : blit of target %u into texture %u refused", _hSource, _hDestination)))
        return false;
    m_fn_vFlush();
    const Plat_SGpuTextureDesc& roDesc = itDestination->second.m_oDesc;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_uiBlitFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, itDestination->second.m_uiName, 0);
    int iWidth = m_iWidth;
    int iHeight = m_iHeight;
    if (_hSource != 0)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, itSource->second.m_uiFramebuffer);
        iWidth = itSource->second.m_iWidth;
        iHeight = itSource->second.m_iHeight;
    }
    else
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Reads the frame being drawn, which is not yet on the screen before the swap.
        glReadBuffer(GL_BACK);
    }
    // The frame's rows run from the bottom, a texture's from the top: the frame is turned over.
    glDisable(GL_SCISSOR_TEST);
    // Giving the source's rows in reverse turns the picture over: for a frame 600 high they run
    // from 600 down to 0, so its top row lands in the texture's row 0. A target is already stored
    // from the top and is copied straight. The scissor had to go first, as it would cut the copy.
    glBlitFramebuffer(0, _hSource == 0 ? iHeight : 0, iWidth, _hSource == 0 ? 0 : iHeight, 0, 0, roDesc.m_iWidth, roDesc.m_iHeight,
                      GL_COLOR_BUFFER_BIT, _eFilter == Plat_EGpuFilter::Point ? GL_NEAREST : GL_LINEAR);
    auto itCurrent = m_oTargets.find(m_hTarget);
    glBindFramebuffer(GL_FRAMEBUFFER, itCurrent != m_oTargets.end() ? itCurrent->second.m_uiFramebuffer : 0);
    // In the 3D path each draw sets or disables the scissor itself, so there is nothing to mark.
    if (!m_bIn3D)
        m_oApplied.m_aiViewport[0] = -1; // the scissor is set again at the next 2D draw
    return true;
}

// The frame is opened first, so the context stays with this thread until the swap. The colour mask
// is opened here because m_fn_vGlClear opens the depth and stencil masks but not that one. None is
// put back: the next 3D draw sets them from its own state.
void Plat_CGlGpuDevice::m_fn_vClearTarget(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil,
                                          std::uint32_t _uiStencil)
{
    const CUse oUse(*this);
    m_fn_vOpenFrame();
    m_fn_vFlush();
    m_fn_vEnter3D();
    // A clear takes the whole target, whatever rectangle the last draw kept to.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_fn_vGlClear(_bColor, _uiColor, _bDepth, _fDepth, _bStencil, _uiStencil);
}

// Gathers what is asked into one glClear, which lets the driver clear a shared depth and stencil
// buffer in one go. The colour is split into fractions: 0x80FF4020 becomes red 1.0, green 0.251,
// blue 0.125 and alpha 0.502. With nothing asked, no clear is issued.
void Plat_CGlGpuDevice::m_fn_vGlClear(bool _bColor, std::uint32_t _uiColor, bool _bDepth, float _fDepth, bool _bStencil,
                                      std::uint32_t _uiStencil)
{
    // The write masks bound clears too: what is cleared is written whatever the state.
    GLbitfield uiMask = 0;
    if (_bColor)
    {
        glClearColor(static_cast<float>((_uiColor >> 16) & 0xFF) / 255.0f, static_cast<float>((_uiColor >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(_uiColor & 0xFF) / 255.0f, static_cast<float>(_uiColor >> 24) / 255.0f);
        uiMask |= GL_COLOR_BUFFER_BIT;
    }
    if (_bDepth)
    {
        glClearDepth(std::clamp(_fDepth, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        uiMask |= GL_DEPTH_BUFFER_BIT;
    }
    if (_bStencil)
    {
        // The stencil has 8 bits, so the value is cut to its low byte: 0x1FF clears to 0xFF.
        glClearStencil(static_cast<GLint>(_uiStencil & 0xFF));
        glStencilMask(0xFF);
        uiMask |= GL_STENCIL_BUFFER_BIT;
    }
    if (uiMask != 0)
        glClear(uiMask);
}

// Hands over the full state on every call, without comparing it to the last, so it holds whatever
// ran before. The viewport must already be set, as the scissor rectangle is worked out from it.
// The flag says that a target is being drawn into and the picture is turned over.
void Plat_CGlGpuDevice::m_fn_vApplyRenderState(bool _bFlipped)
{
    const Plat_SGpuRenderState& roState = m_oRenderState;
    if (roState.m_bBlend)
    {
        glEnable(GL_BLEND);
        glBlendFunc(fnBlendFactor(roState.m_eSrcBlend), fnBlendFactor(roState.m_eDestBlend));
    }
    else
        glDisable(GL_BLEND);
    // The GL writes no depth while the depth test is off. A state that writes without testing
    // therefore enables the test and lets every fragment pass with GL_ALWAYS.
    if (roState.m_bDepthTest || roState.m_bDepthWrite)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(roState.m_bDepthTest ? fnCompare(roState.m_eDepthCompare) : GL_ALWAYS);
    glDepthMask(roState.m_bDepthWrite ? GL_TRUE : GL_FALSE);
    // The GL's front faces are the triangles clockwise on screen (turned over in a target).
    glFrontFace(_bFlipped ? GL_CCW : GL_CW);
    if (roState.m_bStencil)
    {
        glEnable(GL_STENCIL_TEST);
        // Both faces are set every time, each with its own comparison and operations, while the
        // reference and the masks are shared.
        const Plat_SGpuStencilFace* apoFaces[2] = {&roState.m_oStencilFront, &roState.m_oStencilBack};
        const GLenum aeFaces[2] = {GL_FRONT, GL_BACK};
        for (int i = 0; i < 2; ++i)
        {
            glStencilFuncSeparate(aeFaces[i], fnCompare(apoFaces[i]->m_eCompare), static_cast<GLint>(roState.m_uiStencilRef),
                                  roState.m_uiStencilMask);
            glStencilOpSeparate(aeFaces[i], fnStencilOp(apoFaces[i]->m_eFail), fnStencilOp(apoFaces[i]->m_eDepthFail),
                                fnStencilOp(apoFaces[i]->m_ePass));
        }
        glStencilMask(roState.m_uiStencilWriteMask);
    }
    else
        glDisable(GL_STENCIL_TEST);
    if (roState.m_eCull == Plat_EGpuCull::None)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        // Clockwise triangles are the GL's front faces under the winding chosen above. Turning the
        // picture over reverses the winding on the way into a target, and the changed front face
        // makes up for it, so the same triangles are culled in both cases.
        glCullFace(roState.m_eCull == Plat_EGpuCull::Clockwise ? GL_FRONT : GL_BACK);
    }
    const std::uint32_t uiMask = roState.m_uiColorMask;
    glColorMask((uiMask & PLAT_GPU_WRITE_RED) != 0, (uiMask & PLAT_GPU_WRITE_GREEN) != 0, (uiMask & PLAT_GPU_WRITE_BLUE) != 0,
                (uiMask & PLAT_GPU_WRITE_ALPHA) != 0);
    // Either bias alone is enough to switch the offset on. It is enabled for lines too, because
    // wireframe drawing uses the line mode. A bias of 0.0001 becomes about 1678 steps, as 16777215
    // is the largest 24-bit value.
    if (roState.m_fDepthBias != 0.0f || roState.m_fSlopeScaledBias != 0.0f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        // The bias is in depth units; the GL counts steps of a 24-bit depth.
        glPolygonOffset(roState.m_fSlopeScaledBias, roState.m_fDepthBias * 16777215.0f);
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    glPolygonMode(GL_FRONT_AND_BACK, roState.m_bWireframe ? GL_LINE : GL_FILL);
    if (roState.m_bScissor)
    {
        // Fractions of the drawn area, rounded to whole pixels; a target's rows are turned over.
        GLint aiArea[4] = {0, 0, m_iWidth, m_iHeight};
        // The viewport is read back because m_fn_bDraw has just set it, either to the whole target
        // or to the part of the frame in use. The rectangle then follows whichever applies.
        glGetIntegerv(GL_VIEWPORT, aiArea);
        // Edges are clamped and rounded one by one instead of rounding a width, so two rectangles
        // that share a fraction also share the pixel edge, with no gap or overlap. A quarter of
        // 801 is 200.25 and gives 200.
        const auto fnAt = [](float _fFraction, GLint _iSize) {
            return static_cast<GLint>(std::lround(std::clamp(_fFraction, 0.0f, 1.0f) * static_cast<float>(_iSize)));
        };
        const GLint iLeft = fnAt(roState.m_afScissor[0], aiArea[2]);
        const GLint iRight = fnAt(roState.m_afScissor[1], aiArea[2]);
        // In a target the fractions are mirrored and the two ends change places. With fractions 0
        // to 0.25 and 400 rows, the frame gets rows 0 to 100 and a target gets 300 to 400.
        const GLint iLow = fnAt(_bFlipped ? 1.0f - roState.m_afScissor[3] : roState.m_afScissor[2], aiArea[3]);
        const GLint iHigh = fnAt(_bFlipped ? 1.0f - roState.m_afScissor[2] : roState.m_afScissor[3], aiArea[3]);
        glEnable(GL_SCISSOR_TEST);
        // The GL refuses a negative width or height. Edges given the wrong way round become an
        // empty rectangle, in which nothing is drawn.
        glScissor(aiArea[0] + iLeft, aiArea[1] + iLow, std::max(iRight - iLeft, 0), std::max(iHigh - iLow, 0));
    }
    else
        glDisable(GL_SCISSOR_TEST);
}

// Compares a draw with the one before it and adds the differences to the statistics; it sets
// nothing in the GL. The first draw counts five groups (program, state, target, vertices, indices)
// plus one for each unit with a texture. A later draw that changes its program and one texture
// adds 2.
void Plat_CGlGpuDevice::m_fn_vCountStateChanges(const Plat_SGpuDraw& _roDraw)
{
    SLastDraw& roLast = m_oLastDraw;
    const Plat_SGpuVertexLayout& roLayout = _roDraw.m_oLayout;
    const Plat_SGpuVertexLayout& roLastLayout = roLast.m_oDraw.m_oLayout;
    // The element counts are compared before the elements, so the walk through both arrays stays
    // within the used part of each.
    const bool bSameLayout = roLayout.m_uiStride == roLastLayout.m_uiStride && roLayout.m_iNumElements == roLastLayout.m_iNumElements &&
                             std::equal(roLayout.m_aoElements, roLayout.m_aoElements + roLayout.m_iNumElements, roLastLayout.m_aoElements,
                                        [](const Plat_SGpuVertexElement& _roA, const Plat_SGpuVertexElement& _roB) {
                                            return _roA.m_eAttribute == _roB.m_eAttribute && _roA.m_eType == _roB.m_eType &&
                                                   _roA.m_uiOffset == _roB.m_uiOffset;
                                        });
    std::uint64_t uiChanges = 0;
    uiChanges += !roLast.m_bAny || roLast.m_oDraw.m_hProgram != _roDraw.m_hProgram;
    uiChanges += !roLast.m_bAny || !(roLast.m_oState == m_oRenderState);
    uiChanges += !roLast.m_bAny || roLast.m_hTarget != m_hTarget;
    // The vertex buffer, the offset and the layout count as a single change however many of them
    // differ.
    uiChanges += !roLast.m_bAny || roLast.m_oDraw.m_hVertices != _roDraw.m_hVertices ||
                 roLast.m_oDraw.m_uiVertexOffset != _roDraw.m_uiVertexOffset || !bSameLayout;
    uiChanges += !roLast.m_bAny || roLast.m_oDraw.m_hIndices != _roDraw.m_hIndices;
    for (int i = 0; i < s_iUnits; ++i)
    {
        uiChanges += roLast.m_ahTextures[i] != m_aoUnits[i].m_hTexture;
        roLast.m_ahTextures[i] = m_aoUnits[i].m_hTexture;
    }
    m_oStatistics.m_uiStateChanges += uiChanges;
    roLast.m_bAny = true;
    roLast.m_oDraw = _roDraw;
    roLast.m_oState = m_oRenderState;
    roLast.m_hTarget = m_hTarget;
}

// Checks the draw, sets up the target, program, state, textures and inputs, then issues it at
// once: 3D draws are not gathered. False means refused with nothing drawn. A count of 0 is
// accepted and counted as asked, but not as issued.
bool Plat_CGlGpuDevice::m_fn_bDraw(const Plat_SGpuDraw& _roDraw)
{
    const CUse oUse(*this);
    // Comes before the checks, so a refused draw also opens the frame and keeps the context with
    // this thread until the swap.
    m_fn_vOpenFrame();
    auto itProgram = m_oPrograms.find(_roDraw.m_hProgram);
    auto itVertices = m_oBuffers.find(_roDraw.m_hVertices);
    auto itIndices = m_oBuffers.find(_roDraw.m_hIndices);
    const bool bObjects = itProgram != m_oPrograms.end() && itVertices != m_oBuffers.end() &&
                          itVertices->second.m_eKind == Plat_EGpuBufferKind::Vertex &&
                          (_roDraw.m_hIndices == 0 ||
                           (itIndices != m_oBuffers.end() && itIndices->second.m_eKind == Plat_EGpuBufferKind::Index));
    if (!VZ_CHECK(bObjects, Basic_fnFormat("GPU : a draw of program %u over buffers %u and %u refused", _roDraw.m_hProgram,
                                           _roDraw.m_hVertices, _roDraw.m_hIndices)))
        return false;
    // The kept copy of the indices goes to the check with its size in bytes. Without an index
    // buffer the check gets null and 0.
    const std::vector<std::uint16_t>* pauwIndices = _roDraw.m_hIndices != 0 ? &itIndices->second.m_auwIndices : nullptr;
    if (!Plat_fnCheckGpuDraw3D(_roDraw, itVertices->second.m_uiBytes, pauwIndices != nullptr ? pauwIndices->data() : nullptr,
                               pauwIndices != nullptr ? pauwIndices->size() * 2 : 0))
        return false;
    ++m_oStatistics.m_uiDrawsAsked;
    if (_roDraw.m_iCount == 0)
        return true;
    m_fn_vCountStateChanges(_roDraw);
    // In this order, because the gathered 2D draws came first and need the 2D vertex array that
    // m_fn_vEnter3D replaces.
    m_fn_vFlush();
    m_fn_vEnter3D();

    // The target and what is drawn into it.
    auto itTarget = m_oTargets.find(m_hTarget);
    // Target 0 is not in the map, so this is false exactly for the frame. There the viewport is
    // counted from the top and the GL wants it from the bottom: in a frame 600 high, a viewport at
    // 50 with height 200 starts at 600 - 50 - 200 = 350.
    const bool bFlipped = itTarget != m_oTargets.end();
    // A texture is drawn whole; the frame within the viewport, its rows counted from the bottom.
    if (bFlipped)
        glViewport(0, 0, itTarget->second.m_iWidth, itTarget->second.m_iHeight);
    else
        glViewport(m_oState.m_aiViewport[0], m_iHeight - m_oState.m_aiViewport[1] - m_oState.m_aiViewport[3],
                   std::max(m_oState.m_aiViewport[2], 0), std::max(m_oState.m_aiViewport[3], 0));
    SProgram& roProgram = itProgram->second;
    glUseProgram(roProgram.m_uiName);
    const float fFlip = bFlipped ? -1.0f : 1.0f;
    // The flip is stored in the program, so it is written just when the program moves between the
    // frame and a target. A uniform goes to the current program, which is why glUseProgram comes
    // first.
    if (roProgram.m_fFlip != fFlip)
    {
        glUniform1f(roProgram.m_iLocFlip, fFlip);
        roProgram.m_fFlip = fFlip;
    }
    m_fn_vApplyRenderState(bFlipped);
    for (int i = 0; i < s_iUnits; ++i)
    {
        // A unit that is empty, or whose texture has been released since, is not found and is
        // passed over.
        auto itTexture = m_oTextures.find(m_aoUnits[i].m_hTexture);
        if (itTexture == m_oTextures.end())
            continue;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glBindTexture(fnTarget(itTexture->second.m_oDesc), itTexture->second.m_uiName);
        glBindSampler(static_cast<GLuint>(i), m_auiSamplers[i]);
    }
    // Unit 0 may now hold a 3D texture, so the record of what the 2D path bound there is marked
    // stale.
    glActiveTexture(GL_TEXTURE0);
    m_oApplied.m_hTexture = ~Plat_HGpuTexture{0};

    // The layout, element by element, from the draw's offset in the vertex buffer.
    glBindBuffer(GL_ARRAY_BUFFER, itVertices->second.m_uiName);
    // The inputs enabled by the previous draw stay on in the vertex array and could read from its
    // buffer. A disabled input gives the shader a constant instead.
    for (GLuint i = 0; i < PLAT_GPU_ATTRIBUTES; ++i)
        glDisableVertexAttribArray(i);
    const Plat_SGpuVertexLayout& roLayout = _roDraw.m_oLayout;
    for (int i = 0; i < roLayout.m_iNumElements; ++i)
    {
        const Plat_SGpuVertexElement& roElement = roLayout.m_aoElements[i];
        const GLuint uiInput = static_cast<GLuint>(roElement.m_eAttribute);
        // With a buffer bound, the GL takes this pointer as a byte offset into it: a draw offset
        // of 320 and an element offset of 12 give 332. The pointer call records the buffer bound
        // at that moment, so the binding has to come first.
        const void* pvAt = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(_roDraw.m_uiVertexOffset + roElement.m_uiOffset));
        glEnableVertexAttribArray(uiInput);
        // A colour is four bytes in the order blue, green, red, alpha, scaled to 0..1; the GL
        // accepts GL_BGRA as a size only with normalised values. For the other types the number of
        // the type is its count of floats.
        if (roElement.m_eType == Plat_EGpuAttribType::ColorBgra)
            glVertexAttribPointer(uiInput, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(roLayout.m_uiStride), pvAt);
        else
            glVertexAttribPointer(uiInput, static_cast<GLint>(roElement.m_eType), GL_FLOAT, GL_FALSE,
                                  static_cast<GLsizei>(roLayout.m_uiStride), pvAt);
    }
    if (_roDraw.m_hIndices != 0)
    {
        // This binding is stored in the 3D vertex array, so the 2D path's index buffer is
        // undisturbed. The start is given in bytes, two for an index: first index 6 is byte 12.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, itIndices->second.m_uiName);
        glDrawElements(fnPrimitive(_roDraw.m_ePrimitive), _roDraw.m_iCount, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(_roDraw.m_iFirst) * 2u));
    }
    else
        glDrawArrays(fnPrimitive(_roDraw.m_ePrimitive), _roDraw.m_iFirst, _roDraw.m_iCount);
    ++m_oStatistics.m_uiDrawsIssued;
    // Strips and lines are left out of this count. A list of 12 indices adds 4.
    if (_roDraw.m_ePrimitive == Plat_EGpuPrimitive::TriangleList)
        m_oStatistics.m_uiTrianglesAsked += static_cast<std::uint64_t>(_roDraw.m_iCount / 3);
    return true;
}

// The depth is counted even without debug output, so that a missing or surplus end is noticed on
// any driver. The gathered draws are issued first, so they fall in the group they were asked in.
void Plat_CGlGpuDevice::m_fn_vPushDebugGroup(const char* _szName)
{
    const CUse oUse(*this);
    ++m_iDebugGroups;
    if (m_bDebugOutput)
    {
        m_fn_vFlush();
        glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, -1, _szName != nullptr ? _szName : "");
    }
}

// An end without a beginning is reported and changes nothing, so the count does not go below zero
// and the GL's own stack is not popped when empty.
void Plat_CGlGpuDevice::m_fn_vPopDebugGroup()
{
    const CUse oUse(*this);
    if (!VZ_CHECK(m_iDebugGroups > 0, "GPU : a debug group ended that was not begun"))
        return;
    --m_iDebugGroups;
    if (m_bDebugOutput)
    {
        // Draws gathered within the group are issued while it is still open.
        m_fn_vFlush();
        glPopDebugGroup();
    }
}
