// The podium ceremony after a race: the stage's podium model ("IRC_podium", stood at the finish
// by the stage build) is shown, the race camera goes from one of its camera points to the next
// ("PodiumCamera1" to "PodiumCamera6"), and the honoured rider, off his bike and in his shirt,
// stands on the podium's rider place between two hostesses.
//
// The ceremony's state lives in the client race object (IRC2_SPodium); the steps that only read
// or move the scene are the functions below, which the race's podium methods
// (RaceAbstractPodium.cpp) run in order.
#pragma once

#include "scene/ActorManager.h"
#include "scene/Node.h"

#include <array>

class IRC2_CCyclist;
class Scene_CCamera;
class Scene_CLight;
class Scene_CTexture;
class Scene_CTexturingProperty;

// The files and names the ceremony uses.
struct IRC2_SPodiumNames
{
    static constexpr const char* s_szPodium = "IRC_podium";
    static constexpr const char* s_szCyclistFile = "./TQ_Meshes/Cycliste/cycliste2.kfm";
    static constexpr const char* s_szHostessFile = "./TQ_Meshes/Hotesse/Hotesse.kfm";
    static constexpr const char* s_szCyclistDummy = "PodiumCyclisteDummy";
    static constexpr const char* s_aszHostessDummies[2] = {"PodiumHotesseDummy01", "PodiumHotesseDummy02"};
    // The camera points, numbered from 1.
    static constexpr const char* s_szCameraFormat = "PodiumCamera%d";
    static constexpr int s_iNumCameras = 6;
    // The rider's bike, left out on the podium.
    static constexpr const char* s_szBike = "Dummy_Velo";
    static constexpr const char* s_szBody = "LODGroup01";
    // The road helmets, then the time-trial ones.
    static constexpr const char* s_aszHelmets[4] = {"Casque_LOD1", "Casque_LOD2", "casqueCLM_LOD1", "casqueCLM_LOD2"};
    static constexpr const char* s_szShader = "Route_Intersection";
    static constexpr const char* s_szSun = "Sun";
    // The ceremony's own light, under the podium node.
    static constexpr const char* s_szCeremonyLight = "PodiumLight";
};

// The ceremony's state in the client race.
struct IRC2_SPodium
{
    // The podium node, looked up by the first rider placed and kept.
    Scene_TPointer<Scene_CNode> m_spPodium;
    // The rider whose shirt the podium model wears, or none.
    IRC2_CCyclist* m_poCyclist = nullptr;
    // The camera point used last (0..5); -1 before the first, so that the first is point 1.
    int m_iCameraIndex = -1;
    Scene_TPointer<Scene_CActorManager> m_spCyclistActor;
    std::array<Scene_TPointer<Scene_CActorManager>, 2> m_aspHostesses;
    Scene_TPointer<Scene_CObject> m_spCyclistModel;
    std::array<Scene_TPointer<Scene_CObject>, 2> m_aspHostessModels;
    Scene_TPointer<Scene_CNode> m_spCyclistDummy;
    // Set once the models were made (the first placement), whether they could be or not.
    bool m_bModelsTried = false;
    bool m_bHostessesPlaced = false;
};

// The podium node under the game's root, or null.
Scene_CNode* IRC2_fn_poFindPodium(Scene_CNode* _poGameRoot);

// The ceremony's light: a directional light under the podium node (made once, found after), in
// the podium's frame shining from its front (+x), a little from the side and from above, so that
// the rider's and the hostesses' fronts and the steps' faces the camera points look at are lit
// whatever way the finish turns the podium to the sun. The models given (null ones left out) are
// lit by it and by the game's "Sun" when the root has one. The light, or null without a podium.
Scene_CLight* IRC2_fn_poLightCeremony(Scene_CNode* _poGameRoot, Scene_CNode& _roPodium, const std::array<Scene_CObject*, 3>& _raoModels);

// The models leave the ceremony's light and the game's "Sun" (both keep plain pointers to what
// they light).
void IRC2_fn_vUnlightCeremony(Scene_CNode* _poGameRoot, Scene_CNode* _poPodium, const std::array<Scene_CObject*, 3>& _raoModels);

// The next camera point: the index moves on by one (mod 6) and the point of that number is
// looked for; when it is missing the index goes back to 0 and point 1 is taken. Null, the index
// left at 0, when the podium has no point 1 either.
Scene_CObject* IRC2_fn_poNextPodiumCamera(Scene_CNode& _roPodium, int& _riIndex);

// The race camera at a camera point, looking along the point's -z (a camera point also gives
// its frustum's sides; near, far and projection are kept).
void IRC2_fn_vPlaceCameraOnPoint(Scene_CCamera& _roCamera, const Scene_CObject& _roPoint);

// The race camera before the podium: 7 along the podium's x and 1.7 up from the podium's place
// 1.2 above the ground, looking at that place with z up.
void IRC2_fn_vPlaceCameraBeforePodium(Scene_CCamera& _roCamera, const Scene_CNode& _roPodium);

// Dresses the podium rider's body: every geometry under "LODGroup01" takes a copy of the rider's
// own texturing property (of its own, or a plain one, when the rider has none) with the shirt as
// base texture; the helmets take the first geometry's property;
// the time trial shows the time-trial helmets, a road stage the road ones (with or without a
// shirt). Without a shirt the body keeps its own texture.
void IRC2_fn_vDressPodiumRider(Scene_CObject& _roModel, Scene_CTexture* _poShirt, Scene_CTexturingProperty* _poRiderTexturing,
                               bool _bTimeTrial);
