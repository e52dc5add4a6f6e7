// The lens flare: its elements per weather and their fades, centres and turns on the screen.
#include "raceclient/world/LensFlare.h"

#include "core/basic/Assert.h"
#include "core/tools/MathTool.h"
#include "core/xml/XmlDocument.h"
#include "scene/AlphaProperty.h"
#include "scene/Camera.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/SourceTexture.h"
#include "scene/TexturingProperty.h"
#include "scene/VertexColorProperty.h"

#include <algorithm>
#include <cmath>
#include <numbers>

const char* const IRC2_CLensFlare::s_szFile = "./GamePlay/StageBuilder/lensflare.xml";

IRC2_CLensFlare::IRC2_CLensFlare()
{
    // The first hit is enough; faces seen from behind and hidden subtrees do not hide the sun.
    m_oPick.SetMode(Scene_CPick::eFindFirst);
    m_oPick.SetFrontOnly(true);
    m_oPick.SetObserveAppCull(true);
}

// Without a matching weather the element list stays empty and m_fn_vUpdate returns at once.
// Elements are appended and then all of them built, so this is meant to be called once per flare.
void IRC2_CLensFlare::m_fn_vLoad(Scene_CScreenSpaceCamera* _poScreenCamera, const std::string& _strWeather)
{
    TiXmlDocument oDocument;
    const bool bOk = oDocument.LoadFile(s_szFile) && oDocument.RootElement();
    VZ_ASSERT(bOk, "could not load lensflare xml file");
    if (!bOk)
        return;
    bool bMatched = false;
    for (TiXmlElement oWeather = oDocument.RootElement().FirstChildElement(); oWeather; oWeather = oWeather.NextSiblingElement())
    {
        const char* szWeather = oWeather.Attribute("weather");
        // The search goes on after a match, so several entries for one weather add up, and a later
        // altitude replaces an earlier one.
        if (szWeather == nullptr || _strWeather != szWeather)
            continue;
        bMatched = true;
        oWeather.QueryFloatAttribute("altitude", &m_fAltitude);
        for (TiXmlElement oElement = oWeather.FirstChildElement(); oElement; oElement = oElement.NextSiblingElement())
        {
            SElement oRecord;
            if (const char* szFile = oElement.Attribute("file"))
                oRecord.m_strFile = szFile;
            oElement.QueryFloatAttribute("pos", &oRecord.m_fPosition);
            oElement.QueryFloatAttribute("size", &oRecord.m_fSize);
            // The order in the file is kept and matters: the first element is the one that swells
            // with the sun.
            m_vecElements.push_back(std::move(oRecord));
        }
    }
    if (bMatched)
        m_fn_vBuildGeometry(_poScreenCamera);
}

void IRC2_CLensFlare::m_fn_vBuildGeometry(Scene_CScreenSpaceCamera* _poScreenCamera)
{
    for (SElement& roElement : m_vecElements)
    {
        roElement.m_spGeometry = new Scene_CScreenGeometry;
        Scene_CScreenRect oRect;
        // Lets m_fn_vUpdate place each corner by itself, which a turned square needs.
        oRect.m_bFreeCorners = true;
        // Starts with alpha 0, so nothing shows before the first update has faded it in.
        oRect.m_oColor = Scene_CColor{1.0f, 1.0f, 1.0f, 0.0f};
        roElement.m_spGeometry->m_vecRects.push_back(oRect);

        Scene_TPointer<Scene_CTexturingProperty> spTexturing = new Scene_CTexturingProperty;
        Scene_CTextureMap oMap;
        oMap.m_spTexture = new Scene_CSourceTexture(roElement.m_strFile);
        oMap.m_eFilter = Scene_CTextureMap::eNearest;
        oMap.m_eClamp = Scene_CTextureMap::eClampST;
        spTexturing->SetMap(Scene_CTexturingProperty::eBase, oMap);
        // Multiplies the texture by the rectangle's colour; together with blending, this lets the
        // alpha set on each update fade the element.
        spTexturing->m_eApply = Scene_CTexturingProperty::eModulate;
        roElement.m_spGeometry->AttachProperty(spTexturing.get());
        Scene_TPointer<Scene_CAlphaProperty> spAlpha = new Scene_CAlphaProperty;
        spAlpha->m_bBlending = true;
        roElement.m_spGeometry->AttachProperty(spAlpha.get());
        Scene_TPointer<Scene_CVertexColorProperty> spColors = new Scene_CVertexColorProperty;
        spColors->m_eSource = Scene_CVertexColorProperty::eSourceEmissive;
        spColors->m_eLighting = Scene_CVertexColorProperty::eLightingEmissive;
        roElement.m_spGeometry->AttachProperty(spColors.get());
        if (_poScreenCamera != nullptr)
            _poScreenCamera->AddScreenGeometry(roElement.m_spGeometry.get());
        // Comes after the three properties are attached, so that it takes all of them in.
        roElement.m_spGeometry->UpdateProperties();
    }
}

float IRC2_CLensFlare::s_fn_fElementAngle(float _fCx, float _fCy)
{
    const float fDx = 0.5f - _fCx;
    const float fDy = 0.5f - _fCy;
    // Guards the division. Level with the centre the quarter turn is returned directly, and at the
    // centre itself, where there is no direction, no turn.
    if (fDy == 0.0f)
        return fDx == 0.0f ? 0.0f : std::numbers::pi_v<float> * 0.5f;
    // Turns the element's vertical axis onto the line through the screen's centre. At (0.25, 0.25)
    // both differences are 0.25 and the angle is -45 degrees, which carries the axis (0, 1) to
    // (0.71, 0.71).
    return std::atan(-fDx / fDy);
}

void IRC2_CLensFlare::m_fn_vUpdate(float _fDt, Scene_CScreenSpaceCamera* _poScreenCamera, const Scene_CCamera& _roCamera,
                                   const Scene_CPoint3& _roSunDirection, const std::vector<Scene_CObject*>& _vecPickTargets)
{
    // Without elements or a sun direction the fades stay as they are.
    if (m_vecElements.empty() || _roSunDirection == Scene_CPoint3())
        return;
    // Towards the sun, raised to the flare's altitude.
    Scene_CPoint3 oFlare = -_roSunDirection;
    oFlare.z = 0.0f;
    oFlare.Unitize();
    // The heading has length 1 at this point, so the altitude acts as the tangent of the
    // elevation: 1 puts the flare 45 degrees up, whatever the sun's real height.
    oFlare.z = m_fAltitude;
    oFlare.Unitize();
    const Scene_CPoint3 oEye = _roCamera.GetWorldTranslate();
    const Scene_CPoint3 oPoint = oEye + oFlare * (s_fFarFraction * _roCamera.GetViewFrustum().m_fFar);
    float x = 0.0f;
    float y = 0.0f;
    const bool bVisible = _roCamera.WorldPtToScreenPt(oPoint, x, y);
    const float u = x;
    // The vertical axis is flipped for the screen rectangles, while x is used unchanged.
    const float v = 1.0f - y;

    bool bHidden = !bVisible;
    // Picks are made only while the point is on the screen, and the loop ends at the first target
    // that covers it.
    for (std::size_t i = 0; !bHidden && i < _vecPickTargets.size(); ++i)
    {
        if (_vecPickTargets[i] == nullptr)
            continue;
        m_oPick.SetTarget(_vecPickTargets[i]);
        bHidden = m_oPick.PickObjects(oEye, oFlare);
    }
    // Drops the last target, so the picker does not hold on to a scene object between updates.
    m_oPick.SetTarget(nullptr);
    const float fStep = s_fFadeSpeed * _fDt;
    if (bHidden)
    {
        // Both fades are kept within 0 to 1 and move a little each update, so a sun passing behind
        // an obstacle dims instead of blinking.
        m_fColorFade = std::max(0.0f, m_fColorFade - fStep);
        m_fSizeFade = std::max(0.0f, m_fSizeFade - fStep);
    }
    else
    {
        m_fColorFade = std::min(1.0f, m_fColorFade + fStep);
        m_fSizeFade = std::min(1.0f, m_fSizeFade + fStep);
    }

    for (std::size_t i = 0; i < m_vecElements.size(); ++i)
    {
        SElement& roElement = m_vecElements[i];
        const float p = roElement.m_fPosition;
        // Places the element on the line from the sun through the screen's centre. With u at 0.2,
        // position 0 gives 0.2, the sun itself, 0.5 gives the centre and 1 gives the mirrored 0.8.
        const float cx = u + p * (1.0f - 2.0f * u);
        const float cy = v + p * (1.0f - 2.0f * v);
        // Half the size, as the corners lie at plus and minus h. The first element is then scaled
        // by its fade and by 3 with the sun in the middle, down to 1 at the side edges.
        float h = roElement.m_fSize * 0.5f;
        // The first element swells while the sun nears the screen's vertical middle line.
        if (i == 0)
            h *= m_fSizeFade * (3.0f - 2.0f * Math_fnGetRatio(std::fabs(0.5f - x), 0.0f, 0.5f));
        const float fAngle = s_fn_fElementAngle(cx, cy);
        const float c = std::cos(fAngle);
        const float s = std::sin(fAngle);
        if (!roElement.m_spGeometry || roElement.m_spGeometry->m_vecRects.empty())
            continue;
        Scene_CScreenRect& roRect = roElement.m_spGeometry->m_vecRects.front();
        // Corners in the order of their texture coordinates (0, 0), (1, 0), (1, 1), (0, 1).
        static constexpr float s_afSignX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        static constexpr float s_afSignY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
        for (int k = 0; k < 4; ++k)
        {
            const float fX = s_afSignX[k] * h;
            const float fY = s_afSignY[k] * h;
            // Turns the corner about the element's own centre before moving it there, so the turn
            // does not shift the centre.
            roRect.m_afCornerX[k] = cx + c * fX - s * fY;
            roRect.m_afCornerY[k] = cy + s * fX + c * fY;
        }
        roRect.m_oColor = Scene_CColor{1.0f, 1.0f, 1.0f, m_fColorFade};
        roElement.m_spGeometry->Update(0.0f);
    }
    // Done once after the loop, when all the elements have their new corners and colours.
    if (_poScreenCamera != nullptr)
        _poScreenCamera->Update(0.0f);
}
