// The image converter's own conversions and its readers.
#include "render/ImageConverter.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <algorithm>

namespace {

// A function-local static is built on the first call, so the slot is ready whenever it is first
// asked for. The reference lets the getter and the setter work on the same pointer.
std::unique_ptr<Render_CImageConverter>& fnCurrent()
{
    static std::unique_ptr<Render_CImageConverter> s_poCurrent;
    return s_poCurrent;
}

bool fnIsPlain(const Render_SPixelFormat& _roFormat)
{
    return _roFormat == Render_SPixelFormat::m_fn_oRGB24() || _roFormat == Render_SPixelFormat::m_fn_oRGBA32();
}

// Writes 0xAARRGGBB pixels into a level of a plain format.
void fnStoreArgb(const std::vector<std::uint32_t>& _rvecPixels, const Render_SPixelFormat& _roFormat, std::uint8_t* _pui8Out)
{
    // Whatever is not RGBA32 is written as 3 bytes a pixel, so the format passed must be a plain
    // one.
    if (_roFormat.m_eFormat == Render_EFormat::RGBA32)
        for (std::size_t i = 0; i < _rvecPixels.size(); ++i)
            Plat_fnWriteU32(_pui8Out + 4 * i, _rvecPixels[i]);
    else
        for (std::size_t i = 0; i < _rvecPixels.size(); ++i)
        {
            // Blue, green, red, with the alpha dropped: 0xFF112233 is stored as 33 22 11.
            _pui8Out[3 * i] = static_cast<std::uint8_t>(_rvecPixels[i]);
            _pui8Out[3 * i + 1] = static_cast<std::uint8_t>(_rvecPixels[i] >> 8);
            _pui8Out[3 * i + 2] = static_cast<std::uint8_t>(_rvecPixels[i] >> 16);
        }
}

} // namespace

Render_CImageConverter* Render_CImageConverter::m_fn_poGetCurrent()
{
    return fnCurrent().get();
}

void Render_CImageConverter::m_fn_vSetCurrent(std::unique_ptr<Render_CImageConverter> _poConverter)
{
    // The converter held before is destroyed here together with its readers, so a pointer got
    // earlier from m_fn_poGetCurrent must not be used afterwards. A null argument uninstalls.
    fnCurrent() = std::move(_poConverter);
}

bool Render_CImageConverter::m_fn_bCanConvertPixelData(const Render_SPixelFormat& _roSource, const Render_SPixelFormat& _roDest) const
{
    // Anything is read into 24 or 32 bits; nothing is written into a palette or blocks.
    return _roSource == _roDest || fnIsPlain(_roDest);
}

Render_SPixelFormat Render_CImageConverter::m_fn_oFindClosestPixelFormat(const Render_SFormatPrefs& _roPrefs,
                                                                         const Render_SPixelFormat& _roSource) const
{
    // Blocks stay blocks (the card reads them); a palette or an alpha channel becomes 32 bits,
    // opaque colour stays 24 bits unless 32 are asked for.
    if (_roSource.m_fn_bIsCompressed())
        return _roSource;
    const bool bAlpha = _roSource.m_fn_bHasAlphaChannel() || (_roSource.m_eFormat == Render_EFormat::PAL8 && _roSource.m_bPaletteAlpha);
    if (bAlpha || _roSource.m_eFormat == Render_EFormat::PAL8 || _roPrefs.m_ePixelLayout == Render_EPixelLayout::TrueColor32)
        return Render_SPixelFormat::m_fn_oRGBA32();
    return Render_SPixelFormat::m_fn_oRGB24();
}

bool Render_CImageConverter::m_fn_bConvertPixelDataFormat(Render_CPixelData& _roDest, const Render_CPixelData& _roSource, int _iLevel)
{
    const Render_SPixelFormat& roDest = _roDest.m_fn_roGetFormat();
    // These checks and the level check below come before the first write, so a false result leaves
    // the destination untouched.
    if (!m_fn_bCanConvertPixelData(_roSource.m_fn_roGetFormat(), roDest) ||
        _roDest.m_fn_uiGetWidth() != _roSource.m_fn_uiGetWidth() || _roDest.m_fn_uiGetHeight() != _roSource.m_fn_uiGetHeight() ||
        _roDest.m_fn_uiGetNumFaces() != _roSource.m_fn_uiGetNumFaces())
        return false;
    // Turns _iLevel into a half-open range: with 5 destination levels, -1 gives 0 to 5 and 2 gives
    // 2 to 3. Any negative value means the whole chain.
    const std::uint32_t uiFirst = _iLevel < 0 ? 0u : static_cast<std::uint32_t>(_iLevel);
    const std::uint32_t uiEnd = _iLevel < 0 ? _roDest.m_fn_uiGetNumLevels() : uiFirst + 1;
    if (uiEnd > _roSource.m_fn_uiGetNumLevels() || uiEnd > _roDest.m_fn_uiGetNumLevels())
        return false;
    for (std::uint32_t uiFace = 0; uiFace < _roDest.m_fn_uiGetNumFaces(); ++uiFace)
        for (std::uint32_t uiLevel = uiFirst; uiLevel < uiEnd; ++uiLevel)
        {
            // Equal formats are copied byte for byte, which is how blocks and palette indices
            // pass; the destination's level size holds for both because the sides match too. Other
            // pairs go through 0xAARRGGBB pixels.
            if (_roSource.m_fn_roGetFormat() == roDest)
                std::copy_n(_roSource.m_fn_pui8GetPixels(uiLevel, uiFace), _roDest.m_fn_uiGetSizeInBytes(uiLevel),
                            _roDest.m_fn_pui8GetPixels(uiLevel, uiFace));
            else
                fnStoreArgb(Render_fnLevelToArgb(_roSource, uiLevel, uiFace), roDest, _roDest.m_fn_pui8GetPixels(uiLevel, uiFace));
        }
    // The indices mean nothing without their colours, which are kept outside the levels, so the
    // palette goes along even when a single level is converted.
    if (roDest.m_eFormat == Render_EFormat::PAL8)
        _roDest.m_fn_rauiGetPalette() = _roSource.m_fn_rauiGetPalette();
    return true;
}

Render_PPixelData Render_CImageConverter::m_fn_poConvertPixelData(const Render_CPixelData& _roSource,
                                                                  const Render_SPixelFormat& _roDestFormat,
                                                                  Render_PPixelData _poDest, bool _bMipmap)
{
    if (!m_fn_bCanConvertPixelData(_roSource.m_fn_roGetFormat(), _roDestFormat))
        return nullptr;
    // A chain asked for a single level is built first, in 32 bits.
    Render_PPixelData poChain;
    const Render_CPixelData* poSource = &_roSource;
    if (_bMipmap && _roSource.m_fn_uiGetNumLevels() == 1 &&
        Render_CPixelData::m_fn_uiMaxLevels(_roSource.m_fn_uiGetWidth(), _roSource.m_fn_uiGetHeight()) > 1)
    {
        // The check above lets blocks through to the same blocks, but the chain is in 32 bits and
        // cannot be written back into them, so this is refused before the filtering work.
        if (!fnIsPlain(_roDestFormat))
            return nullptr;
        poChain = Render_fnBuildMipChain(_roSource);
        poSource = poChain.get();
    }
    // Measured against the chain when one was built: for 256x256 pixels it has 9 levels, so a
    // destination with one level is passed over for new pixel data. The caller must therefore use
    // the returned pointer, not the one it gave.
    const bool bReuse = _poDest != nullptr && _poDest->m_fn_uiGetWidth() == poSource->m_fn_uiGetWidth() &&
                        _poDest->m_fn_uiGetHeight() == poSource->m_fn_uiGetHeight() &&
                        _poDest->m_fn_uiGetNumLevels() == poSource->m_fn_uiGetNumLevels() &&
                        _poDest->m_fn_uiGetNumFaces() == poSource->m_fn_uiGetNumFaces() &&
                        _poDest->m_fn_roGetFormat() == _roDestFormat;
    Render_PPixelData poDest = bReuse ? _poDest
                                      : std::make_shared<Render_CPixelData>(poSource->m_fn_uiGetWidth(), poSource->m_fn_uiGetHeight(),
                                                                            _roDestFormat, poSource->m_fn_uiGetNumLevels(),
                                                                            poSource->m_fn_uiGetNumFaces());
    // The class name in the call bypasses an override of m_fn_bConvertPixelDataFormat in a derived
    // converter.
    if (!Render_CImageConverter::m_fn_bConvertPixelDataFormat(*poDest, *poSource, -1))
        return nullptr;
    return poDest;
}

void Render_CImageConverter::m_fn_vAddReader(std::unique_ptr<Render_CImageReader> _poReader)
{
    // Null is dropped here, so the loop over the readers can use each pointer untested.
    if (_poReader != nullptr)
        m_vecReaders.push_back(std::move(_poReader));
}

Render_PPixelData Render_CImageConverter::m_fn_poReadImageFile(const std::string& _strPath)
{
    // Readers are asked in the order they were added, and the first to accept the path decides the
    // result: when its open or read fails, no later reader is tried.
    for (const std::unique_ptr<Render_CImageReader>& rpoReader : m_vecReaders)
        if (rpoReader->m_fn_bCanReadFile(_strPath))
        {
            Render_CImageStream oStream = Render_CImageStream::m_fn_oOpen(_strPath);
            if (!VZ_CHECK(oStream.m_fn_bIsOpen(), Basic_fnFormat("Texture : '%s' cannot be opened", _strPath.c_str())))
                return nullptr;
            return rpoReader->m_fn_poReadFile(oStream);
        }
    VZ_REPORT("false", Basic_fnFormat("Texture : no reader reads '%s'", _strPath.c_str()));
    return nullptr;
}
