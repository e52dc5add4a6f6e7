/*
 * Keeps a text as a list of textured screen rectangles, one for each glyph the font lays out, and
 * hands them to the renderer through a screen-space camera of its own. The setters only record
 * values and mark the string dirty; the rectangles are rebuilt at the next draw, so several
 * changes between two draws cost one rebuild. The glyph texture is attached once at construction,
 * as the font does not change afterwards.
 */
#include "render/String2D.h"

#include "render/RenderTextures.h"
#include "render/Renderer.h"

#include "scene/TexturingProperty.h"

#include <algorithm>
#include <cmath>

Render_CString2D::Render_CString2D(Render_CFont* _poFont, unsigned _uiFlags, unsigned _uiMaxLength, std::string_view _oText,
                                   const Scene_CColor& _roColor, int _iX, int _iY)
    : m_spFont(_poFont),
      m_uiFlags(_uiFlags),
      m_uiMaxLength(_uiMaxLength == 0 ? s_uiMaxLength : std::min(_uiMaxLength, s_uiMaxLength)),
      m_oColor(_roColor),
      m_iX(_iX),
      m_iY(_iY)
{
    m_spGeometry = new Scene_CScreenGeometry();
    if (m_spFont)
    {
        auto* poTexturing = new Scene_CTexturingProperty();
        Scene_CTextureMap oMap;
        oMap.m_spTexture = m_spFont->GetTexture();
        // Nearest filtering keeps each glyph's texels from blending with their neighbours in the
        // font texture.
        oMap.m_eFilter = Scene_CTextureMap::eNearest;
        oMap.m_eClamp = Scene_CTextureMap::eClampST;
        poTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
        m_spGeometry->AttachProperty(poTexturing);
        m_spGeometry->UpdateProperties();
    }
    m_spCamera = new Scene_CScreenSpaceCamera();
    m_spCamera->AddScreenGeometry(m_spGeometry.get());
    // m_bDirty is still true from its initialiser, so even an empty text is taken and built at the
    // first draw.
    SetText(_oText);
}

Render_CString2D::~Render_CString2D() = default;

void Render_CString2D::SetText(std::string_view _oText)
{
    const std::string_view oKept = _oText.substr(0, m_uiMaxLength);
    // Compared after the cut, so a text that differs only past the limit causes no rebuild.
    if (!m_bDirty && oKept == m_strText)
        return;
    m_strText.assign(oKept);
    m_bDirty = true;
}

void Render_CString2D::SetColor(const Scene_CColor& _roColor)
{
    // The old flag is kept in the expression, so setting an equal colour does not cancel a change
    // still waiting to be built.
    m_bDirty = m_bDirty || !(_roColor == m_oColor);
    m_oColor = _roColor;
}

void Render_CString2D::SetPosition(int _iX, int _iY)
{
    m_bDirty = m_bDirty || _iX != m_iX || _iY != m_iY;
    m_iX = _iX;
    m_iY = _iY;
}

void Render_CString2D::GetTextExtent(float& _rfWidth, float& _rfHeight) const
{
    _rfWidth = 0.0f;
    _rfHeight = 0.0f;
    if (m_spFont)
        m_spFont->GetTextExtent(m_strText, _rfWidth, _rfHeight);
}

void Render_CString2D::m_fn_vBuild()
{
    // Cleared before the font is checked, so a string without a font is not rebuilt at every draw.
    m_bDirty = false;
    std::vector<Scene_CScreenRect>& rvecRects = m_spGeometry->m_vecRects;
    rvecRects.clear();
    if (!m_spFont)
        return;
    for (const Render_SGlyphPlace& roPlace :
         m_spFont->LayOut(m_strText, static_cast<float>(m_iX), static_cast<float>(m_iY), (m_uiFlags & s_uiCentered) != 0))
    {
        Scene_CScreenRect oRect;
        oRect.m_iLeft = roPlace.m_iLeft;
        oRect.m_iTop = roPlace.m_iTop;
        oRect.m_iWidth = roPlace.m_iWidth;
        oRect.m_iHeight = roPlace.m_iHeight;
        oRect.m_fU0 = roPlace.m_poGlyph->m_fLeft;
        oRect.m_fV0 = roPlace.m_poGlyph->m_fTop;
        oRect.m_fU1 = roPlace.m_poGlyph->m_fRight;
        oRect.m_fV1 = roPlace.m_poGlyph->m_fBottom;
        // The colour is stored in each rectangle, which is why SetColor has to mark the string
        // dirty.
        oRect.m_oColor = m_oColor;
        rvecRects.push_back(oRect);
    }
}

void Render_CString2D::Draw(Render_CRenderer& _roRenderer)
{
    if (m_bDirty)
        m_fn_vBuild();
    // An empty list covers an empty text and a missing font alike.
    if (m_spGeometry->m_vecRects.empty() || !_roRenderer.IsInRenderTarget())
        return;
    _roRenderer.RenderScreenSpace(*m_spCamera);
}
