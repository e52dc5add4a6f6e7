// The race world: its roots, markers, vehicles, windsock and rain, and the rider pick.
#include "raceclient/world/World.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/xml/XmlDocument.h"
#include "raceclient/race/ClientContext.h"
#include "raceclient/race/GameWorld.h"
#include "raceclient/riders/CyclistPick.h"
#include "raceclient/world/RoadPlacement.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/SourceTexture.h"
#include "signals/FrameworkSignals.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/scenery/RainController.h"

#include <cmath>

namespace
{

// The categories and ids the debug hook knows the roots by.
struct SDebugRoot
{
    int m_iCategory;
    int m_iID;
};
constexpr SDebugRoot s_oWheelDebug{4, 76};
constexpr SDebugRoot s_oCyclistDebug{3, 72};
constexpr SDebugRoot s_oSelectionDebug{7, 74};
constexpr SDebugRoot s_oVehiclesDebug{8, 75};

// The stage builder's option of the audience's density: no paintings without spectators.
constexpr int s_iAudienceDensityOption = StageBuilder_eGenerate_Audience;
// Compared with the build's relief in m_fn_vBuildScene, where a flat stage asks for no paintings
// on the climbs.
constexpr int s_iReliefFlat = 1;

// With a null parent the node is returned loose and the caller must attach it, as
// m_fn_vCreateRoots does for the wheels, riders and markers.
Scene_TPointer<Scene_CNode> fnMakeRoot(const char* _szName, Scene_CNode* _poParent)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode;
    spRoot->SetName(_szName);
    if (_poParent != nullptr)
        _poParent->AttachChild(spRoot.get());
    return spRoot;
}

void fnTellDebugHook(const SDebugRoot& _roRoot, Scene_CNode* _poNode)
{
    RegFire4(WorldDebugHook(), _roRoot.m_iCategory, static_cast<const void*>(_poNode), 1, _roRoot.m_iID);
}

} // namespace

// The order must follow EMarker: m_fn_vLoadMarkers stores the model of entry i as marker i.
const char* const IRC2_CWorld::s_aszMarkerFiles[eMarker_Count] = {
    "./TQ_Meshes/Selection/Picked.nif",
    "./TQ_Meshes/Selection/NotSelected.nif",
    "./TQ_Meshes/Selection/Selected.nif",
    "./TQ_Meshes/Selection/Counter_Tutorial.nif",
};
const char* const IRC2_CWorld::s_szWindsockFile = "./TQ_Meshes/Selection/wind.nif";

IRC2_CWorld::IRC2_CWorld(int _iStageID, int _iStageType) : m_iStageID(_iStageID), m_iStageType(_iStageType)
{
    Log_fnPrintf("[client] world constructor...\n");
    IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    // The context holds a single world, and the new one takes the place of whatever was there, so
    // the previous world has to be destroyed first.
    VZ_ASSERT(roContext.m_poWorldInstance == nullptr, "IRC2_CWorld already instancied");
    roContext.m_poWorldInstance = this;
    // Two rows of four shirt variants make eight textures, created here so that they exist before
    // the scene is built.
    for (std::size_t iRow = 0; iRow < m_aaspReferenceTextures.size(); ++iRow)
        for (std::size_t i = 0; i < s_iNumShirtVariants; ++i)
            m_aaspReferenceTextures[iRow][i] = new Scene_CSourceTexture(s_aszReferenceTextures[iRow][i]);
    Log_fnPrintf("[client] world constructor ok\n");
}

IRC2_CWorld::~IRC2_CWorld()
{
    IRC2_SClientContext& roContext = IRC2_fnGetClientContext();
    VZ_ASSERT(roContext.m_poWorldInstance != nullptr, "s_poWorldInstance!=NULL");
    // The shared pointers are cleared only while they belong to this world; if another world has
    // registered itself since, its instance and race spline stay.
    if (roContext.m_poWorldInstance == this)
    {
        roContext.m_poWorldInstance = nullptr;
        roContext.m_poCurrentRaceSpline = nullptr;
    }
    if (m_spRain)
        m_spRain->Release();
}

// Null until m_fn_vSetGameWorld has been given a world, so callers test the result before
// searching it for the stage or the sun.
Scene_CNode* IRC2_CWorld::m_fn_poGetGameRoot() const
{
    return m_poGameWorld != nullptr ? m_poGameWorld->m_fn_poGetRoot() : nullptr;
}

Scene_CObject* IRC2_CWorld::m_fn_poGetMarker(int _iMarker) const
{
    if (_iMarker < 0 || _iMarker >= eMarker_Count)
        return nullptr;
    return m_aspMarkers[static_cast<std::size_t>(_iMarker)].get();
}

// Once the vehicles' root exists its cull state is the answer; before that, the stored wish is.
bool IRC2_CWorld::m_fn_bAreVehiclesHidden() const
{
    return m_spVehiclesRoot ? m_spVehiclesRoot->GetAppCulled() : m_bVehiclesHidden != 0;
}

void IRC2_CWorld::m_fn_vSetVehiclesHidden(bool _bHidden)
{
    // Stored even without a root, since m_fn_vCreateRoots applies it to the root it makes.
    m_bVehiclesHidden = _bHidden ? 1 : 0;
    if (m_spVehiclesRoot)
        m_spVehiclesRoot->SetAppCulled(_bHidden);
}

Scene_TPointer<Scene_CNode> IRC2_CWorld::s_fn_spLoadModel(const char* _szFile)
{
    GFObjectRef spObject;
    RegFire2(GFGetObject(), &spObject, _szFile);
    auto* poObject = dynamic_cast<Scene_CObject*>(spObject.get());
    // Null stands for a missing file as well as for an object that is not a node; both are
    // reported by the assertion, and the caller carries on without the model.
    Scene_TPointer<Scene_CNode> spModel = poObject != nullptr ? poObject->AsNode() : nullptr;
    const bool bLoadingOk = spModel.get() != nullptr;
    VZ_ASSERT(bLoadingOk, Basic_fnFormat("could not load '%s'", _szFile));
    if (!bLoadingOk)
        return nullptr;
    spModel->UpdateEffects();
    spModel->UpdateProperties();
    spModel->Update(0.0f);
    spModel->SetAppCulled(false);
    return spModel;
}

// The steps depend on each other: the roots come first because the later steps attach to them
// without testing for null, and the game world and the wheel buffers must have been set before the
// call.
void IRC2_CWorld::m_fn_vBuildScene(const IRC2_SWorldBuild& _roBuild)
{
    IRC2_fnGetClientContext().m_poCurrentRaceSpline = _roBuild.m_poSpline;
    m_fn_vCreateRoots();
    m_spScreenCamera = new Scene_CScreenSpaceCamera;
    m_poStage = _roBuild.m_poStage;
    // The flare is loaded with the screen camera made just above and the stage's weather; without
    // a stage it is not loaded.
    if (m_poStage != nullptr)
        m_oLensFlare.m_fn_vLoad(m_spScreenCamera.get(), m_poStage->fnGetWeather());
    // The stage node is looked up once and kept for the lens flare. It stays null when there is no
    // game world or its scene has no node called "stage".
    if (Scene_CNode* poGameRoot = m_fn_poGetGameRoot())
    {
        Scene_CObject* poStage = poGameRoot->GetObjectByName("stage");
        m_poStageNode = poStage != nullptr ? poStage->AsNode() : nullptr;
    }
    m_fn_vLoadMarkers();
    // Only the buffers already in the map get their shape hung under the wheels' root; one added
    // after this loop is not attached here.
    for (auto& roEntry : m_mapWheelBuffers)
        if (roEntry.second)
            m_spWheelRoot->AttachChild(roEntry.second->m_fn_poGetShape());
    // The paintings are laid by the road-painting step, which reads these answers.
    m_bRoadTagsAsked = StageBuilder_GetGenerateOption(s_iAudienceDensityOption) != 0 && !_roBuild.m_bNotRoadRace &&
                       _roBuild.m_iRelief != s_iReliefFlat;
    // A stage whose finish monument is 0 gets the painted banners; without a stage they are not
    // asked for.
    m_bFinishTagsAsked = _roBuild.m_poStage != nullptr && _roBuild.m_poStage->fnGetFinishMonument() == 0;
    if (m_bRoadTagsAsked)
        m_fn_vLoadRoadTags(_roBuild.m_poZones, _roBuild.m_iStageID, _roBuild.m_poStage);
    if (m_bFinishTagsAsked)
        m_fn_vBuildFinishTags();
    m_fn_vCreateRain(_roBuild.m_iWeather);
    m_fn_vLoadVehicles(_roBuild.m_iPoliceLivery, _roBuild.m_iWeather);
    m_fn_vLoadWindsock();
    m_fn_vLightRidersBySun();
}

void IRC2_CWorld::m_fn_vCreateRoots()
{
    m_spWorldRoot = fnMakeRoot("worldroot", nullptr);
    // Culling the top root keeps everything hung below it from being drawn while the scene is
    // being filled.
    m_spWorldRoot->SetAppCulled(true);
    m_spWheelRoot = fnMakeRoot("wheelroot", nullptr);
    fnTellDebugHook(s_oWheelDebug, m_spWheelRoot.get());
    m_spCyclistRoot = fnMakeRoot("cyclistroot", nullptr);
    fnTellDebugHook(s_oCyclistDebug, m_spCyclistRoot.get());
    m_spSelectionRoot = fnMakeRoot("selectionroot", nullptr);
    fnTellDebugHook(s_oSelectionDebug, m_spSelectionRoot.get());
    // A fixed bound of radius 100000 about the origin spares the root a bound that follows the
    // riders as they move along the stage.
    m_spCyclistRoot->SetFixedBound(Scene_CBound(Scene_CPoint3(0.0f, 0.0f, 0.0f), s_fCyclistRootRadius));
    // These three roots were made without a parent and are joined here; the ones below name the
    // world root when they are made.
    m_spWorldRoot->AttachChild(m_spWheelRoot.get());
    m_spWorldRoot->AttachChild(m_spCyclistRoot.get());
    m_spWorldRoot->AttachChild(m_spSelectionRoot.get());
    m_spVehiclesRoot = fnMakeRoot("vehiclesroot", m_spWorldRoot.get());
    fnTellDebugHook(s_oVehiclesDebug, m_spVehiclesRoot.get());
    m_spRoadTagsRoot = fnMakeRoot("roadtagsroot", m_spWorldRoot.get());
    m_spRoadFlagsRoot = fnMakeRoot("roadflagsroot", m_spWorldRoot.get());
    m_spFinishRoadTagsRoot = fnMakeRoot("finishroadtagsroot", m_spWorldRoot.get());
    // What the client race asked before the scene existed.
    m_spVehiclesRoot->SetAppCulled(m_bVehiclesHidden != 0);
}

void IRC2_CWorld::m_fn_vLoadMarkers()
{
    for (int i = 0; i < eMarker_Count; ++i)
    {
        Scene_TPointer<Scene_CNode> spGroup = new Scene_CNode;
        // The group is attached before its model is loaded, so a missing file leaves an empty
        // group and the later markers keep their places: if file 1 fails, marker 2 is still in the
        // third group.
        m_spSelectionRoot->AttachChild(spGroup.get());
        Scene_TPointer<Scene_CNode> spMarker = s_fn_spLoadModel(s_aszMarkerFiles[i]);
        if (!spMarker)
            continue;
        spGroup->AttachChild(spMarker.get());
        m_aspMarkers[static_cast<std::size_t>(i)] = spMarker.get();
    }
}

void IRC2_CWorld::m_fn_vCreateRain(int _iWeather)
{
    // Weather 3 and 4 are the wet ones; for any other value m_spRain stays null.
    if (_iWeather != 3 && _iWeather != 4)
        return;
    // The rain is tied to the camera of viewport 0, so that camera must exist when the scene is
    // built; otherwise the stage has no rain.
    Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 0);
    if (poCamera == nullptr)
        return;
    Scene_TPointer<RainController> spRain = new RainController;
    spRain->SetCamera(poCamera);
    if (spRain->GetGeometry() == nullptr)
        return;
    m_spWorldRoot->AttachChild(spRain->GetGeometry());
    // Stored only once its geometry hangs in the scene, so a controller without geometry is
    // dropped on return and m_fn_poGetRainController gives null.
    m_spRain = spRain;
}

void IRC2_CWorld::m_fn_vLoadVehicles(int _iPoliceLivery, int _iWeather)
{
    // Hiding the root before the loop is what prevents the loading: m_fn_vLoadModel stores the
    // kind and returns when the root is culled. A root already hidden by the client race's earlier
    // wish has the same effect, and showing it later does not load the models.
    if (m_iStageType == 2 || m_iStageType == 3)
    {
        m_spVehiclesRoot->SetAppCulled(true);
        // Kept in step with the root, since the stored flag is what the next m_fn_vCreateRoots
        // would apply.
        m_bVehiclesHidden = 1;
        Log_fnPrintf("Vehicles not loaded in level : option = off\n");
    }
    else
        Log_fnPrintf("Vehicles loaded in level : option = on\n");
    // The order is that of m_aoVehicles, whose first five entries are built as motorbikes and last
    // two as cars; changing one list means changing the other.
    static constexpr int s_aiKinds[s_iNumVehicles] = {
        IRC2_CVehicle::eKind_PressMotorbike,  IRC2_CVehicle::eKind_PressMotorbike, IRC2_CVehicle::eKind_PressMotorbike,
        IRC2_CVehicle::eKind_PoliceMotorbike, IRC2_CVehicle::eKind_PoliceMotorbike, IRC2_CVehicle::eKind_DirectorCar,
        IRC2_CVehicle::eKind_OtherHelpCar};
    for (int i = 0; i < s_iNumVehicles; ++i)
    {
        // The root has to be set before the load, which returns early without one.
        m_aoVehicles[static_cast<std::size_t>(i)].m_fn_vSetScene(m_spVehiclesRoot.get());
        m_aoVehicles[static_cast<std::size_t>(i)].m_fn_vLoadModel(s_aiKinds[i], _iPoliceLivery, _iWeather, m_fn_poGetGameRoot());
    }
}

void IRC2_CWorld::m_fn_vLoadWindsock()
{
    Scene_TPointer<Scene_CNode> spWindsock = s_fn_spLoadModel(s_szWindsockFile);
    if (!spWindsock)
        return;
    spWindsock->SetName("manche");
    Scene_TPointer<Scene_CNode> spGroup = new Scene_CNode;
    // The group stays where it is made; m_fn_vPlaceWindsock moves and turns the windsock inside
    // it, in the world's coordinates.
    spGroup->AttachChild(spWindsock.get());
    m_spWorldRoot->AttachChild(spGroup.get());
    m_spWindsock = spWindsock;
}

void IRC2_CWorld::m_fn_vLightRidersBySun()
{
    Scene_CNode* poGameRoot = m_fn_poGetGameRoot();
    Scene_CObject* poSun = poGameRoot != nullptr ? poGameRoot->GetObjectByName("Sun") : nullptr;
    Scene_CLight* poLight = poSun != nullptr ? poSun->AsLight() : nullptr;
    // The riders' root is registered as a whole, so it must exist by now. Without a game world or
    // a directional light called "Sun" nothing is attached.
    if (poLight != nullptr && poLight->GetType() == Scene_CLight::eDirectional)
        poLight->AttachAffectedNode(m_spCyclistRoot.get());
}

void IRC2_CWorld::m_fn_vPlaceWindsock(IRC2_CSplineActor& _roFollowed, float _fRaceTime, const Scene_CPoint3& _roWind,
                                      bool _bHidden)
{
    if (!m_spWindsock)
        return;
    static constexpr float s_fHeight = 2.0f;
    Scene_CPoint3 oPosition;
    Scene_CMatrix3 oRotation;
    // The followed actor gives only its displayed distance and line. No actor is passed on, unlike
    // for a vehicle, which hands itself over.
    IRC2_fn_vPlaceOnRoad(oPosition, oRotation, _roFollowed.m_fn_fGetDisplayedPosition(), _roFollowed.m_fn_fGetDisplayedLine(),
                         s_fHeight, 0.0f, nullptr, false);
    m_spWindsock->SetTranslate(oPosition);
    // The vertical part of the wind is left out, so the windsock turns about the upright axis
    // without tilting.
    const float n = std::sqrt(_roWind.x * _roWind.x + _roWind.y * _roWind.y);
    // Without horizontal wind the last rotation is kept, which also avoids dividing by zero. A
    // wind of (3, 4) has length 5 and gives the triples (0.8, 0.6, 0) and (-0.6, 0.8, 0); a wind
    // along +y gives the identity.
    if (n > 0.0f)
        m_spWindsock->SetRotate(Scene_CMatrix3({_roWind.y / n, _roWind.x / n, 0.0f}, {-_roWind.x / n, _roWind.y / n, 0.0f},
                                               {0.0f, 0.0f, 1.0f}));
    // Placed and updated even when hidden, so it stands in the right place as soon as the option
    // shows it.
    m_spWindsock->Update(_fRaceTime);
    m_spWindsock->SetAppCulled(_bHidden);
}

void IRC2_CWorld::m_fn_vHideVehiclesForSpectators(int _iNumBehaviours)
{
    // With no spectator behaviours there is no reason to hide anything, and vehicles under a
    // culled root are already out of sight.
    if (_iNumBehaviours <= 0 || !m_spVehiclesRoot || m_spVehiclesRoot->GetAppCulled())
        return;
    Log_fnPrintf("Cars hidden in level because of widing spectators\n");
    // The flag is set on each vehicle and the root is left shown, so the models are still placed
    // every frame but not drawn.
    for (IRC2_CVehicle& roVehicle : m_aoVehicles)
        roVehicle.m_fn_vSetHidden(true);
}

int IRC2_CWorld::m_fn_iPickCyclist(int _iViewport, int _iX, int _iY, int _iWidth, int _iHeight) const
{
    const Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), _iViewport);
    Scene_CPoint3 oOrigin;
    Scene_CPoint3 oDirection;
    // A missing camera and a window point that yields no ray give the same -1 as a click beside
    // the riders. The ray is filled in by this call, so the test must precede the pick.
    if (poCamera == nullptr || !poCamera->WindowPointToRay(_iX, _iY, _iWidth, _iHeight, oOrigin, oDirection))
        return -1;
    return IRC2_fn_iPickCyclistOnRay(m_spCyclistRoot.get(), oOrigin, oDirection);
}

void IRC2_CWorld::m_fn_vUpdateLensFlare(float _fDt)
{
    const LightSettings* poPreset = m_poStage != nullptr ? m_poStage->fnGetLightPreset() : nullptr;
    // The stage, its preset, the dome light with its main light and the camera of viewport 0 are
    // all needed; if one is absent the flare is not updated this frame.
    if (poPreset == nullptr)
        return;
    const DomeLight* poDome = poPreset->GetDomeLight();
    const Scene_CCamera* poCamera = RegFire1(GetViewportCamera(), 0);
    if (poDome == nullptr || !poDome->m_spMainLight || poCamera == nullptr)
        return;
    // These are the objects that can cover the sun: the stage node found by m_fn_vBuildScene and
    // the riders' root. The vehicles are not among them, so they do not hide the flare.
    const std::vector<Scene_CObject*> vecTargets{m_poStageNode, m_spCyclistRoot.get()};
    m_oLensFlare.m_fn_vUpdate(_fDt, m_spScreenCamera.get(), *poCamera, poDome->GetMainLightWorldDirection(), vecTargets);
}
