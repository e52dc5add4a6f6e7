// Render_CCursor: the mouse pointer the renderer draws itself over the frame: an image placed
// with its hot spot on the position, which stays inside a rectangle of the screen, and a show
// count (drawn while above 0) that showing raises and hiding lowers.
#pragma once

#include "render/RenderTextures.h"

#include "scene/RefObject.h"
#include "scene/ScreenSpaceCamera.h"

#include <cstdint>
#include <string>
#include <vector>

class Render_CRenderer;

// A rectangle of the screen in pixels: left and top inside, right and bottom just outside.
struct Render_SRect
{
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iRight = 0;
    int m_iBottom = 0;
};

// A picture file (TGA, BMP or DDS, through the program's image converter) read as 0xAARRGGBB
// pixels, top row first. False when it cannot be read (the converter reports why).
bool Render_fnReadImagePixels(const std::string& _strFile, int& _riWidth, int& _riHeight, std::vector<std::uint32_t>& _rvecPixels);

class Render_CCursor : public Scene_CRefObject
{
public:
    // The cursor of the image, hidden (show count 0), at the rectangle's top left; null after a
    // report when the image cannot be read. The renderer draws it later; the flags are kept.
    static Scene_TPointer<Render_CCursor> Create(Render_CRenderer* _poRenderer, const Render_SRect& _roRect, unsigned _uiFlags,
                                                 int _iHotSpotX, int _iHotSpotY, const char* _szImage);
    ~Render_CCursor() override;

    // Raises (true) or lowers (false) the show count; answers the new count.
    int Show(bool _bShow);
    int GetShow() const { return m_iShowCount; }
    // Places the hot spot at (x, y), kept inside the rectangle; the time is the caller's.
    void SetPosition(float _fTime, int _iX, int _iY);
    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    // Draws the image into the renderer's current target while the show count is above 0.
    void Draw(Render_CRenderer& _roRenderer);

    const Render_SRect& GetRect() const { return m_oRect; }
    int GetHotSpotX() const { return m_iHotSpotX; }
    int GetHotSpotY() const { return m_iHotSpotY; }
    unsigned GetFlags() const { return m_uiFlags; }
    const std::string& GetImage() const { return m_strImage; }
    Render_CPixelTexture* GetTexture() const { return m_spTexture.get(); }

private:
    Render_CCursor() = default;

    Render_SRect m_oRect;
    unsigned m_uiFlags = 0;
    int m_iHotSpotX = 0;
    int m_iHotSpotY = 0;
    std::string m_strImage;
    int m_iShowCount = 0;
    int m_iX = 0;
    int m_iY = 0;
    Scene_TPointer<Render_CPixelTexture> m_spTexture;
    Scene_TPointer<Scene_CScreenGeometry> m_spGeometry;
    Scene_TPointer<Scene_CScreenSpaceCamera> m_spCamera;
};
