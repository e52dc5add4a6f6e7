// The program's mouse pointer over the 3D picture. The game's window object holds one GFCursor
// and drives it from the framework's signals: GFSetCursorTexture makes it from an image with
// the window's render size and a hot spot at (0, 0), GFOnSetCursor shows it, GFOnMouseMove
// moves it and GFOnFrame3 draws it. Two kinds:
// - GFSoftwareCursor: drawn by the renderer at the end of the frame (Render_CCursor);
// - GFHardwareCursor: the window's colour pointer, which the system moves and draws itself;
//   its images are read once each and kept by name until it goes.
// Failures are reported and the program goes on.
#pragma once

#include "render/Cursor.h"

#include "devices/video/Windows.h"
#include "scene/RefObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Render_CRenderer;

class GFCursor
{
public:
    virtual ~GFCursor() = default;
    // Makes the pointer from the image (width and height: the screen it moves over); answers
    // the show count for the software cursor, 1 when shown for the hardware one, 0 on failure.
    virtual int Create(Render_CRenderer* _poRenderer, const char* _szImage, int _iWidth, int _iHeight, int _iHotSpotX,
                       int _iHotSpotY) = 0;
    virtual void Show(int _iFlag) = 0;
    virtual void Draw() = 0;
    // Client coordinates of the render window.
    virtual void SetPosition(float _fX, float _fY) = 0;
};

class GFSoftwareCursor : public GFCursor
{
public:
    // Replaces the drawn pointer by one of the image and shows it; the previous one stays when
    // the image cannot be read.
    int Create(Render_CRenderer* _poRenderer, const char* _szImage, int _iWidth, int _iHeight, int _iHotSpotX,
               int _iHotSpotY) override;
    // Shows or hides, only while the pointer is not shown (show count not above 0).
    void Show(int _iFlag) override;
    // Into the renderer it was made with, while that renderer is in a target.
    void Draw() override;
    // Whole pixels, truncated toward zero.
    void SetPosition(float _fX, float _fY) override;

    Render_CCursor* GetCursor() const { return m_spCursor.get(); }

private:
    Scene_TPointer<Render_CCursor> m_spCursor;
    Render_CRenderer* m_poRenderer = nullptr;
};

class GFHardwareCursor : public GFCursor
{
public:
    // Reads an image as 0xAARRGGBB pixels, top row first; false when it cannot.
    using TImageReader = std::function<bool(const std::string& _strImage, int& _riWidth, int& _riHeight,
                                            std::vector<std::uint32_t>& _rvecPixels)>;

    // Images read through the program's image converter, or the reader given.
    explicit GFHardwareCursor(TImageReader _fnReader = &Render_fnReadImagePixels) : m_fnReader(std::move(_fnReader)) {}
    GFHardwareCursor(const GFHardwareCursor&) = delete;
    GFHardwareCursor& operator=(const GFHardwareCursor&) = delete;
    // Releases every pointer made (the window's pointer is taken back first when it is one).
    ~GFHardwareCursor() override;

    // The pointer of the image (read the first time only) with the hot spot, set on the window
    // and shown; width and height are not used.
    int Create(Render_CRenderer* _poRenderer, const char* _szImage, int _iWidth, int _iHeight, int _iHotSpotX,
               int _iHotSpotY) override;
    // Shows (the pointer made last becomes the window's again) or hides the window's pointer.
    void Show(int _iFlag) override;
    // The system draws and moves the pointer itself.
    void Draw() override {}
    void SetPosition(float, float) override {}

    std::size_t GetNumImages() const { return m_mapImages.size(); }
    // The pointer made last (null before one is made).
    Plat_HCursor GetPointer() const { return m_hPointer; }

private:
    // An image read: its pixels and sides, and the pointer made of it for a hot spot.
    struct SImage
    {
        int m_iWidth = 0;
        int m_iHeight = 0;
        std::vector<std::uint32_t> m_vecPixels;
        std::map<std::pair<int, int>, Plat_HCursor> m_mapPointers;
    };

    TImageReader m_fnReader;
    Render_CRenderer* m_poRenderer = nullptr;
    std::map<std::string, SImage> m_mapImages;
    Plat_HCursor m_hPointer = nullptr;
};
