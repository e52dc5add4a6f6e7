/*
 * Reads a picture through the installed image converter and draws it as a mouse pointer. Create
 * builds the whole small scene once: a pixel texture, a screen geometry with one rectangle that
 * shows it, and a camera that holds the geometry. Show and SetPosition only change the count and
 * the position; Draw turns these into the rectangle's place just before rendering, so moves
 * between two frames cost no scene work.
 */
#include "render/Cursor.h"

#include "render/ImageConverter.h"
#include "render/Renderer.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/file/InstallationFiles.h"
#include "scene/TexturingProperty.h"

#include <algorithm>

bool Render_fnReadImagePixels(const std::string& _strFile, int& _riWidth, int& _riHeight, std::vector<std::uint32_t>& _rvecPixels)
{
    // The results are emptied first, so a missing converter or an unreadable file leaves zero
    // sides and no pixels.
    _riWidth = 0;
    _riHeight = 0;
    _rvecPixels.clear();
    Render_CImageConverter* poConverter = Render_CImageConverter::m_fn_poGetCurrent();
    if (!VZ_CHECK(poConverter != nullptr, "Texture : no image converter is installed"))
        return false;
    const Render_PPixelData poData = poConverter->m_fn_poReadImageFile(_strFile);
    if (poData == nullptr)
        return false;
    _rvecPixels = Render_fnLevelToArgb(*poData, 0);
    _riWidth = static_cast<int>(poData->m_fn_uiGetWidth());
    _riHeight = static_cast<int>(poData->m_fn_uiGetHeight());
    // Callers build a texture from these values, so the pixel count must equal width times height
    // and must not be 0.
    return _rvecPixels.size() == static_cast<std::size_t>(_riWidth) * static_cast<std::size_t>(_riHeight) && !_rvecPixels.empty();
}

Render_CCursor::~Render_CCursor() = default;

Scene_TPointer<Render_CCursor> Render_CCursor::Create(Render_CRenderer* /*_poRenderer*/, const Render_SRect& _roRect, unsigned _uiFlags,
                                                     int _iHotSpotX, int _iHotSpotY, const char* _szImage)
{
    // A std::string must not be built from a null pointer, so a null name becomes an empty one.
    const std::string strImage = _szImage != nullptr ? _szImage : "";
    int iWidth = 0;
    int iHeight = 0;
    std::vector<std::uint32_t> vecPixels;
    if (!VZ_CHECK(Render_fnReadImagePixels(strImage, iWidth, iHeight, vecPixels),
                  Basic_fnFormat("Cursor : the image '%s' cannot be read", strImage.c_str())))
    {
        File_fnNoteIfInstallationFile(strImage, "picture");
        return nullptr;
    }
    Scene_TPointer<Render_CCursor> spCursor = new Render_CCursor();
    spCursor->m_oRect = _roRect;
    spCursor->m_uiFlags = _uiFlags;
    spCursor->m_iHotSpotX = _iHotSpotX;
    spCursor->m_iHotSpotY = _iHotSpotY;
    spCursor->m_strImage = strImage;
    spCursor->m_iX = _roRect.m_iLeft;
    spCursor->m_iY = _roRect.m_iTop;
    spCursor->m_spTexture = new Render_CPixelTexture(iWidth, iHeight, std::move(vecPixels));
    spCursor->m_spGeometry = new Scene_CScreenGeometry();
    auto* poTexturing = new Scene_CTexturingProperty();
    Scene_CTextureMap oMap;
    oMap.m_spTexture = spCursor->m_spTexture.get();
    // Draw gives the rectangle the texture's own size, so nearest filtering shows the pixels
    // unblended, and clamping keeps opposite edges from wrapping in.
    oMap.m_eFilter = Scene_CTextureMap::eNearest;
    oMap.m_eClamp = Scene_CTextureMap::eClampST;
    poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
    spCursor->m_spGeometry->AttachProperty(poTexturing);
    spCursor->m_spGeometry->UpdateProperties();
    // Draw takes the front of this list without a test, so the one rectangle must exist from here
    // on.
    spCursor->m_spGeometry->m_vecRects.resize(1);
    spCursor->m_spCamera = new Scene_CScreenSpaceCamera();
    spCursor->m_spCamera->AddScreenGeometry(spCursor->m_spGeometry.get());
    return spCursor;
}

// The count has no floor: from 0, one hide gives -1, and two shows are then needed before the
// cursor is drawn.
int Render_CCursor::Show(bool _bShow)
{
    m_iShowCount += _bShow ? 1 : -1;
    return m_iShowCount;
}

void Render_CCursor::SetPosition(float /*_fTime*/, int _iX, int _iY)
{
    // The right edge lies outside, so with left 0 and right 800 an x of 900 becomes 799. The inner
    // max keeps the upper bound from falling below the lower one in an empty rectangle, which
    // std::clamp does not allow.
    m_iX = std::clamp(_iX, m_oRect.m_iLeft, std::max(m_oRect.m_iLeft, m_oRect.m_iRight - 1));
    m_iY = std::clamp(_iY, m_oRect.m_iTop, std::max(m_oRect.m_iTop, m_oRect.m_iBottom - 1));
}

void Render_CCursor::Draw(Render_CRenderer& _roRenderer)
{
    if (m_iShowCount <= 0 || !_roRenderer.IsInRenderTarget())
        return;
    Scene_CScreenRect& roRect = m_spGeometry->m_vecRects.front();
    // The image is shifted so that its hot spot lands on the position: hot spot (4, 2) at (100,
    // 50) puts the corner at (96, 48). Near the left or top edge of the screen the corner can be
    // negative.
    roRect.m_iLeft = m_iX - m_iHotSpotX;
    roRect.m_iTop = m_iY - m_iHotSpotY;
    roRect.m_iWidth = m_spTexture->GetWidth();
    roRect.m_iHeight = m_spTexture->GetHeight();
    _roRenderer.RenderScreenSpace(*m_spCamera);
}
