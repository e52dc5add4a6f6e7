// IRC2_CLensFlare: the lens flare of the race view. When the camera looks towards the sun, a row
// of textured squares lies on the screen along the line from the sun's screen point through the
// screen centre; it fades in while the sun is in sight and out while the stage or the riders
// hide it. The elements come, per weather, from "./GamePlay/StageBuilder/lensflare.xml" and are
// drawn by the world's screen camera.
#pragma once

#include "scene/Pick.h"
#include "scene/Point3.h"
#include "scene/RefObject.h"
#include "scene/ScreenGeometry.h"

#include <string>
#include <vector>

class Scene_CCamera;
class Scene_CObject;
class Scene_CScreenSpaceCamera;

class IRC2_CLensFlare
{
public:
    static const char* const s_szFile;
    // Fade in and out per second.
    static constexpr float s_fFadeSpeed = 1.5f;
    // The flare point lies at this fraction of the camera's far distance.
    static constexpr float s_fFarFraction = 0.9f;

    struct SElement
    {
        float m_fSize = 0.0f;
        // Along the flare line: 0 at the sun, 1 at the point mirrored through the screen centre.
        float m_fPosition = 0.0f;
        Scene_TPointer<Scene_CScreenGeometry> m_spGeometry;
        std::string m_strFile;
    };

    IRC2_CLensFlare();

    // Reads the file and makes the elements of every weather entry named like the stage's
    // weather, in file order, each on the screen camera. No file, a file that does not parse or
    // no entry for the weather: no flare.
    void m_fn_vLoad(Scene_CScreenSpaceCamera* _poScreenCamera, const std::string& _strWeather);
    // The per-frame step: the sun direction is the direction the sunlight travels; the targets
    // (the stage, the riders) hide the sun when the ray towards it hits one of them.
    void m_fn_vUpdate(float _fDt, Scene_CScreenSpaceCamera* _poScreenCamera, const Scene_CCamera& _roCamera,
                      const Scene_CPoint3& _roSunDirection, const std::vector<Scene_CObject*>& _vecPickTargets);

    const std::vector<SElement>& m_fn_roGetElements() const { return m_vecElements; }
    float m_fn_fGetColorFade() const { return m_fColorFade; }
    float m_fn_fGetSizeFade() const { return m_fSizeFade; }
    float m_fn_fGetAltitude() const { return m_fAltitude; }
    void m_fn_vSetFades(float _fColorFade, float _fSizeFade)
    {
        m_fColorFade = _fColorFade;
        m_fSizeFade = _fSizeFade;
    }

    // The turn of an element centred at (cx, cy) (screen fractions from the top left): the
    // arctangent of -(0.5 - cx) / (0.5 - cy); on the middle line a right angle, at the centre 0.
    static float s_fn_fElementAngle(float _fCx, float _fCy);

private:
    void m_fn_vBuildGeometry(Scene_CScreenSpaceCamera* _poScreenCamera);

    std::vector<SElement> m_vecElements;
    Scene_CPick m_oPick;
    float m_fColorFade = 0.0f;
    float m_fSizeFade = 0.0f;
    // The height given to the flare direction before it is made unit.
    float m_fAltitude = 0.3f;
};
