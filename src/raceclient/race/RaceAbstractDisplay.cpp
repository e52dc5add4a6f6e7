// The riders and the world in the race view: the world's scene is built once with the client,
// and every frame each rider leans in the bends, shakes on the cobbles, stands on the road and
// shows his model only while the camera can see him, with his markers above it.
#include "raceclient/race/RaceAbstract.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/tools/MathTool.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "signals/FrameworkSignals.h"
#include "gamedata/Schema.h"
#include "raceclient/race/ClientData.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/race/RaceServices.h"
#include "raceclient/world/RoadPlacement.h"
#include "scene/Bound.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "stage/RaceSpline.h"
#include "world/scenery/RainController.h"

#include <random>

namespace
{

constexpr int s_iRoadRace = 1;
constexpr int s_iPavedTag = 1;
// Riders stand this high over the road, more for the smaller models.
constexpr float s_fBaseHeight = 0.11f;
constexpr float s_fHeightPerScale = 0.22f;
// The cobbles shake a rider by up to this much, from 3 m/s and in full from 10 m/s.
constexpr float s_fMaxShake = 0.07f;
constexpr float s_fShakeFromSpeed = 3.0f;
constexpr float s_fFullShakeSpeed = 10.0f;
constexpr int s_iShakeSteps = 32767;
// Markers float over a rider, higher as the camera goes away (from 2 m to 25 m).
constexpr float s_fMarkerHeight = 0.04f;
constexpr float s_fMarkerRise = 0.08f;
constexpr float s_fMarkerNearDistance = 2.0f;
constexpr float s_fMarkerFarDistance = 25.0f;
// A shown rider's bound.
constexpr float s_fRiderBoundRadius = 2.0f;
// The rain's streaks and its strength.
constexpr float s_fRainLength = 0.02f;
constexpr float s_fRainWidth = 15.0f;
// The player's option that hides the windsock.
constexpr int s_iOptionHideWindsock = 35;

} // namespace

// --- Construction ----------------------------------------------------------------------------------

IRC2_SWorldBuild IRC2_CRace_Abstract::m_fn_oWorldBuild(DBS_CDatabaseData* _poDatabase) const
{
    // Collects what the world needs to build its scene. m_iWeather is only copied, so
    // m_fn_vBuildWorld has to read it from the database first.
    IRC2_SWorldBuild oBuild;
    oBuild.m_poSpline = m_poSpline;
    oBuild.m_poZones = m_poZoneTable.get();
    oBuild.m_bNotRoadRace = m_iStageType != s_iRoadRace;
    const int iRace = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrace, m_iStageID);
    // The livery is found by going from stage to race to country. A 0 at either step ends the
    // search and leaves the livery 0.
    const int iCountry = iRace != 0 ? IRC2_fnGetIntByKey(_poDatabase, STA_race_fkIDcountry, iRace) : 0;
    oBuild.m_iPoliceLivery = iCountry != 0 ? IRC2_fnGetIntByKey(_poDatabase, STA_country_gene_i_police_livery, iCountry) : 0;
    oBuild.m_iWeather = m_iWeather;
    oBuild.m_iStageID = m_iStageID;
    oBuild.m_iRelief = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDrelief, m_iStageID);
    oBuild.m_poStage = m_poStage;
    return oBuild;
}

// The order matters: the weather is read first because both the scene and the choice of dust
// depend on it, and the audience comes after the scene because it ends by hiding vehicles in that
// world.
void IRC2_CRace_Abstract::m_fn_vBuildWorld(DBS_CDatabaseData* _poDatabase)
{
    m_iWeather = IRC2_fnGetIntByKey(_poDatabase, STA_stage_fkIDweather, m_iStageID);
    m_oWorld.m_fn_vBuildScene(m_fn_oWorldBuild(_poDatabase));
    Log_fnPrintf("[client] inrace world created!\n");
    if (IRC2_fn_bRiderDustApplies(m_poStage, m_iWeather))
        m_oWorld.m_fn_vCreateDustSystems();
    m_oWorld.m_fn_vCreateFlashSystems();
    m_fn_vCreateAudience();

    // Every rider gets his model once here, seen or not. From then on m_fn_vDisplayCyclist gives
    // and takes it by what the camera sees.
    for (std::unique_ptr<IRC2_CCyclist>& rspCyclist : m_apoCyclists)
        rspCyclist->m_fn_vSetDisplayedNode(m_fn_poGetRiderModel(*rspCyclist));

    const bool bGameRoot = m_poGameWorld && m_poGameWorld->m_fn_bHasRoot();
    VZ_ASSERT(bGameRoot, "world root node does not exist");
    Scene_CNode* poWorldRoot = m_oWorld.m_fn_spGetWorldRootNode();
    VZ_ASSERT(poWorldRoot != nullptr, "world root node does not exist");
    // The roots are tested again after the assertions, so with either one missing the world is
    // simply not attached.
    if (Scene_CNode* poGameRoot = bGameRoot ? m_poGameWorld->m_fn_poGetRoot() : nullptr; poGameRoot && poWorldRoot)
        poGameRoot->AttachChild(poWorldRoot);
}

Scene_CNode* IRC2_CRace_Abstract::m_fn_poGetRiderModel(IRC2_CCyclist& _roCyclist)
{
    return m_oWorld.m_fn_poGetRiderModel(_roCyclist.m_fn_iGetPreRaceIndex(), _roCyclist.m_fn_rspGetTexture().get(),
                                         _roCyclist.m_fn_iGetShirtVariant(), _roCyclist.m_fn_fGetModelScale());
}

// --- Frame ------------------------------------------------------------------------------------------

void IRC2_CRace_Abstract::m_fn_vHideMarkers()
{
    // The counts and the hidden markers go together: m_fn_vPlaceMarkers takes markers from the
    // first one again. This must therefore run before the riders of a frame are displayed, or old
    // markers would stay in view and the groups would keep growing.
    m_aiUsedMarkers.fill(0);
    Scene_CNode* poSelection = m_oWorld.m_fn_poGetSelectionRoot();
    if (!poSelection)
        return;
    for (int k = 0; k < poSelection->GetChildCount(); ++k)
        if (Scene_CNode* poGroup = poSelection->GetAt(k) ? poSelection->GetAt(k)->AsNode() : nullptr)
            for (int i = 0; i < poGroup->GetChildCount(); ++i)
                if (Scene_CObject* poMarker = poGroup->GetAt(i))
                    poMarker->SetAppCulled(true);
}

void IRC2_CRace_Abstract::m_fn_vDisplayCyclist(IRC2_CCyclist& _roCyclist, float _fDt, const Scene_CCamera* _poCamera,
                                               float _fCameraDistance)
{
    // Works out where the rider is and whether he is seen, and stores it in him. His model is
    // moved only later by m_fn_vPoseCyclist, which reads the position and rotation kept here.
    const float fPosition = _roCyclist.m_fn_fGetDisplayedPosition();
    const float fLine = _roCyclist.m_fn_fGetDisplayedLine();
    const float fSpeed = _roCyclist.m_fn_fGetDisplayedSpeed();
    const float fLean = IRC2_fn_fUpdateLean(m_poSpline, fPosition, fLine, _roCyclist.m_fn_fGetLean(), _fDt);
    // The new lean builds on the last one, and the roll made from it is read back for the
    // placement below, so it has to be stored first.
    _roCyclist.m_fn_vSetLean(fLean, IRC2_fn_fGetRoll(fSpeed, fLean));

    float fShake = 0.0f;
    if (m_poSpline && m_poSpline->fnGetSampleTag(fPosition) == s_iPavedTag)
    {
        // A whole number from 0 to 32767 divided by 32767 gives 0 to 1 with both ends included,
        // drawn anew for each rider on paved road.
        const float r = static_cast<float>(std::uniform_int_distribution<int>(0, s_iShakeSteps)(m_oShakeRandom)) /
                        static_cast<float>(s_iShakeSteps);
        // At a scaled speed of 6.5, halfway between 3 and 10, the shake is at most 0.035.
        fShake = s_fMaxShake * r * Math_fnGetRatio(fSpeed * m_fTimeFactor, s_fShakeFromSpeed, s_fFullShakeSpeed);
    }
    // A model of scale 0.9 stands at 0.11 + 0.22 * 0.1 = 0.132, before any shake.
    const float fHeight = s_fBaseHeight + s_fHeightPerScale * (1.0f - _roCyclist.m_fn_fGetModelScale()) + fShake;

    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, fPosition, fLine, fHeight, _roCyclist.m_fn_fGetRoll(), &_roCyclist, false);
    _roCyclist.m_fn_vSetWorldPosition(oPosition);
    _roCyclist.m_fn_vSetWorldRotation(IRC2_fn_oKitModelOnRoad(oRotation));
    if (m_poSpline)
        _roCyclist.m_fn_vSetSlope(m_poSpline->fnGetSlope(fPosition) * 0.5f);
    _roCyclist.m_fn_vSetHeartRateClass(_roCyclist.m_fn_fGetHRValue());

    // Tested against the position just computed, not last frame's. A rider out of the race is
    // hidden even when the camera looks at him.
    const bool bShown = IRC2_fn_bIsVisible(_poCamera, oPosition, IRC2_VISIBLE_RADIUS, IRC2_VISIBLE_DISTANCE) &&
                        !_roCyclist.m_fn_bIsOutOfRace();
    _roCyclist.m_fn_vSetDisplayedNode(bShown ? m_fn_poGetRiderModel(_roCyclist) : nullptr);
    // A rider without a model, whether unseen or because none could be had, gets no markers.
    if (_roCyclist.m_fn_spGetNode())
        m_fn_vPlaceMarkers(_roCyclist, _fCameraDistance);
}

void IRC2_CRace_Abstract::m_fn_vPlaceMarkers(const IRC2_CCyclist& _roCyclist, float _fCameraDistance)
{
    Scene_CNode* poSelection = m_oWorld.m_fn_poGetSelectionRoot();
    if (!poSelection)
        return;
    // The rise is 0.04 up to 2 m, 0.08 at 13.5 m and 0.12 from 25 m on.
    const float fRise =
        s_fMarkerHeight + s_fMarkerRise * Math_fnGetRatio(_fCameraDistance, s_fMarkerNearDistance, s_fMarkerFarDistance);
    for (int k = 0; k < IRC2_CWorld::eMarker_Count && k < poSelection->GetChildCount(); ++k)
    {
        // Bit k of the mask asks for a marker from group k, so a mask of 5 uses groups 0 and 2.
        // One rider can carry several.
        if ((_roCyclist.m_fn_iGetMarkerMask() & (1 << k)) == 0)
            continue;
        Scene_CNode* poGroup = poSelection->GetAt(k) ? poSelection->GetAt(k)->AsNode() : nullptr;
        // A group whose model was missing has nothing to clone.
        if (!poGroup || poGroup->GetChildCount() == 0)
            continue;
        // A reference, so that the step further down counts this marker as taken for the riders
        // who follow.
        int& riUsed = m_aiUsedMarkers[static_cast<std::size_t>(k)];
        // All markers of the group are in use this frame, so the last one is cloned. With two
        // children both taken, the third rider gets a new third one, which stays in the group for
        // later frames.
        if (riUsed >= poGroup->GetChildCount())
        {
            Scene_CObject* poCopy = poGroup->GetAt(poGroup->GetChildCount() - 1)->Clone();
            poGroup->AttachChild(poCopy);
            // The copy has just joined the scene graph, so the properties and effects it inherits
            // there must be worked out before it is drawn.
            poCopy->UpdateProperties();
            if (Scene_CNode* poNode = poCopy->AsNode())
                poNode->UpdateEffects();
        }
        Scene_CObject* poMarker = poGroup->GetAt(riUsed++);
        poMarker->SetAppCulled(false);
        poMarker->SetTranslate(_roCyclist.m_fn_roGetWorldPosition() + Scene_CPoint3(0.0f, 0.0f, fRise));
        poMarker->SetRotate(_roCyclist.m_fn_roGetWorldRotation());
        poMarker->Update(m_fDisplayClock);
    }
}

// Advances the rider's animation and moves his model to the place m_fn_vDisplayCyclist stored, so
// it has to come after that method in a frame.
void IRC2_CRace_Abstract::m_fn_vPoseCyclist(IRC2_CCyclist& _roCyclist, float _fDt)
{
    _roCyclist.m_fn_vUpdateAnimCode();
    IRC2_fn_vAdvanceAnimationClock(_roCyclist, _fDt);
    // After a jump in time the current and next codes both become the target, leaving nothing to
    // blend. The model is not moved and no wheels are added in this pass.
    if (m_bSeekPending)
    {
        const int iTarget = _roCyclist.m_fn_iGetTargetAnimCode();
        _roCyclist.m_fn_vSetCurrentAnimCode(iTarget);
        _roCyclist.m_fn_vSetNextAnimCode(iTarget);
        return;
    }
    Scene_TPointer<Scene_CNode> spNode = _roCyclist.m_fn_spGetNode();
    // The animation clock has already advanced, so a rider out of sight is in step when he is
    // shown again.
    if (!spNode)
        return;
    spNode->SetTranslate(_roCyclist.m_fn_roGetWorldPosition());
    spNode->SetRotate(_roCyclist.m_fn_roGetWorldRotation());
    // A rider with a model shows the baked frame of his clock.
    const IRC2_CAnimationManager::SFrame* poFrame =
        m_oWorld.m_fn_roGetAnimationManager().m_fn_poAnimateRider(_roCyclist.m_fn_iGetPreRaceIndex(), _roCyclist);
    // The model's bound is a sphere about the rider whatever pose the animation gives him.
    const float fScale = spNode->GetScale() > 0.0f ? spNode->GetScale() : 1.0f;
    // The bound is in the model's own space and is multiplied by its scale. Dividing first keeps
    // it 2 in the world: at scale 0.5 a radius of 4 is set. A scale of 0 or less counts as 1,
    // which avoids a division by zero.
    spNode->SetFixedBound(Scene_CBound(Scene_CPoint3(0.0f, 0.0f, 0.0f), s_fRiderBoundRadius / fScale));
    // Must come before the wheels, which are placed from the node's world transform.
    spNode->Update(_roCyclist.m_fn_fGetAnimTime());
    m_fn_vAddCyclistWheels(_roCyclist, poFrame);
}

void IRC2_CRace_Abstract::m_fn_vAddCyclistWheels(const IRC2_CCyclist& _roCyclist, const IRC2_CAnimationManager::SFrame* _poFrame)
{
    const Scene_CNode* poWheelRoot = m_oWorld.m_fn_poGetWheelRoot();
    const Scene_TPointer<Scene_CNode> spNode = _roCyclist.m_fn_spGetNode();
    // No wheels without an animation frame to place them by, nor for crowd class 2, nor while the
    // wheels' root is missing or hidden.
    if (_poFrame == nullptr || !spNode || _roCyclist.m_fn_iGetCrowdClass() == 2 || poWheelRoot == nullptr || poWheelRoot->GetAppCulled())
        return;
    // Wheels are added to buffers found by key, front and rear separately, instead of being nodes
    // of the rider. m_fn_vUpdateWorldScene finishes those buffers, so riders must be posed before
    // it runs.
    IRC2_fn_vAddRiderWheels(m_oWorld.m_fn_poGetWheelBuffer(_roCyclist.m_fn_iGetFrontWheelKey()),
                            m_oWorld.m_fn_poGetWheelBuffer(_roCyclist.m_fn_iGetRearWheelKey()),
                            spNode->GetWorldTransform(), _poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_FrontWheel],
                            _poFrame->m_aoNodes[IRC2_CAnimationManager::eNode_RearWheel], _roCyclist.m_fn_fGetWheelAngle(),
                            _roCyclist.m_fn_iGetCrowdClass());
}

void IRC2_CRace_Abstract::m_fn_vUpdateWorldScene()
{
    if (RainController* poRain = m_oWorld.m_fn_poGetRainController())
    {
        // Set anew at each call, so the rain follows changes in the weather value and in the
        // camera's zoom.
        poRain->SetRainParameters(s_fRainLength, s_fRainWidth, m_fWeatherValue1, m_oCameraManager.m_fn_fGetZoom());
        if (Scene_CObject* poGeometry = poRain->GetGeometry())
            poGeometry->Update(m_fDisplayClock);
    }
    // Closes the wheel buffers once the riders have added theirs. Keys without a buffer are passed
    // over.
    for (auto& roEntry : m_oWorld.m_fn_roGetWheelBuffers())
        if (roEntry.second)
            roEntry.second->m_fn_vFinish(m_fDisplayClock);
    // The windsock belongs to the followed rider in the live race. In a replay, or with no rider
    // followed, it is hidden whatever the player's option says.
    if (IRC2_CCyclist* poFollowed = m_oCameraManager.m_fn_poGetFollowedCyclist(); poFollowed && !m_bReplay)
    {
        const Scene_CPoint3 oWind(m_oWind.x, m_oWind.y, m_oWind.z);
        const bool bHidden = RegFire1(GetOption(), s_iOptionHideWindsock) != 0.0f;
        m_oWorld.m_fn_vPlaceWindsock(*poFollowed, m_fRaceTime, oWind, bHidden);
    }
    else if (Scene_CNode* poWindsock = m_oWorld.m_fn_poGetWindsock())
        poWindsock->SetAppCulled(true);
}
