// The image converter textures are loaded through: the readers of picture files, the choice of
// the pixel format a texture is kept in from its preferences, and the conversions between
// formats. This converter converts between the uncompressed formats (RGB24, RGBA32, and PAL8
// into either) and decodes the block forms; ConfigurableImageConverter adds compression. One
// converter is the program's, installed after the renderer is made.
#pragma once

#include "render/ImageReader.h"
#include "render/PixelData.h"

#include <memory>
#include <string>
#include <vector>

class Render_CImageConverter
{
public:
    virtual ~Render_CImageConverter() = default;

    // Converts the pixels into _roDestFormat: into _poDest when it has the sides, levels and
    // exactly that format, else into new pixel data. With _bMipmap, a source of one level gets
    // its box-filtered chain. Null when the conversion cannot be made.
    virtual Render_PPixelData m_fn_poConvertPixelData(const Render_CPixelData& _roSource, const Render_SPixelFormat& _roDestFormat,
                                                      Render_PPixelData _poDest, bool _bMipmap);
    // Converts one level of _roSource (-1: every level the destination has) into _roDest, of
    // the same sides.
    virtual bool m_fn_bConvertPixelDataFormat(Render_CPixelData& _roDest, const Render_CPixelData& _roSource, int _iLevel);
    virtual bool m_fn_bCanConvertPixelData(const Render_SPixelFormat& _roSource, const Render_SPixelFormat& _roDest) const;
    // The format a texture of these preferences keeps pixels of that format in.
    virtual Render_SPixelFormat m_fn_oFindClosestPixelFormat(const Render_SFormatPrefs& _roPrefs,
                                                             const Render_SPixelFormat& _roSource) const;

    void m_fn_vAddReader(std::unique_ptr<Render_CImageReader> _poReader);
    // The pixel data of a file, read by the first reader of its kind; null after a report
    // when none reads it or it cannot be read.
    Render_PPixelData m_fn_poReadImageFile(const std::string& _strPath);

    // The program's converter (null until one is installed).
    static Render_CImageConverter* m_fn_poGetCurrent();
    static void m_fn_vSetCurrent(std::unique_ptr<Render_CImageConverter> _poConverter);

private:
    std::vector<std::unique_ptr<Render_CImageReader>> m_vecReaders;
};
