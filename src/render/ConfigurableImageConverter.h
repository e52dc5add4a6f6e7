// The image converter that also compresses: pixel data asked for in DXT1, DXT3 or DXT5 is first
// converted into the intermediate 32-bit format (masks red 0x00FF0000, green 0x0000FF00, blue
// 0x000000FF, alpha 0xFF000000), then compressed level by level by our own encoder, each level
// through a grid of sides rounded up to multiples of 4 whose extra rows and columns are zero.
// A preferred compressed layout chooses DXT1, or DXT3 for a source with alpha whose alpha
// preference is neither none nor binary; DXT5 is never chosen.
#pragma once

#include "render/ImageConverter.h"

#include <memory>

class ConfigurableImageConverter : public Render_CImageConverter
{
public:
    // The converter; it needs nothing of the machine, so it is always made.
    static std::unique_ptr<ConfigurableImageConverter> m_fn_poCreate();

    Render_PPixelData m_fn_poConvertPixelData(const Render_CPixelData& _roSource, const Render_SPixelFormat& _roDestFormat,
                                              Render_PPixelData _poDest, bool _bMipmap) override;
    bool m_fn_bConvertPixelDataFormat(Render_CPixelData& _roDest, const Render_CPixelData& _roSource, int _iLevel) override;
    bool m_fn_bCanConvertPixelData(const Render_SPixelFormat& _roSource, const Render_SPixelFormat& _roDest) const override;
    Render_SPixelFormat m_fn_oFindClosestPixelFormat(const Render_SFormatPrefs& _roPrefs,
                                                     const Render_SPixelFormat& _roSource) const override;

    const Render_SPixelFormat& m_fn_roGetIntermediateFormat() const { return m_oIntermediate; }

private:
    ConfigurableImageConverter() = default;
    // Compresses _roSource (in the intermediate format) into _roDest: one level, or every level
    // of the destination for -1. False when the sides, levels or formats do not allow it.
    bool m_fn_bCompress(Render_CPixelData& _roDest, const Render_CPixelData& _roSource, int _iLevel) const;

    Render_SPixelFormat m_oIntermediate = Render_SPixelFormat::m_fn_oRGBA32();
};
