// Picture sprite maps: the scan of a picture's marker pixels into quads.
#include "picture/SpriteMap.h"

#include "picture/TgaPicture.h"

#include "core/basic/Assert.h"
#include "core/file/File.h"

namespace {

bool fnIsComplete(const Pic_SQuad& _roQuad)
{
    return _roQuad.m_bStarted != 0 && _roQuad.m_bEnded != 0;
}

} // namespace

Pic_CSpriteMap::Pic_CSpriteMap(const char* _sTga) : m_oBlock(MEM_eBlockMode_WithFree, 0x500000, "TgaTools Memory Block")
{
    if (_sTga == nullptr)
    {
        VZ_REPORT("_sTga !=NULL", "TGATOOLS : Bad texture name !");
        return;
    }
    Pic_CTGA oReader;
    Pic_CLoadOptions oOptions;
    auto* p_ui32Pixels = static_cast<std::uint32_t*>(m_oBlock.m_fn_pAlloc(PIC_MAX_PIXELS * sizeof(std::uint32_t)));
    if (p_ui32Pixels == nullptr)
        return;
    if (oReader.m_fn_eLoad(_sTga, C_File_eLocation_PLAIN, p_ui32Pixels, 1024, 1024, 0, 0, &oOptions, nullptr,
                           nullptr) != Pic_eResult_Failed)
        m_fn_vScan(p_ui32Pixels, oOptions.m_uiWidth, oOptions.m_uiHeight);
    m_oBlock.m_fn_vFree(p_ui32Pixels);
}

void Pic_CSpriteMap::m_fn_vScan(const std::uint32_t* _p_ui32Pixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    const float fWidth = static_cast<float>(_uiWidth);
    const float fHeight = static_cast<float>(_uiHeight);
    // Rows from the top of the picture, which is the last row of the bottom-up buffer.
    for (std::uint32_t uiRow = 0; uiRow < _uiHeight; ++uiRow)
    {
        int iIndex = 0;
        while (iIndex < PIC_SPRITE_QUAD_RECORDS && fnIsComplete(m_aoQuads[iIndex]))
            ++iIndex;
        if (!(iIndex < PIC_SPRITE_MAX_QUADS))
        {
            VZ_REPORT("iIndex < 256", "TGATOOLS : Too much Quad (max 256) !");
            break;
        }
        const std::uint32_t* pRow = _p_ui32Pixels + static_cast<std::size_t>(_uiHeight - 1 - uiRow) * _uiWidth;
        // Once the row's markers pass the last quad counted, the rest of the row is left: the
        // next row reports the excess.
        for (std::uint32_t x = 0; x < _uiWidth && iIndex < PIC_SPRITE_MAX_QUADS; ++x)
        {
            const float fX = static_cast<float>(x);
            if ((pRow[x] & 0x00FFFFFFu) == PIC_SPRITE_MARKER)
            {
                Pic_SQuad& roQuad = m_aoQuads[iIndex];
                if (roQuad.m_bStarted == 0)
                {
                    roQuad.m_fLeft = fX / fWidth;
                    roQuad.m_fTop = static_cast<float>(uiRow) / fHeight;
                    roQuad.m_bStarted = 1;
                }
                else if (roQuad.m_bEnded == 0)
                {
                    roQuad.m_fRight = (fX + 1.0f) / fWidth;
                    roQuad.m_fBottom = static_cast<float>(uiRow + 1) / fHeight;
                    roQuad.m_bEnded = 1;
                }
                ++iIndex;
                while (iIndex < PIC_SPRITE_MAX_QUADS && fnIsComplete(m_aoQuads[iIndex]))
                    ++iIndex;
            }
            // A quad started further right in an earlier row takes the markers from here on.
            if (iIndex + 1 < PIC_SPRITE_MAX_QUADS && m_aoQuads[iIndex + 1].m_bStarted != 0 &&
                m_aoQuads[iIndex + 1].m_fLeft <= fX / fWidth)
                ++iIndex;
        }
    }
    m_iNbQuads = 0;
    while (m_iNbQuads < PIC_SPRITE_MAX_QUADS && fnIsComplete(m_aoQuads[m_iNbQuads]))
        ++m_iNbQuads;
}

const Pic_SQuad* Pic_CSpriteMap::m_fn_poGetQuad(int _iIndex) const
{
    return _iIndex >= 0 && _iIndex < m_iNbQuads ? &m_aoQuads[_iIndex] : nullptr;
}
