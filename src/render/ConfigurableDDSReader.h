// The DDS reader that follows the graphic configuration's texture quality: at quality 1 a file
// with mip levels loses its largest level, at quality 2 its two largest (one when it has only
// two), so lower settings read and upload less. The levels are skipped while the header is read,
// before any pixel is, and only for files whose smaller side exceeds 64 pixels. Only the block
// forms are reduced: a file of another format is reported and loaded whole.
#pragma once

#include "render/DdsReader.h"

class ConfigurableDDSReader : public Render_CDDSReader
{
public:
    ConfigurableDDSReader() = default;
    explicit ConfigurableDDSReader(std::uint32_t _uiQuality) : m_uiQuality(_uiQuality) {}

    bool m_fn_bReadHeader(Render_CImageStream& _roStream, std::uint32_t& _ruiWidth, std::uint32_t& _ruiHeight,
                          Render_SPixelFormat& _roFormat, bool& _rbMipmapped) override;
    virtual void m_fn_vSetQuality(std::uint32_t _uiQuality) { m_uiQuality = _uiQuality; }
    std::uint32_t m_fn_uiGetQuality() const { return m_uiQuality; }

private:
    std::uint32_t m_uiQuality = 0; // 0: full size
};
