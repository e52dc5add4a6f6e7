// The DDS reader of the texture quality.
#include "render/ConfigurableDDSReader.h"

#include "core/basic/Assert.h"

#include <algorithm>

// The base reader parses the header first; this override then advances the stream past the largest
// levels and shrinks m_oHeader to match.
bool ConfigurableDDSReader::m_fn_bReadHeader(Render_CImageStream& _roStream, std::uint32_t& _ruiWidth, std::uint32_t& _ruiHeight,
                                             Render_SPixelFormat& _roFormat, bool& _rbMipmapped)
{
    if (!Render_CDDSReader::m_fn_bReadHeader(_roStream, _ruiWidth, _ruiHeight, _roFormat, _rbMipmapped))
        return false;
    if (m_uiQuality == 0 || !_rbMipmapped)
        return true;
    if (std::min(m_oHeader.m_uiWidth, m_oHeader.m_uiHeight) <= 64)
        return true;
    // Levels to drop, with at least one left: at quality 2, a file of two levels loses one.
    // Qualities above 2 drop none.
    std::uint32_t uiSkip = 0;
    if (m_uiQuality == 1)
        uiSkip = m_oHeader.m_uiLevels > 1 ? 1 : 0;
    else if (m_uiQuality == 2)
        uiSkip = m_oHeader.m_uiLevels > 2 ? 2 : (m_oHeader.m_uiLevels > 1 ? 1 : 0);
    if (m_oHeader.m_eFormat != Pic_EDdsFormat::DXT1 && m_oHeader.m_eFormat != Pic_EDdsFormat::DXT3 &&
        m_oHeader.m_eFormat != Pic_EDdsFormat::DXT5)
    {
        VZ_REPORT("falsex", "Le format du DDS n'est pas reconnu par le ConfigurableDDSReader");
        return true;
    }
    // The header changes only after a successful skip. For example, a DXT1 file of 256x128 with 9
    // levels at quality 2 skips 16384 and then 4096 bytes, leaving 64x32 with 7 levels.
    for (std::uint32_t i = 0; i < uiSkip; ++i)
    {
        // The level's bytes as stored: whole blocks (the same as bits x width x height / 8 for
        // sides that are multiples of 4).
        if (!_roStream.m_fn_bSkip(Pic_fnDdsLevelSize(m_oHeader.m_eFormat, m_oHeader.m_uiWidth, m_oHeader.m_uiHeight)))
            break;
        --m_oHeader.m_uiLevels;
        m_oHeader.m_uiWidth /= 2;
        m_oHeader.m_uiHeight /= 2;
        ++m_uiSkippedLevels;
    }
    return true;
}
