// The checks the GPU devices make on what their callers hand them.
#include "devices/gl/GpuDevice.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <algorithm>
#include <cctype>

// Checks textures, level data and draws before a GPU device uses them, and holds the size
// arithmetic those checks need. Each check returns false at the first rule broken, with a message
// that VZ_CHECK gets, and tests counts and pointers before it reads through them. The level
// helpers feed Plat_fnCheckGpuLevel, which expects a description that Plat_fnCheckGpuTextureDesc
// has accepted. Apart from these, one string shared by the process keeps the last problem set
// about creating a device.
bool Plat_fnCheckGpuTexture(int _iWidth, int _iHeight, const std::uint32_t* _puiPixels, int _iMaxSize)
{
    if (!VZ_CHECK(_iWidth > 0 && _iHeight > 0 && _iWidth <= _iMaxSize && _iHeight <= _iMaxSize,
                  Basic_fnFormat("GPU : texture of %dx%d refused (sides from 1 to %d)", _iWidth, _iHeight, _iMaxSize)))
        return false;
    return VZ_CHECK(_puiPixels != nullptr, "GPU : texture without pixels");
}

bool Plat_fnCheckGpuDraw(const Plat_SGpuVertex* _poVertices, int _iVertexCount, const std::uint16_t* _puwIndices,
                         int _iFirstIndex, int _iTriangleCount)
{
    if (!VZ_CHECK(_iTriangleCount >= 0 && _iFirstIndex >= 0 && _iVertexCount >= 0,
                  Basic_fnFormat("GPU : draw of %d triangles from index %d over %d vertices refused", _iTriangleCount,
                                 _iFirstIndex, _iVertexCount)))
        return false;
    // An empty draw is accepted before the pointers are looked at, so it may come with null ones.
    if (_iTriangleCount == 0)
        return true;
    if (!VZ_CHECK(_poVertices != nullptr && _puwIndices != nullptr, "GPU : draw without vertices or indices"))
        return false;
    // One past the last index read: 2 triangles from index 6 read indices 6 to 11. No length is
    // passed in, so the caller must make sure the array reaches that far.
    const int iEnd = _iFirstIndex + 3 * _iTriangleCount;
    for (int i = _iFirstIndex; i < iEnd; ++i)
        if (!VZ_CHECK(_puwIndices[i] < _iVertexCount,
                      Basic_fnFormat("GPU : index %d (at %d) beyond the %d vertices of a draw", _puwIndices[i], i,
                                     _iVertexCount)))
            return false;
    return true;
}

// Appends an element right behind the previous ones and returns the layout, so calls can be
// chained. A full layout comes back unchanged, without a message.
Plat_SGpuVertexLayout& Plat_SGpuVertexLayout::m_fn_roAdd(Plat_EGpuAttribute _eAttribute, Plat_EGpuAttribType _eType)
{
    if (m_iNumElements >= PLAT_GPU_ATTRIBUTES)
        return *this;
    // The stride so far is the new element's offset, so it is stored before the stride grows.
    m_aoElements[m_iNumElements++] = Plat_SGpuVertexElement{_eAttribute, _eType, m_uiStride};
    // Apart from ColorBgra, which packs into 4 bytes, a type's value is its number of 4-byte
    // components. A type of value 3 and then ColorBgra get offsets 0 and 12 and a stride of 16.
    // Plat_fnCheckGpuDraw3D repeats this formula, so the two must change together.
    m_uiStride += _eType == Plat_EGpuAttribType::ColorBgra ? 4u : 4u * static_cast<std::uint32_t>(_eType);
    return *this;
}

// Each level halves the side, rounding down, and stops at 1: 100 gives 100, 50, 25, 12, 6, 3, 1,
// 1. Levels from 31 on are answered without the shift, as shifting an int by its full width or
// more is undefined. The level must not be negative.
int Plat_fnGpuLevelSide(int _iSide, int _iLevel)
{
    return _iLevel >= 31 ? 1 : std::max(1, _iSide >> _iLevel);
}

bool Plat_fnIsGpuDepthFormat(Plat_EGpuFormat _eFormat)
{
    return _eFormat == Plat_EGpuFormat::Depth24 || _eFormat == Plat_EGpuFormat::Depth24Stencil8;
}

// The formats stored in 4x4 blocks; Plat_fnGpuLevelSize counts blocks for the same three, so a new
// one belongs in both.
bool Plat_fnIsGpuCompressedFormat(Plat_EGpuFormat _eFormat)
{
    return _eFormat == Plat_EGpuFormat::DXT1 || _eFormat == Plat_EGpuFormat::DXT3 || _eFormat == Plat_EGpuFormat::DXT5;
}

// Looks for the marks anywhere in a lowercased copy, so "llvmpipe (LLVM 15.0.6, 256 bits)" matches
// whatever its case. An empty name counts as hardware.
bool Plat_fnIsSoftwareRenderer(const std::string& _strRenderer)
{
    std::string strName = _strRenderer;
    for (char& rcChar : strName)
        rcChar = static_cast<char>(std::tolower(static_cast<unsigned char>(rcChar)));
    for (const char* szMark : {"llvmpipe", "softpipe", "software"})
        if (strName.find(szMark) != std::string::npos)
            return true;
    return false;
}

std::size_t Plat_fnGpuLevelSize(Plat_EGpuFormat _eFormat, int _iWidth, int _iHeight)
{
    const std::size_t uiWidth = static_cast<std::size_t>(std::max(_iWidth, 0));
    const std::size_t uiHeight = static_cast<std::size_t>(std::max(_iHeight, 0));
    // Sides are rounded up to whole 4x4 blocks: 10x6 takes 3 * 2 = 6 blocks, 48 bytes in DXT1. A
    // 1x1 level still takes a full block.
    const std::size_t uiBlocks = std::max<std::size_t>(1, (uiWidth + 3) / 4) * std::max<std::size_t>(1, (uiHeight + 3) / 4);
    switch (_eFormat)
    {
    case Plat_EGpuFormat::RGBA8:
    case Plat_EGpuFormat::Depth24:
    // Rows are counted without padding between them, so callers must hand over tightly packed
    // pixels.
    case Plat_EGpuFormat::Depth24Stencil8: return uiWidth * uiHeight * 4;
    case Plat_EGpuFormat::RGB8: return uiWidth * uiHeight * 3;
    case Plat_EGpuFormat::Luminance8:
    case Plat_EGpuFormat::Alpha8: return uiWidth * uiHeight;
    case Plat_EGpuFormat::DXT1: return uiBlocks * 8;
    case Plat_EGpuFormat::DXT3:
    case Plat_EGpuFormat::DXT5: return uiBlocks * 16;
    }
    // Reached only by a value outside the formats above.
    return 0;
}

bool Plat_fnCheckGpuTextureDesc(const Plat_SGpuTextureDesc& _roDesc, int _iMaxSize)
{
    int iMaxLevels = 1;
    // Counts the levels down to 1x1 by the longer side: 256x64 has 9, 100x100 has 7. A side of 0
    // or less skips the loop and is refused below.
    for (int iSide = std::max(_roDesc.m_iWidth, _roDesc.m_iHeight); iSide > 1; iSide /= 2)
        ++iMaxLevels;
    return VZ_CHECK(_roDesc.m_iWidth > 0 && _roDesc.m_iHeight > 0 && _roDesc.m_iWidth <= _iMaxSize &&
                        _roDesc.m_iHeight <= _iMaxSize && _roDesc.m_iLevels >= 1 && _roDesc.m_iLevels <= iMaxLevels &&
                        (_roDesc.m_eType != Plat_EGpuTextureType::Cube || _roDesc.m_iWidth == _roDesc.m_iHeight) &&
                        static_cast<std::uint32_t>(_roDesc.m_eFormat) <= static_cast<std::uint32_t>(Plat_EGpuFormat::Depth24Stencil8),
                    Basic_fnFormat("GPU : texture of %dx%d, %d levels, format %u, type %u refused (sides from 1 to %d)",
                                   _roDesc.m_iWidth, _roDesc.m_iHeight, _roDesc.m_iLevels,
                                   static_cast<unsigned>(_roDesc.m_eFormat), static_cast<unsigned>(_roDesc.m_eType), _iMaxSize));
}

bool Plat_fnCheckGpuLevel(const Plat_SGpuTextureDesc& _roDesc, int _iFace, int _iLevel, const void* _pvData,
                          std::size_t _uiBytes)
{
    const int iFaces = _roDesc.m_eType == Plat_EGpuTextureType::Cube ? 6 : 1;
    // Comes before the size is worked out, because Plat_fnGpuLevelSide cannot take a negative
    // level.
    if (!VZ_CHECK(_iFace >= 0 && _iFace < iFaces && _iLevel >= 0 && _iLevel < _roDesc.m_iLevels,
                  Basic_fnFormat("GPU : no face %d level %d in a texture of %d faces and %d levels", _iFace, _iLevel, iFaces,
                                 _roDesc.m_iLevels)))
        return false;
    const std::size_t uiNeeded = Plat_fnGpuLevelSize(_roDesc.m_eFormat, Plat_fnGpuLevelSide(_roDesc.m_iWidth, _iLevel),
                                                     Plat_fnGpuLevelSide(_roDesc.m_iHeight, _iLevel));
    // The size must match exactly, not just suffice: level 2 of a 64x32 RGBA8 texture is 16x8 and
    // takes 512 bytes.
    return VZ_CHECK(_pvData != nullptr && _uiBytes == uiNeeded,
                    Basic_fnFormat("GPU : level %d of %zu bytes refused (it holds %zu)", _iLevel, _uiBytes, uiNeeded));
}

bool Plat_fnCheckGpuDraw3D(const Plat_SGpuDraw& _roDraw, std::size_t _uiVertexBytes, const std::uint16_t* _puwIndices,
                           std::size_t _uiIndexBytes)
{
    const Plat_SGpuVertexLayout& roLayout = _roDraw.m_oLayout;
    bool bLayout = roLayout.m_uiStride > 0 && roLayout.m_iNumElements > 0 && roLayout.m_iNumElements <= PLAT_GPU_ATTRIBUTES;
    // bLayout in the condition keeps the loop from reading elements when the count is out of
    // range, and stops it at the first bad one.
    for (int i = 0; bLayout && i < roLayout.m_iNumElements; ++i)
    {
        const Plat_SGpuVertexElement& roElement = roLayout.m_aoElements[i];
        const std::uint32_t uiSize =
            roElement.m_eType == Plat_EGpuAttribType::ColorBgra ? 4u : 4u * static_cast<std::uint32_t>(roElement.m_eType);
        bLayout = static_cast<std::uint32_t>(roElement.m_eAttribute) < PLAT_GPU_ATTRIBUTES &&
                  static_cast<std::uint32_t>(roElement.m_eType) >= 1 && static_cast<std::uint32_t>(roElement.m_eType) <= 5 &&
                  roElement.m_uiOffset + uiSize <= roLayout.m_uiStride;
    }
    if (!VZ_CHECK(bLayout, "GPU : a vertex layout whose elements leave its stride"))
        return false;
    const bool bTriangles = _roDraw.m_ePrimitive == Plat_EGpuPrimitive::TriangleList;
    const bool bLines = _roDraw.m_ePrimitive == Plat_EGpuPrimitive::LineList;
    // Lists must hold whole triangles or lines, so 7 vertices are refused for either; the
    // remaining primitive takes any count.
    if (!VZ_CHECK(_roDraw.m_iFirst >= 0 && _roDraw.m_iCount >= 0 && (!bTriangles || _roDraw.m_iCount % 3 == 0) &&
                      (!bLines || _roDraw.m_iCount % 2 == 0) && static_cast<std::uint32_t>(_roDraw.m_ePrimitive) <= 2,
                  Basic_fnFormat("GPU : a draw of %d from %d refused for its primitive %u", _roDraw.m_iCount, _roDraw.m_iFirst,
                                 static_cast<unsigned>(_roDraw.m_ePrimitive))))
        return false;
    // Whole vertices behind the offset: 100 bytes with offset 20 and stride 16 hold 5. An offset
    // past the end gives 0, since the unsigned subtraction would wrap to a huge count.
    const std::size_t uiVertices =
        _uiVertexBytes < _roDraw.m_uiVertexOffset ? 0 : (_uiVertexBytes - _roDraw.m_uiVertexOffset) / roLayout.m_uiStride;
    // Widened before the addition, so two large ints cannot overflow.
    const std::size_t uiEnd = static_cast<std::size_t>(_roDraw.m_iFirst) + static_cast<std::size_t>(_roDraw.m_iCount);
    // Without an index buffer, first and count are vertices; with one they are positions in the
    // indices, 2 bytes each.
    if (_roDraw.m_hIndices == 0)
        return VZ_CHECK(uiEnd <= uiVertices, Basic_fnFormat("GPU : a draw of vertices %zu to %zu beyond the %zu there are",
                                                            static_cast<std::size_t>(_roDraw.m_iFirst), uiEnd, uiVertices));
    if (!VZ_CHECK(_puwIndices != nullptr && uiEnd <= _uiIndexBytes / 2,
                  Basic_fnFormat("GPU : a draw of indices %d to %zu beyond its index buffer", _roDraw.m_iFirst, uiEnd)))
        return false;
    // The largest index first, in a loop the compiler runs several indices at a time; the one
    // beyond the vertices sought and reported only when there is one.
    std::uint16_t uwLargest = 0;
    for (std::size_t i = static_cast<std::size_t>(_roDraw.m_iFirst); i < uiEnd; ++i)
        uwLargest = std::max(uwLargest, _puwIndices[i]);
    if (uwLargest < uiVertices)
        return true;
    // An indexed draw of 0 over 0 vertices also arrives here, as 0 < 0 fails above; the loop then
    // finds nothing and the draw is accepted.
    for (std::size_t i = static_cast<std::size_t>(_roDraw.m_iFirst); i < uiEnd; ++i)
        if (!VZ_CHECK(_puwIndices[i] < uiVertices, Basic_fnFormat("GPU : index %d (at %zu) beyond the %zu vertices of a draw",
                                                                  _puwIndices[i], i, uiVertices)))
            return false;
    return true;
}

namespace {
std::string& fnGpuCreationProblem()
{
    // Made at the first call, so the setter and the getter can use it even while other statics are
    // still being initialised.
    static std::string s_strProblem;
    return s_strProblem;
}
} // namespace

// Replaces the previous text; an empty string clears it.
void Plat_fnSetGpuCreationProblem(const std::string& _strProblem)
{
    fnGpuCreationProblem() = _strProblem;
}

// Returns a copy, which a later set does not change.
std::string Plat_fnGetGpuCreationProblem()
{
    return fnGpuCreationProblem();
}
