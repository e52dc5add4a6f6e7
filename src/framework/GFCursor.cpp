/*
 * Provides two mouse pointers: one the renderer draws, and one handed to the window layer as a
 * colour cursor. The drawn one is replaced by each successful Create and does nothing in Draw or
 * SetPosition before that. The window's one keeps each image it has read by name, with one pointer
 * handle per hot spot, so returning to an earlier pointer needs no new read; its destructor
 * destroys the handles.
 */
#include "framework/GFCursor.h"

#include "render/Renderer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

// ---- The drawn pointer ------------------------------------------------------------------------

int GFSoftwareCursor::Create(Render_CRenderer* _poRenderer, const char* _szImage, int _iWidth, int _iHeight, int _iHotSpotX,
                             int _iHotSpotY)
{
    const Render_SRect oRect{0, 0, _iWidth, _iHeight};
    Scene_TPointer<Render_CCursor> spCursor = Render_CCursor::Create(_poRenderer, oRect, 0, _iHotSpotX, _iHotSpotY, _szImage);
    // A failed creation leaves the previous cursor and renderer in use.
    if (!spCursor)
        return 0;
    m_spCursor = spCursor;
    m_poRenderer = _poRenderer;
    return m_spCursor->Show(true);
}

void GFSoftwareCursor::Show(int _iFlag)
{
    if (m_spCursor && m_spCursor->GetShow() <= 0)
        m_spCursor->Show(_iFlag != 0);
}

void GFSoftwareCursor::Draw()
{
    if (m_spCursor && m_poRenderer != nullptr)
        m_spCursor->Draw(*m_poRenderer);
}

void GFSoftwareCursor::SetPosition(float _fX, float _fY)
{
    if (m_spCursor)
        m_spCursor->SetPosition(0.0f, static_cast<int>(_fX), static_cast<int>(_fY));
}

// ---- The window's pointer ---------------------------------------------------------------------

GFHardwareCursor::~GFHardwareCursor()
{
    for (auto& [strName, roImage] : m_mapImages)
        for (auto& [oHotSpot, hPointer] : roImage.m_mapPointers)
        {
            // The current pointer is taken off before its handle is destroyed, so the window layer
            // is not left holding a dead one.
            if (Plat_fnGetCursor() == hPointer)
                Plat_fnSetCursor(nullptr);
            Plat_fnDestroyCursor(hPointer);
        }
    m_mapImages.clear();
    m_hPointer = nullptr;
}

int GFHardwareCursor::Create(Render_CRenderer* _poRenderer, const char* _szImage, int /*_iWidth*/, int /*_iHeight*/, int _iHotSpotX,
                             int _iHotSpotY)
{
    m_poRenderer = _poRenderer;
    const std::string strImage = _szImage != nullptr ? _szImage : "";
    auto itImage = m_mapImages.find(strImage);
    if (itImage == m_mapImages.end())
    {
        SImage oImage;
        // An unset reader counts as a failed read. Nothing is stored on failure, so the next
        // Create with this name tries again.
        if (!m_fnReader || !m_fnReader(strImage, oImage.m_iWidth, oImage.m_iHeight, oImage.m_vecPixels))
        {
            VZ_REPORT("spMouseTexture", Basic_fnFormat("Unable to create mouse texture : %s!", strImage.c_str()));
            return 0;
        }
        itImage = m_mapImages.emplace(strImage, std::move(oImage)).first;
    }
    SImage& roImage = itImage->second;
    // Looking up a new hot spot inserts a null handle; being a reference, rhPointer then stores
    // the created handle straight into the map.
    Plat_HCursor& rhPointer = roImage.m_mapPointers[{_iHotSpotX, _iHotSpotY}];
    if (rhPointer == nullptr)
        rhPointer = Plat_fnCreateColorCursor(roImage.m_iWidth, roImage.m_iHeight, _iHotSpotX, _iHotSpotY, roImage.m_vecPixels.data());
    if (rhPointer == nullptr)
    {
        // Removes the null entry, which ends the life of what rhPointer refers to; it must not be
        // used after this.
        roImage.m_mapPointers.erase({_iHotSpotX, _iHotSpotY});
        VZ_REPORT("SUCCEEDED(hr)", Basic_fnFormat("Unable to set hardware cursor properties (%s, %dx%d, hot spot %d, %d)", strImage.c_str(),
                                                  roImage.m_iWidth, roImage.m_iHeight, _iHotSpotX, _iHotSpotY));
        return 0;
    }
    // Set before Show, which installs m_hPointer.
    m_hPointer = rhPointer;
    Show(1);
    return 1;
}

void GFHardwareCursor::Show(int _iFlag)
{
    // The window's pointer cannot fail to show.
    if (_iFlag != 0 && m_hPointer != nullptr)
        Plat_fnSetCursor(m_hPointer);
    Plat_fnShowCursor(_iFlag != 0);
}
