// Test support for the menu sprites: a container whose every value a test sets, a font file
// written field by field with glyphs of given pixel widths, and an engine over the recording
// device.
#pragma once

#include "gui/menu/MenuEngine.h"
#include "gui/menu/MenuSpriteContainer.h"

#include "gui/draw/FakeDevice.h"
#include "picture/NffTestSupport.h"
#include "picture/PictureTestSupport.h"

#include <string>
#include <vector>

class FakeContainer : public Menu_ISpriteContainer
{
public:
    float m_fn_fGetAbsoluteX() const override { return m_fX; }
    float m_fn_fGetAbsoluteY() const override { return m_fY; }
    float m_fn_fGetWidth() const override { return m_fWidth; }
    float m_fn_fGetHeight() const override { return m_fHeight; }
    float m_fn_fGetHotSpotX() const override { return m_fHotX; }
    float m_fn_fGetHotSpotY() const override { return m_fHotY; }
    float m_fn_fGetScale() const override { return m_fScale; }
    std::int32_t m_fn_iGetAlignX() const override { return m_iAlignX; }
    std::int32_t m_fn_iGetAlignY() const override { return m_iAlignY; }
    float m_fn_fGetLetterSpacing() const override { return m_fLetterSpacing; }
    float m_fn_fGetLineSpacing() const override { return m_fLineSpacing; }
    bool m_fn_bClips() const override { return m_bClips; }
    Menu_SClipRect m_fn_oGetClipRect() const override { return m_oClip; }
    std::uint32_t m_fn_uiGetSpriteColor() const override { return m_uiSpriteColor; }
    std::uint32_t m_fn_uiGetComponentColor() const override { return m_uiComponentColor; }

    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fHotX = 0.0f;
    float m_fHotY = 0.0f;
    float m_fScale = 1.0f;
    std::int32_t m_iAlignX = 0;
    std::int32_t m_iAlignY = 0;
    float m_fLetterSpacing = 0.0f;
    float m_fLineSpacing = 0.0f;
    bool m_bClips = false;
    Menu_SClipRect m_oClip;
    std::uint32_t m_uiSpriteColor = 0xFFFFFFFFu;
    std::uint32_t m_uiComponentColor = 0xFFFFFFFFu;
};

// A font of the space and the given characters, each glyph as many pixels wide as asked, all
// _iHeight pixels tall, side by side in a 256-pixel-wide texture.
inline void fnWriteMenuFont(const std::string& _strPath, const std::u16string& _strCodes, const std::vector<int>& _vecWidths,
                            int _iHeight = 16)
{
    SNffLayout oLayout;
    oLayout.m_uiTextureWidth = 256;
    oLayout.m_uiTextureHeight = static_cast<std::uint32_t>(_iHeight);
    oLayout.m_uiCharHeight = static_cast<std::uint32_t>(_iHeight);
    oLayout.m_auiSizes[0] = 256;
    oLayout.m_auiSizes[1] = static_cast<std::uint32_t>(_iHeight);
    oLayout.m_vecPixels.assign(256u * static_cast<std::size_t>(_iHeight) * 4u, 0xFF);
    int iX = 0;
    for (std::size_t i = 0; i < _strCodes.size(); ++i)
    {
        oLayout.m_vecCodes.push_back(_strCodes[i]);
        const int iWidth = _vecWidths[i];
        oLayout.m_vecGlyphs.push_back({static_cast<float>(iX) / 256.0f, 0.0f, static_cast<float>(iX + iWidth) / 256.0f, 1.0f});
        iX += iWidth;
    }
    fnWritePicFile(_strPath, fnNffBytes(oLayout));
}

// An engine over a recording device, its viewport of the size asked.
class MenuTestEngine
{
public:
    explicit MenuTestEngine(int _iWidth = 1024, int _iHeight = 768)
    {
        Menu_CViewport oViewport;
        oViewport.m_iWidth = _iWidth;
        oViewport.m_iHeight = _iHeight;
        m_oEngine.m_fn_vInit(&m_oDevice, &oViewport, 128, 65535, 32, 1.0f, 3000.0f, 1);
    }
    std::size_t m_fn_uiCount(std::int32_t _iCode) const { return m_oDevice.m_fn_uiCount(_iCode); }

    FakeDevice m_oDevice;
    Menu_CEngine m_oEngine;
};
