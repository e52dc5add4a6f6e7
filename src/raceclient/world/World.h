// IRC2_CWorld: the 3D world of the race view, the part of the scene the race client adds on the
// built stage. It owns the roots the riders, wheels, vehicles, selection markers and road
// paintings hang under, the seven vehicles (in the packets' order: three press motorbikes, two
// police motorbikes, the director's car, the help car), the windsock and the rain of wet
// stages, and finds the built stage and its sun in the game's scene. One exists at a time.
#pragma once

#include "raceclient/riders/AnimationManager.h"
#include "raceclient/riders/TextureCompositionInfos.h"
#include "raceclient/riders/WheelBuffer.h"
#include "raceclient/world/LensFlare.h"
#include "raceclient/world/RoadTags.h"
#include "raceclient/world/Vehicle.h"
#include "render/PixelData.h"
#include "scene/AlphaProperty.h"
#include "scene/Node.h"
#include "scene/Particles.h"
#include "scene/RefObject.h"
#include "scene/ScreenSpaceCamera.h"
#include "scene/Texture.h"
#include "scene/TexturingProperty.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CRaceSpline;
class CStageData;
class IRC2_CCyclist;
class DBS_CDatabaseData;
class Render_CFont;
class Scene_CTriShape;
class TiXmlDocument;
class IRC2_CGameWorld;
class RainController;
class SplineInfo;

// What the scene build reads of the race and its stage.
struct IRC2_SWorldBuild
{
    const CRaceSpline* m_poSpline = nullptr;
    const SplineInfo* m_poZones = nullptr;
    // A time trial or a mini race: no paintings on the climbs.
    bool m_bNotRoadRace = false;
    // The race's country: 1 Spanish, 2 Italian, 3 French police; any other a common livery.
    int m_iPoliceLivery = 0;
    // 1 and 2 dry, 3 and 4 rain.
    int m_iWeather = 1;
    int m_iStageID = 0;
    // The stage's relief (1 flat).
    int m_iRelief = 0;
    const CStageData* m_poStage = nullptr;
};

// What the road paintings read of the game's data: the names of the ten favourites, the riders
// of the host country in the race, and the host country's tags file.
struct IRC2_SRoadTagTexts
{
    std::array<std::string, 10> m_aFavourites;
    std::vector<std::string> m_vecHostRiders;
    int m_iHostCountry = 0;
    std::string m_strTagsFile;
};

class IRC2_CWorld
{
public:
    static constexpr int s_iNumMotorbikes = 5;
    static constexpr int s_iNumCars = 2;
    static constexpr int s_iNumVehicles = s_iNumMotorbikes + s_iNumCars;
    // The bound of the riders' root covers any stage.
    static constexpr float s_fCyclistRootRadius = 100000.0f;

    enum EMarker
    {
        eMarker_Picked = 0,
        eMarker_NotSelected = 1,
        eMarker_Selected = 2,
        eMarker_TutorialCounter = 3,
        eMarker_Count = 4,
    };
    static const char* const s_aszMarkerFiles[eMarker_Count];
    static const char* const s_szWindsockFile;
    // The riders' reference textures: two rows ("n" and "s") of the four shirt variants.
    static constexpr int s_iNumShirtVariants = 4;
    static const char* const s_aszReferenceTextures[2][s_iNumShirtVariants];
    // The riders' alpha test: greater than 128.
    static constexpr std::uint8_t s_ucRiderAlphaReference = 128;

    IRC2_CWorld(int _iStageID, int _iStageType);
    ~IRC2_CWorld();
    IRC2_CWorld(const IRC2_CWorld&) = delete;
    IRC2_CWorld& operator=(const IRC2_CWorld&) = delete;

    // The game's 3D world the scene is built in (its root holds the stage and the sun).
    void m_fn_vSetGameWorld(IRC2_CGameWorld* _poGameWorld) { m_poGameWorld = _poGameWorld; }
    // Builds the scene once, after the riders' wheel buffers are made.
    void m_fn_vBuildScene(const IRC2_SWorldBuild& _roBuild);

    // Stands the windsock 2 m over the road at the followed rider, turned with the wind (its
    // horizontal part), updated at the race time; the player's option hides it.
    void m_fn_vPlaceWindsock(IRC2_CSplineActor& _roFollowed, float _fRaceTime, const Scene_CPoint3& _roWind, bool _bHidden);

    // The model of a rider slot: the slot's node ("cyclist" and the slot number) is made on
    // first use under the riders' root with its texturing (the composed texture, the reference
    // textures of the shirt variant, the normalisation cube map for the pixel shaders that want
    // it), the shared alpha test and, without hardware vertex shaders, vertex colours. Child 0
    // is the model, scaled by the rider's model scale: the animation manager's rider node
    // showing the code given, or a marker while the manager has no meshes.
    Scene_CNode* m_fn_poGetRiderModel(int _iSlot, Scene_CTexture* _poComposed, int _iShirtVariant, float _fModelScale, int _iAnimCode = 0);
    // The shared alpha test of the riders' nodes, made on first use.
    Scene_CAlphaProperty* m_fn_poGetRiderAlpha();
    Scene_CTexture* m_fn_poGetReferenceTexture(int _iRow, int _iShirtVariant) const;

    // --- The riders' outfits (WorldRiderTextures.cpp) ---
    // The outfit texture of a team's riders (_iCyclistID -1) or of one rider: the parts of the
    // composition table the jersey kind takes, from the team's, the race's, the country's and
    // the classification's pictures, drawn into the base image (changed in place) with the race
    // number on its two patches; the sleeves and leg warmers by the cold level (0 to 3).
    Scene_TPointer<Scene_CTexture> m_fn_spGenerateTeamTextures(Render_CPixelData& _roBase, int _iCyclistID, int _iTeamID,
                                                               int _iRaceNumber, int _iJerseyKind, int _iColdLevel,
                                                               int _iRaceID);
    // The name the composition of the last call is kept under in the disk cache ("shirt_team_
    // <code>_cold<n>[<piping>].dds"), and whether it depends on the race (then never kept).
    const std::string& m_fn_roGetLastCacheName() const { return m_strLastCacheName; }
    bool m_fn_bLastDependsOnRace() const { return m_bLastDependsOnRace; }
    // The disk-cache entry of the last call: the name with the race number drawn ("_n<number>"
    // before ".dds"), so that riders of other numbers never share it.
    const std::string& m_fn_roGetLastCacheEntry() const { return m_strLastCacheEntry; }
    // The compositions made since the world was built (those the disk cache answered are not).
    int m_fn_iGetNumCompositions() const { return m_iNumCompositions; }
    // The part images read for the compositions, each read once until cleared.
    void m_fn_vClearImageCache() { m_mapImages.clear(); }
    int m_fn_iGetNumCachedImages() const { return static_cast<int>(m_mapImages.size()); }
    // Whether a part of the table is left out at a cold level: the sleeves below level 1, the
    // knee warmers below 2, the full leg warmers below 3.
    static bool s_fn_bLeavesOutColdPart(int _iPart, int _iColdLevel);
    // Draws a race number's digits, blended, centred in a rectangle of the target; false when
    // the digits' picture is missing. The digits are 14 pixels high.
    static bool s_fn_bDrawRaceNumber(Render_CPixelData& _roTarget, int _iX, int _iY, int _iWidth, int _iHeight, int _iNumber);
    static constexpr int s_iDigitHeight = 14;
    static int s_fn_iGetRaceNumberWidth(int _iNumber);
    const TextureCompositionInfos& m_fn_roGetCompositionTable() const { return m_oComposition; }

    // Once the spectators who cross or run along the road have their behaviours: with any of
    // them, the shown vehicles are hidden for the race (they keep their place on the road).
    void m_fn_vHideVehiclesForSpectators(int _iNumBehaviours);

    // The index of the rider (child of the riders' root) under a window point of a viewport's
    // camera, or -1.
    int m_fn_iPickCyclist(int _iViewport, int _iX, int _iY, int _iWidth, int _iHeight) const;

    int m_fn_iGetNumVehicles() const { return s_iNumVehicles; }
    IRC2_CVehicle& m_fn_roGetVehicle(int _iIndex) { return m_aoVehicles[static_cast<std::size_t>(_iIndex)]; }
    const IRC2_CVehicle& m_fn_roGetVehicle(int _iIndex) const { return m_aoVehicles[static_cast<std::size_t>(_iIndex)]; }
    bool m_fn_bAreVehiclesHidden() const;
    void m_fn_vSetVehiclesHidden(bool _bHidden);

    int m_fn_iGetStageType() const { return m_iStageType; }
    Scene_CNode* m_fn_spGetWorldRootNode() const { return m_spWorldRoot.get(); }
    Scene_CNode* m_fn_poGetCyclistRoot() const { return m_spCyclistRoot.get(); }
    Scene_CNode* m_fn_poGetSelectionRoot() const { return m_spSelectionRoot.get(); }
    Scene_CNode* m_fn_poGetRoadTagsRoot() const { return m_spRoadTagsRoot.get(); }
    Scene_CNode* m_fn_poGetRoadFlagsRoot() const { return m_spRoadFlagsRoot.get(); }
    Scene_CNode* m_fn_poGetFinishRoadTagsRoot() const { return m_spFinishRoadTagsRoot.get(); }
    Scene_CNode* m_fn_poGetWheelRoot() const { return m_spWheelRoot.get(); }
    Scene_CNode* m_fn_poGetVehiclesRoot() const { return m_spVehiclesRoot.get(); }
    Scene_CNode* m_fn_poGetWindsock() const { return m_spWindsock.get(); }
    Scene_CNode* m_fn_poGetStageNode() const { return m_poStageNode; }
    Scene_CNode* m_fn_poGetGameRoot() const;
    RainController* m_fn_poGetRainController() const { return m_spRain.get(); }
    Scene_CScreenSpaceCamera* m_fn_poGetScreenCamera() const { return m_spScreenCamera.get(); }
    // The model of a selection marker kind, null when its file was missing.
    Scene_CObject* m_fn_poGetMarker(int _iMarker) const;
    // The riders' baked animations, initialised by the client race before the scene is built.
    IRC2_CAnimationManager& m_fn_roGetAnimationManager() { return m_oAnimationManager; }
    // A wheel buffer of the riders' wheel model under a key, for that many wheels with that
    // texture; false (reported) when the wheel model or its shape is missing.
    static constexpr const char* s_szWheelFile = "./TQ_Meshes/Cycliste/roue2.nif";
    static constexpr const char* s_szWheelShape = "Roue_av_LOD3";
    bool m_fn_bMakeWheelBuffer(const std::string& _strKey, int _iNumWheels, const std::string& _strTexture);
    // How a shape's vertices carry their tangent frames: none, or a binormal and a tangent each.
    enum ETangentMethod
    {
        eTangents_None = 0,
        eTangents_PerVertex = 1,
    };
    static ETangentMethod s_fn_eGetTangentMethod(const Scene_CTriShape& _roShape);
    // The riders' models carry no frames of their own: their shader makes them.
    static constexpr ETangentMethod s_eRiderTangentMethod = eTangents_None;
    // One wheel buffer per wheel key (stored under the key in decimal), in key order, each for
    // its count of wheels and with its texture, logged; none when the wheel model or its shape
    // is missing or the shape's tangent method is not the riders'.
    struct SWheelUse
    {
        int m_iCount = 0;
        std::string m_strTexture;
    };
    void m_fn_vMakeWheelBuffers(const std::map<int, SWheelUse>& _mapUses);
    // The batched wheel buffers by wheel model, filled before the scene is built.
    std::map<std::string, std::unique_ptr<IRC2_CWheelBuffer>>& m_fn_roGetWheelBuffers() { return m_mapWheelBuffers; }
    // The buffer of a wheel texture key; null when none was made for it.
    IRC2_CWheelBuffer* m_fn_poGetWheelBuffer(int _iKey) const
    {
        const auto it = m_mapWheelBuffers.find(std::to_string(_iKey));
        return it != m_mapWheelBuffers.end() ? it->second.get() : nullptr;
    }
    // Whether the build asked for the paintings on the climbs and for the finish banners.
    bool m_fn_bRoadTagsAsked() const { return m_bRoadTagsAsked; }
    bool m_fn_bFinishTagsAsked() const { return m_bFinishTagsAsked; }

    // The lens flare's frame: towards the sun of the stage's light preset, seen from the
    // viewport's camera, hidden by the stage and the riders. Nothing without a preset.
    void m_fn_vUpdateLensFlare(float _fDt);
    IRC2_CLensFlare& m_fn_roGetLensFlare() { return m_oLensFlare; }

    // The paintings on the climbs of the first lap: the texts of the game's data, the textures
    // of the names in their styles and of the slogans, their places and one shape per texture
    // and climb behind a level of detail.
    void m_fn_vLoadRoadTags(const SplineInfo* _poZones, int _iStageID, const CStageData* _poStage);
    void m_fn_vLoadRoadTags(const SplineInfo* _poZones, const IRC2_SRoadTagTexts& _roTexts, const CStageData* _poStage);
    static IRC2_SRoadTagTexts s_fn_oReadRoadTagTexts(DBS_CDatabaseData* _poDatabase, int _iStageID);
    // The sponsor banner painted across the road before and after the finish line.
    void m_fn_vBuildFinishTags();
    // Reads a tags file into its prefixes and slogans; false, reported, when it does not load.
    bool m_fn_bLoadStageXml(const std::string& _strPath, std::set<std::string>& _rsetPrefixes, std::set<std::string>& _rsetSlogans);
    // A text drawn in a style into a DXT5 texture with its mipmaps; null when it has no area.
    static Scene_TPointer<Scene_CTexture> m_fn_spCreateTextTexture(const Render_CFont* _poFont, const std::string& _strText, int _iStyle,
                                                                   const std::set<std::string>* _psetPrefixes);
    // The shape of one texture: the finish form (blocks of six quads about the distance) or the
    // climb form (the placements of that texture, at most 50 quads); null without quad.
    static Scene_TPointer<Scene_CTriShape> m_fn_spBuildTagGeometry(Scene_CTexture* _poTexture, float _fDistance, int _iCount, bool _bFinish,
                                                                   const std::vector<IRC2_STagPlacement>& _vecPlacements, int _iTexture);
    const std::vector<Scene_TPointer<Scene_CTexture>>& m_fn_roGetTagTextures() const { return m_vecTagTextures; }
    const std::set<std::string>& m_fn_roGetTagPrefixes() const { return m_setTagPrefixes; }
    const std::set<std::string>& m_fn_roGetTagSlogans() const { return m_setTagSlogans; }
    static constexpr const char* s_szFinishBanner = "./Blocs/Borders/Vazuvav_Ad_11_Banner.dds";

    // --- Dust and camera flashes (WorldParticles.cpp) ---
    // Fixed pools made once after the scene build: slot i of the riders' dust belongs to the
    // rider of pre-race index i, slot i of the vehicles' to vehicle i.
    static constexpr int s_iNumRiderDust = 200;
    static constexpr int s_iNumVehicleDust = 10;
    static constexpr int s_iNumFlashes = 12;
    static constexpr const char* s_szDustTexture = "tq_textures/FX/dust6.dds";
    static constexpr const char* s_szFlashTexture = "tq_textures/FX/Flash.dds";
    // A particle system of a pool and the node its emitter, gravity and drag sit on.
    struct SParticleSlot
    {
        Scene_TPointer<Scene_CParticles> m_spSystem;
        Scene_TPointer<Scene_CNode> m_spEmitter;
    };
    // Both dust pools (only where the road is dusty on a dry stage: the client decides).
    void m_fn_vCreateDustSystems();
    // The flash pool; none with an audience density of 0.
    void m_fn_vCreateFlashSystems();
    // A rider raises dust behind him on a dusty stretch above 5 m/s; his slot is hidden else.
    void m_fn_vUpdateRiderDust(IRC2_CCyclist& _roCyclist, float _fTime);
    // The same for every shown vehicle on the road.
    void m_fn_vUpdateVehicleDust(float _fTime);
    // A photographer's flash from a slot of the pool at a place; a bad slot changes nothing.
    void m_fn_vFireFlash(int _iIndex, float _fTime, const Scene_CPoint3& _roPosition, const Scene_CMatrix3& _roRotation);
    // Every flash hidden, at the start of each frame.
    void m_fn_vHideFlashes();
    const std::vector<SParticleSlot>& m_fn_roGetRiderDust() const { return m_vecRiderDust; }
    const std::vector<SParticleSlot>& m_fn_roGetVehicleDust() const { return m_vecVehicleDust; }
    const std::vector<SParticleSlot>& m_fn_roGetFlashes() const { return m_vecFlashes; }

    // Both start hidden, until the first update after the start shot.
    int m_bNamesHidden = 1;
    int m_bMarkersHidden = 1;

private:
    // A model of the object dictionary, updated and shown; null (reported) when missing.
    static Scene_TPointer<Scene_CNode> s_fn_spLoadModel(const char* _szFile);
    void m_fn_vCreateRoots();
    void m_fn_vLoadMarkers();
    void m_fn_vCreateRain(int _iWeather);
    void m_fn_vLoadVehicles(int _iPoliceLivery, int _iWeather);
    void m_fn_vLoadWindsock();
    void m_fn_vLightRidersBySun();
    // The wheel model's shape, kept alive by the holder; null (reported) when missing.
    static Scene_CTriShape* s_fn_poLoadWheelShape(Scene_TPointer<Scene_CNode>& _rspHolder);
    void m_fn_vAddWheelBuffer(const std::string& _strKey, const Scene_CTriShape* _poTemplate, int _iNumWheels, const std::string& _strTexture);

    std::map<std::string, std::unique_ptr<IRC2_CWheelBuffer>> m_mapWheelBuffers;
    IRC2_CAnimationManager m_oAnimationManager;
    int m_iStageID;
    int m_iStageType;
    IRC2_CGameWorld* m_poGameWorld = nullptr;
    Scene_TPointer<Scene_CNode> m_spWorldRoot;
    Scene_TPointer<Scene_CNode> m_spCyclistRoot;
    Scene_TPointer<Scene_CNode> m_spSelectionRoot;
    Scene_TPointer<Scene_CNode> m_spRoadTagsRoot;
    Scene_TPointer<Scene_CNode> m_spRoadFlagsRoot;
    Scene_TPointer<Scene_CNode> m_spFinishRoadTagsRoot;
    Scene_TPointer<Scene_CNode> m_spWheelRoot;
    Scene_TPointer<RainController> m_spRain;
    Scene_TPointer<Scene_CNode> m_spVehiclesRoot;
    // Before the scene exists, the vehicles' visibility of the client race.
    int m_bVehiclesHidden = 0;
    std::array<IRC2_CVehicle, s_iNumVehicles> m_aoVehicles{IRC2_CVehicle(true),  IRC2_CVehicle(true),  IRC2_CVehicle(true),
                                                           IRC2_CVehicle(true),  IRC2_CVehicle(true),  IRC2_CVehicle(false),
                                                           IRC2_CVehicle(false)};
    Scene_TPointer<Scene_CNode> m_spWindsock;
    std::array<Scene_TPointer<Scene_CObject>, eMarker_Count> m_aspMarkers;
    Scene_TPointer<Scene_CAlphaProperty> m_spRiderAlpha;
    std::array<std::array<Scene_TPointer<Scene_CTexture>, s_iNumShirtVariants>, 2> m_aaspReferenceTextures;
    // One texturing per composed texture.
    std::map<const Scene_CTexture*, Scene_TPointer<Scene_CTexturingProperty>> m_mapRiderTexturing;
    Scene_CNode* m_poStageNode = nullptr;
    Scene_TPointer<Scene_CScreenSpaceCamera> m_spScreenCamera;
    bool m_bRoadTagsAsked = false;
    bool m_bFinishTagsAsked = false;
    // The outfits' composition.
    const Render_CPixelData* m_fn_poLoadImage(const std::string& _strPath);
    TextureCompositionInfos m_oComposition;
    std::map<std::string, Render_PPixelData> m_mapImages;
    std::string m_strLastCacheName;
    std::string m_strLastCacheEntry;
    bool m_bLastDependsOnRace = false;
    int m_iNumCompositions = 0;
    const CStageData* m_poStage = nullptr;
    IRC2_CLensFlare m_oLensFlare;
    // The tags file read last, kept until the next one or the world's end.
    std::unique_ptr<TiXmlDocument> m_spTagsDocument;
    std::set<std::string> m_setTagPrefixes;
    std::set<std::string> m_setTagSlogans;
    std::vector<Scene_TPointer<Scene_CTexture>> m_vecTagTextures;
    // A texture read from a file through the renderer's converter, or the DDS reader without a
    // renderer; null, reported, when it cannot be read.
    static Scene_TPointer<Scene_CTexture> s_fn_spReadTexture(const char* _szFile);
    // The systems of one pool, made under the world's root.
    void m_fn_vCreateDustPool(std::vector<SParticleSlot>& _rvecPool, int _iCount, bool _bVehicle, Scene_CTexture* _poTexture);
    // Places a dust emitter behind a rider or vehicle and shows its system (or hides it).
    void m_fn_vPlaceDust(SParticleSlot& _roSlot, IRC2_CSplineActor& _roActor, bool _bRaises, float _fTime);
    std::vector<SParticleSlot> m_vecRiderDust;
    std::vector<SParticleSlot> m_vecVehicleDust;
    std::vector<SParticleSlot> m_vecFlashes;
};
