// Texts drawn into pictures and compressed with their mipmaps.
#include "render/TextPicture.h"

#include "picture/DxtCodec.h"
#include "render/RenderTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Pixels are packed with alpha at shift 24, red at 16, green at 8 and blue at 0: 0x80FF0000 gives
// 128 at shift 24 and 255 at shift 16.
std::uint32_t fnChannel(std::uint32_t _uiPixel, int _iShift) { return (_uiPixel >> _iShift) & 0xFFu; }

// Clamps before scaling, so a tint above 1 cannot spill into the next channel: 1.5 gives 255, and
// 0.5 gives 127.5, rounded to 128.
std::uint32_t fnToByte(float _fValue)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(_fValue, 0.0f, 1.0f) * 255.0f));
}

// A tinted texel laid over what the picture holds (alpha blending, the picture's own alpha kept
// as the coverage of both).
std::uint32_t fnOver(std::uint32_t _uiDest, std::uint32_t _uiTexel, const Scene_CColor& _roColor)
{
    const float fSrcAlpha = static_cast<float>(fnChannel(_uiTexel, 24)) / 255.0f * _roColor.a;
    // Besides saving work, this keeps fOutAlpha above zero for the division below.
    if (fSrcAlpha <= 0.0f)
        return _uiDest;
    const float fDestAlpha = static_cast<float>(fnChannel(_uiDest, 24)) / 255.0f;
    // A full texel with a colour alpha of 0.5 over an opaque pixel gives 0.5 + 1 * 0.5 = 1, so
    // opaque stays opaque.
    const float fOutAlpha = fSrcAlpha + fDestAlpha * (1.0f - fSrcAlpha);
    const float afTint[3] = {_roColor.r, _roColor.g, _roColor.b};
    std::uint32_t uiOut = fnToByte(fOutAlpha) << 24;
    for (int c = 0; c < 3; ++c)
    {
        // c counts red, green, blue, giving the shifts 16, 8 and 0.
        const int iShift = 16 - 8 * c;
        const float fSrc = static_cast<float>(fnChannel(_uiTexel, iShift)) / 255.0f * afTint[c];
        const float fDest = static_cast<float>(fnChannel(_uiDest, iShift)) / 255.0f;
        // Dividing by the joint coverage keeps the colour unmultiplied by alpha. Over an empty
        // pixel the source alpha cancels out, so half-covered glyph edges keep the full tint
        // instead of darkening.
        const float fOut = (fSrc * fSrcAlpha + fDest * fDestAlpha * (1.0f - fSrcAlpha)) / fOutAlpha;
        uiOut |= fnToByte(fOut) << iShift;
    }
    return uiOut;
}

} // namespace

// Draws the text centred in a picture that starts fully transparent. Sizes of zero or less give an
// empty vector, while unusable glyph pixels give a transparent picture of the size asked for.
std::vector<std::uint32_t> Render_fnDrawTextPixels(const Render_CFont& _roFont, std::string_view _oText, const Scene_CColor& _roColor,
                                                   int _iWidth, int _iHeight)
{
    if (_iWidth <= 0 || _iHeight <= 0)
        return {};
    std::vector<std::uint32_t> vecPixels(static_cast<std::size_t>(_iWidth) * static_cast<std::size_t>(_iHeight), 0u);
    const Render_CPixelTexture* poGlyphs = _roFont.GetTexture();
    const Pic_CNffFont& roNff = _roFont.GetNffFont();
    const int iTextureWidth = static_cast<int>(roNff.m_fn_uiGetTextureWidth());
    const int iTextureHeight = static_cast<int>(roNff.m_fn_uiGetTextureHeight());
    // The glyph pixels are indexed below with the font's own width and height, so an image of
    // another size would be read at wrong places or past its end.
    if (poGlyphs == nullptr || poGlyphs->GetPixels().size() != static_cast<std::size_t>(iTextureWidth) * static_cast<std::size_t>(iTextureHeight))
        return vecPixels;
    const std::vector<std::uint32_t>& rvecGlyphs = poGlyphs->GetPixels();
    // The centre is halved in integers: a picture 101 wide is centred on 50.
    for (const Render_SGlyphPlace& roPlace :
         _roFont.LayOut(_oText, static_cast<float>(_iWidth / 2), static_cast<float>(_iHeight / 2), true))
    {
        // Turns the glyph's texture fraction back into a texel column. Rounding matters because a
        // product such as 36.9999 must give 37, where a plain cast would give 36.
        const int iSourceLeft = static_cast<int>(std::lround(roPlace.m_poGlyph->m_fLeft * static_cast<float>(iTextureWidth)));
        const int iSourceTop = static_cast<int>(std::lround(roPlace.m_poGlyph->m_fTop * static_cast<float>(iTextureHeight)));
        // One texel goes to one pixel, without scaling.
        for (int y = 0; y < roPlace.m_iHeight; ++y)
            for (int x = 0; x < roPlace.m_iWidth; ++x)
            {
                const int iDestX = roPlace.m_iLeft + x;
                const int iDestY = roPlace.m_iTop + y;
                const int iSourceX = iSourceLeft + x;
                const int iSourceY = iSourceTop + y;
                // Clips each pixel against both images, so a text too large for the picture loses
                // its edges instead of writing outside or into a neighbouring row.
                if (iDestX < 0 || iDestY < 0 || iDestX >= _iWidth || iDestY >= _iHeight || iSourceX < 0 || iSourceY < 0 ||
                    iSourceX >= iTextureWidth || iSourceY >= iTextureHeight)
                    continue;
                std::uint32_t& ruiDest = vecPixels[static_cast<std::size_t>(iDestY) * static_cast<std::size_t>(_iWidth) + static_cast<std::size_t>(iDestX)];
                // Blends with what is already there, so where two glyph boxes overlap the
                // transparent texels of the later one do not erase the earlier.
                ruiDest = fnOver(ruiDest, rvecGlyphs[static_cast<std::size_t>(iSourceY) * static_cast<std::size_t>(iTextureWidth) +
                                                     static_cast<std::size_t>(iSourceX)],
                                 _roColor);
            }
    }
    return vecPixels;
}

Render_PPixelData Render_fnCompressDxtChain(Pic_EDxt _eDxt, const std::vector<std::uint32_t>& _vecPixels, std::uint32_t _uiWidth,
                                            std::uint32_t _uiHeight)
{
    // The copy below takes its length from the vector, so the count must match the size exactly; a
    // 4 by 4 picture needs 16 pixels.
    if (_uiWidth == 0 || _uiHeight == 0 || _vecPixels.size() != static_cast<std::size_t>(_uiWidth) * _uiHeight)
        return nullptr;
    Render_CPixelData oTop(_uiWidth, _uiHeight, Render_SPixelFormat::m_fn_oRGBA32());
    std::memcpy(oTop.m_fn_pui8GetPixels(0), _vecPixels.data(), _vecPixels.size() * sizeof(std::uint32_t));
    // The smaller levels are made from the uncompressed pixels and each is then encoded on its
    // own, so no level inherits the compression losses of the one above.
    const Render_PPixelData poChain = Render_fnBuildMipChain(oTop);
    if (!poChain)
        return nullptr;
    const std::uint32_t uiLevels = poChain->m_fn_uiGetNumLevels();
    // Whatever is neither DXT1 nor DXT3 is stored as DXT5.
    const Render_SPixelFormat oFormat = _eDxt == Pic_EDxt::DXT1   ? Render_SPixelFormat::m_fn_oDXT1()
                                        : _eDxt == Pic_EDxt::DXT3 ? Render_SPixelFormat::m_fn_oDXT3()
                                                                  : Render_SPixelFormat::m_fn_oDXT5();
    // Made with the chain's own level count, so the same index means the same level in both during
    // the loop.
    auto poCompressed = std::make_shared<Render_CPixelData>(_uiWidth, _uiHeight, oFormat, uiLevels);
    for (std::uint32_t uiLevel = 0; uiLevel < uiLevels; ++uiLevel)
    {
        const std::vector<std::uint32_t> vecLevel = Render_fnLevelToArgb(*poChain, uiLevel);
        // The sizes are those of the level, not of the whole picture. The blocks cover 4 by 4
        // pixels, so a level of 2 by 2 still fills a whole one.
        Pic_fnEncodeDxt(_eDxt, vecLevel.data(), poChain->m_fn_uiGetWidth(uiLevel), poChain->m_fn_uiGetHeight(uiLevel),
                        poCompressed->m_fn_pui8GetPixels(uiLevel));
    }
    return poCompressed;
}

Render_PPixelData Render_fnCompressDxt5Chain(const std::vector<std::uint32_t>& _vecPixels, std::uint32_t _uiWidth, std::uint32_t _uiHeight)
{
    // Returns null under the same conditions as the general function.
    return Render_fnCompressDxtChain(Pic_EDxt::DXT5, _vecPixels, _uiWidth, _uiHeight);
}
