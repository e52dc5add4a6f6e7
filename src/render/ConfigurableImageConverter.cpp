// The image converter that compresses.
#include "render/ConfigurableImageConverter.h"

#include "picture/DxtCodec.h"

#include <algorithm>
#include <cstring>

// The constructor is private, so std::make_unique could not reach it; the object is built here
// with new.
std::unique_ptr<ConfigurableImageConverter> ConfigurableImageConverter::m_fn_poCreate()
{
    return std::unique_ptr<ConfigurableImageConverter>(new ConfigurableImageConverter());
}

// Adds the two-step route to what the base can do: a compressed destination is accepted when the
// base can bring the source to m_oIntermediate, since m_fn_poConvertPixelData starts from there.
bool ConfigurableImageConverter::m_fn_bCanConvertPixelData(const Render_SPixelFormat& _roSource, const Render_SPixelFormat& _roDest) const
{
    return Render_CImageConverter::m_fn_bCanConvertPixelData(_roSource, _roDest) ||
           (_roDest.m_fn_bIsCompressed() && Render_CImageConverter::m_fn_bCanConvertPixelData(_roSource, m_oIntermediate));
}

Render_SPixelFormat ConfigurableImageConverter::m_fn_oFindClosestPixelFormat(const Render_SFormatPrefs& _roPrefs,
                                                                             const Render_SPixelFormat& _roSource) const
{
    if (_roPrefs.m_ePixelLayout != Render_EPixelLayout::Compressed)
        return Render_CImageConverter::m_fn_oFindClosestPixelFormat(_roPrefs, _roSource);
    // A paletted source carries its alpha in the palette, so its own flag is tested beside the
    // alpha channel test.
    const bool bAlpha = (_roSource.m_eFormat == Render_EFormat::PAL8 && _roSource.m_bPaletteAlpha) || _roSource.m_fn_bHasAlphaChannel();
    // DXT1 stays the answer for a source with alpha when the preference is none or binary; DXT3 is
    // for preferences that need graded alpha.
    if (bAlpha && _roPrefs.m_eAlpha != Render_EAlphaPref::None && _roPrefs.m_eAlpha != Render_EAlphaPref::Binary)
        return Render_SPixelFormat::m_fn_oDXT3();
    return Render_SPixelFormat::m_fn_oDXT1();
}

Render_PPixelData ConfigurableImageConverter::m_fn_poConvertPixelData(const Render_CPixelData& _roSource,
                                                                      const Render_SPixelFormat& _roDestFormat,
                                                                      Render_PPixelData _poDest, bool _bMipmap)
{
    // The base handles uncompressed destinations, and also a source already in the wanted format,
    // which needs no encoding.
    if (!_roDestFormat.m_fn_bIsCompressed() || _roDestFormat == _roSource.m_fn_roGetFormat())
        return Render_CImageConverter::m_fn_poConvertPixelData(_roSource, _roDestFormat, std::move(_poDest), _bMipmap);
    // No destination is passed for this first step, because _poDest is meant for the compressed
    // result and not for 32-bit pixels.
    const Render_PPixelData poIntermediate =
        Render_CImageConverter::m_fn_poConvertPixelData(_roSource, m_oIntermediate, nullptr, _bMipmap);
    if (poIntermediate == nullptr)
        return nullptr;
    // The caller's destination is written into only if its sides, level count, face count and
    // format all match; one difference is enough to have a new object allocated instead.
    const bool bReuse = _poDest != nullptr && _poDest->m_fn_uiGetWidth() == poIntermediate->m_fn_uiGetWidth() &&
                        _poDest->m_fn_uiGetHeight() == poIntermediate->m_fn_uiGetHeight() &&
                        _poDest->m_fn_uiGetNumLevels() == poIntermediate->m_fn_uiGetNumLevels() &&
                        _poDest->m_fn_uiGetNumFaces() == poIntermediate->m_fn_uiGetNumFaces() &&
                        _poDest->m_fn_roGetFormat() == _roDestFormat;
    Render_PPixelData poDest = bReuse ? std::move(_poDest)
                                      : std::make_shared<Render_CPixelData>(_roSource.m_fn_uiGetWidth(), _roSource.m_fn_uiGetHeight(),
                                                                            _roDestFormat, _roSource.m_fn_uiGetNumLevels(),
                                                                            _roSource.m_fn_uiGetNumFaces());
    // With -1 every level of the destination is filled. m_fn_bCompress makes all its checks before
    // its first write, so a refusal leaves a reused destination as it was.
    if (!m_fn_bCompress(*poDest, *poIntermediate, -1))
        return nullptr;
    return poDest;
}

// Unlike m_fn_poConvertPixelData, this makes no intermediate copy: for a compressed destination of
// another format the source must already be in m_oIntermediate, or m_fn_bCompress answers false.
bool ConfigurableImageConverter::m_fn_bConvertPixelDataFormat(Render_CPixelData& _roDest, const Render_CPixelData& _roSource, int _iLevel)
{
    if (_roDest.m_fn_roGetFormat().m_fn_bIsCompressed() && !(_roDest.m_fn_roGetFormat() == _roSource.m_fn_roGetFormat()))
        return m_fn_bCompress(_roDest, _roSource, _iLevel);
    return Render_CImageConverter::m_fn_bConvertPixelDataFormat(_roDest, _roSource, _iLevel);
}

bool ConfigurableImageConverter::m_fn_bCompress(Render_CPixelData& _roDest, const Render_CPixelData& _roSource, int _iLevel) const
{
    // The format test also protects the row copies below, which count 4 bytes for each source
    // pixel.
    if (_roDest.m_fn_uiGetWidth() != _roSource.m_fn_uiGetWidth() || _roDest.m_fn_uiGetHeight() != _roSource.m_fn_uiGetHeight() ||
        !(_roSource.m_fn_roGetFormat() == m_oIntermediate) || _roDest.m_fn_uiGetNumFaces() != _roSource.m_fn_uiGetNumFaces())
        return false;
    // The levels to do form the half-open range from uiFirst to uiEnd; the default covers the
    // whole destination.
    std::uint32_t uiFirst = 0;
    std::uint32_t uiEnd = _roDest.m_fn_uiGetNumLevels();
    if (_iLevel < 0)
    {
        // The source may have more levels than the destination, and the surplus is not read; with
        // fewer, the loop would ask for levels that do not exist.
        if (_roSource.m_fn_uiGetNumLevels() < _roDest.m_fn_uiGetNumLevels())
            return false;
    }
    else
    {
        // A single level has the same index on both sides: _iLevel 2 gives the range 2 to 3, and
        // both objects must have at least 3 levels.
        uiFirst = static_cast<std::uint32_t>(_iLevel);
        uiEnd = uiFirst + 1;
        if (uiFirst >= _roSource.m_fn_uiGetNumLevels() || uiFirst >= _roDest.m_fn_uiGetNumLevels())
            return false;
    }
    Pic_EDxt eDxt;
    // Picks the encoder's format; any other destination format ends here, before anything is
    // written.
    switch (_roDest.m_fn_roGetFormat().m_eFormat)
    {
    case Render_EFormat::DXT1: eDxt = Pic_EDxt::DXT1; break;
    case Render_EFormat::DXT3: eDxt = Pic_EDxt::DXT3; break;
    case Render_EFormat::DXT5: eDxt = Pic_EDxt::DXT5; break;
    default: return false;
    }
    // Declared outside the loops so that its memory can serve again for the following levels and
    // faces.
    std::vector<std::uint32_t> vecGrid;
    for (std::uint32_t uiFace = 0; uiFace < _roDest.m_fn_uiGetNumFaces(); ++uiFace)
        for (std::uint32_t uiLevel = uiFirst; uiLevel < uiEnd; ++uiLevel)
        {
            const std::uint32_t uiWidth = _roSource.m_fn_uiGetWidth(uiLevel);
            const std::uint32_t uiHeight = _roSource.m_fn_uiGetHeight(uiLevel);
            // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 becomes 8, 8
            // stays 8, and the last levels of side 2 or 1 become 4.
            const std::uint32_t uiGridWidth = (uiWidth + 3) & ~3u;
            const std::uint32_t uiGridHeight = (uiHeight + 3) & ~3u;
            // The level's rows in a grid of whole blocks, the rest zero.
            vecGrid.assign(static_cast<std::size_t>(uiGridWidth) * uiGridHeight, 0);
            const std::uint8_t* pui8Source = _roSource.m_fn_pui8GetPixels(uiLevel, uiFace);
            // Rows are copied one by one because the two strides differ: at width 5 a source row
            // takes 20 bytes and a grid row 32. The grid must be zeroed again for each level, or
            // the padding would keep pixels of the previous one.
            for (std::uint32_t y = 0; y < uiHeight; ++y)
                std::memcpy(&vecGrid[static_cast<std::size_t>(y) * uiGridWidth], pui8Source + static_cast<std::size_t>(y) * uiWidth * 4,
                            static_cast<std::size_t>(uiWidth) * 4);
            // A 5x5 level becomes an 8x8 grid of four blocks, which is 32 bytes in DXT1 and 64 in
            // DXT3 or DXT5.
            std::vector<std::uint8_t> vecBlocks(Pic_fnDxtLevelSize(eDxt, uiGridWidth, uiGridHeight));
            Pic_fnEncodeDxt(eDxt, vecGrid.data(), uiGridWidth, uiGridHeight, vecBlocks.data());
            // The smaller of the two sizes bounds the copy, so it cannot run past the destination
            // level.
            const std::size_t uiBytes = std::min(vecBlocks.size(), _roDest.m_fn_uiGetSizeInBytes(uiLevel));
            std::memcpy(_roDest.m_fn_pui8GetPixels(uiLevel, uiFace), vecBlocks.data(), uiBytes);
        }
    return true;
}
