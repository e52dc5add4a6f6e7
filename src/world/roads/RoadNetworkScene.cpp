// The road network's scene: part nodes, cached parts, roads, race route and crossings.
#include "world/roads/RoadNetworkScene.h"

#include "core/basic/Assert.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "platform/Clock.h"
#include "render/HardDriveCache.h"
#include "scene/AlphaProperty.h"
#include "scene/GFScene.h"
#include "scene/LODNode.h"
#include "stage/RoadNetwork.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/route/RaceRoute.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/roads/RoadSceneBuild.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BuiltStage.h"

#include <cmath>

namespace {

// The shapes' names, 0 to 6.
const char* const g_aszShapeNames[] = {"SW", "W", "NW", "N", "NE", "E", "SE"};
// The crossing's bloc is drawn this far beyond its bound.
constexpr float g_fBlocRange = 2000.0f;

// A part's node, made now and attached to the parent.
Scene_CNode* fnNewPart(CRoadNetwork& _roNetwork, int _iPart, Scene_CNode* _poParent)
{
    // The parent may be null, as when the stage node has no ground: the part then exists in the
    // network but hangs nowhere.
    Scene_TPointer<Scene_CNode> spPart = _roNetwork.GetScenePart(_iPart, true);
    if (spPart != nullptr && _poParent != nullptr)
        _poParent->AttachChild(spPart.get());
    return spPart.get();
}

// The cached scene of a part, or null when the cache has no valid copy.
Scene_TPointer<Scene_CObject> fnLoadCached(const std::string& _strEntry, const char* _szFolder)
{
    // Null is the one sign for "not cached", whether there is no cache at all or the load failed;
    // callers then build the part themselves.
    GFHardDriveCache* poCache = CBlocManager::GetHDCache();
    Scene_TPointer<Scene_CObject> spObject;
    if (poCache == nullptr)
        return spObject;
    const std::string strSearch = StageBuilder_GetDataPath() + _szFolder;
    const std::string strSource = StageBuilder_GetStageCacheSource();
    // A failed load is reset to null, so nothing it may have left in the pointer passes for a
    // cached scene.
    if (!poCache->LoadObject(_strEntry, spObject, strSearch.c_str(), CBlocManager::GetTexturePalette().get(),
                             strSource.empty() ? nullptr : strSource.c_str()))
        spObject = nullptr;
    return spObject;
}

} // namespace

// ---- Crossings ----------------------------------------------------------------------------------

RoadNetworkScene_CDressing::RoadNetworkScene_CDressing(World_SBuiltStage& _roBuilt, RoadBlocLibrary* _poLibrary,
                                                       RoadBorderData* _poBorderData, RoadBorderObjSelection* _poSelection,
                                                       Scene_CNode* _poIntersections, Scene_CNode* _poTransitions, Scene_CNode* _poBanks)
    : m_roBuilt(_roBuilt), m_poLibrary(_poLibrary), m_poBorderData(_poBorderData), m_poSelection(_poSelection), m_poIntersections(_poIntersections),
      m_poTransitions(_poTransitions), m_poBanks(_poBanks)
{
}

// An X crossing of shape 3 gives "X_N", and any other type of shape 0 with a roundabout gives
// "T_SW_RondPoint_A". The name has to match the variants inside the bloc, because fnPlaceBloc
// searches by it.
std::string RoadNetworkScene_CDressing::fnGetVariantName(const CIntersection& _roIntersection)
{
    const int iShape = _roIntersection.fnGetShape();
    std::string strName = _roIntersection.fnGetType() == CStageConstant_EIntersection_X ? "X" : "T";
    strName += "_";
    // The test against 7 matches the number of shape names; any other shape reads as "N" instead
    // of running past the array.
    strName += iShape >= 0 && iShape < 7 ? g_aszShapeNames[iShape] : "N";
    if (_roIntersection.m_iRoundabout != 0)
        strName += "_RondPoint_A";
    return strName;
}

// Adds the crossing's border objects to the network's border part. Without that part or a
// selection, nothing is placed.
void RoadNetworkScene_CDressing::fnPlaceBorders(CStageData& _roStage, CIntersection& _roIntersection)
{
    // Asked for with false, so no part is created here. fnBuildScene has released the part when
    // the borders came from the cache.
    Scene_TPointer<Scene_CNode> spBorder = _roStage.fnGetRoadNetwork()->GetScenePart(CRoadNetwork::eScenePart_Border, false);
    if (spBorder == nullptr || m_poSelection == nullptr)
        return;
    // One builder serves all crossings, so it is reset first; otherwise the race range set for one
    // crossing would carry over to the next.
    m_oBuilder.Reset();
    if (_roIntersection.fnHasBranchFlag())
    {
        // A crossing with the branch flag counts the whole profile, from 0 to its length, as race;
        // the others keep the range that the reset leaves.
        m_oBuilder.m_fRaceStart = 0.0f;
        m_oBuilder.m_fRaceEnd = _roStage.GetProfileLength();
    }
    // A border node set earlier is kept.
    if (_roIntersection.m_spBorderNode == nullptr)
        _roIntersection.m_spBorderNode = spBorder;
    VZ_CHECK(m_poBorderData != nullptr, "Attempt to access an uninitialized Border object data holder.");
    m_oBuilder.Build(_roIntersection, m_poBorderData, m_poSelection->Select(_roIntersection.m_iTownKind));
}

// Finds the variant for the crossing's shape and switches, clones it twice, turns both copies
// along the crossing, and hangs the first under a distance node and the second under the
// transitions.
void RoadNetworkScene_CDressing::fnPlaceBloc(CStageData& /*_roStage*/, CIntersection& _roIntersection)
{
    // The intersection node is null when the road part came from the cache. That copy already
    // holds the crossings, so building them again would double them.
    if (m_poIntersections == nullptr || m_poLibrary == nullptr)
        return;
    Scene_TPointer<Scene_CNode> spBloc = m_poLibrary->GetIntersectionBloc(_roIntersection.fnGetRoad(0), _roIntersection.fnGetRoad(1));
    if (spBloc == nullptr)
        return;
    // One switch per quarter of the crossing. They choose the variant here and decide about the
    // river banks below.
    const std::array<unsigned char, 4>& aucSwitch = _roIntersection.m_aucBuildings;
    Scene_TPointer<Scene_CNode> spVariant =
        CBlocManager::FindQuarterBloc(spBloc.get(), fnGetVariantName(_roIntersection), aucSwitch[0] != 0, aucSwitch[1] != 0,
                                      aucSwitch[2] != 0, aucSwitch[3] != 0, _roIntersection.fnGetShape());
    if (spVariant == nullptr)
        return;
    // Two exact copies with their own geometry: the crossing and its transition piece.
    Scene_TPointer<Scene_CObject> spFirst;
    Scene_TPointer<Scene_CObject> spSecond;
    GFScene::Clone(spFirst, spVariant.get());
    GFScene::Clone(spSecond, spVariant.get());
    Scene_CNode* poFirst = spFirst != nullptr ? spFirst->AsNode() : nullptr;
    Scene_CNode* poSecond = spSecond != nullptr ? spSecond->AsNode() : nullptr;
    if (!VZ_CHECK(poFirst != nullptr && poSecond != nullptr, "clone failed"))
        return;
    StageBuilder_CollectLandscapeGeometry(poFirst, m_roBuilt);
    // The two copies part ways here: the same call with false and with true makes one the crossing
    // and the other its transition piece.
    CBlocManager::SetupTransitions(poFirst, false);
    CBlocManager::SetupTransitions(poSecond, true);
    const Scene_CPoint3& roDirection = _roIntersection.fnGetDirection();
    // Both copies get the same turn and place, so the transition piece lies exactly on its
    // crossing. The update also has to come before the world bound is read below.
    for (Scene_CNode* poClone : {poFirst, poSecond})
    {
        poClone->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(-std::atan2(roDirection.x, roDirection.y)));
        poClone->SetTranslate(_roIntersection.fnGetPosition());
        poClone->Update(0.0f);
        poClone->UpdateProperties();
    }
    // Banks are needed only if at least one quarter's switch is 0: 1, 1, 0, 1 sets them up, 1, 1,
    // 1, 1 skips the call.
    if ((aucSwitch[0] == 0 || aucSwitch[1] == 0 || aucSwitch[2] == 0 || aucSwitch[3] == 0) && m_poBanks != nullptr)
        CBlocManager::SetupRiverBanks(poFirst, m_poBanks, false, false, aucSwitch[0] != 0, aucSwitch[1] != 0, aucSwitch[2] != 0,
                                      aucSwitch[3] != 0);
    // This node has a single level, so beyond its range the crossing is not drawn at all.
    auto* poLOD = new Scene_CLODNode();
    poLOD->SetName(fnGetVariantName(_roIntersection));
    poLOD->AttachChild(poFirst);
    m_poIntersections->AttachChild(poLOD);
    // Updated once it hangs in the scene, so that the centre and radius read next are world values
    // below the final parents.
    poLOD->Update(0.0f);
    poLOD->SetCenter(poFirst->GetWorldBound().GetCenter());
    // Measured from the bound's centre: a crossing with a radius of 30 is drawn up to 2030 away.
    poLOD->SetRange(0, 0.0f, poFirst->GetWorldBound().GetRadius() + g_fBlocRange);
    // A plain pointer; the crossing stays alive through the distance node that holds it.
    m_roBuilt.m_vecBlocsToOptimize.push_back(poFirst);
    // Without a transition node the second copy is not attached and goes away with spSecond.
    if (m_poTransitions != nullptr)
        m_poTransitions->AttachChild(poSecond);
}

// ---- The scene ------------------------------------------------------------------------------------

Scene_TPointer<Scene_CNode> RoadNetworkScene::fnNewNode(const char* _szName, Scene_CNode* _poParent)
{
    // The pointer is returned as a counted one, so a node without a parent lives as long as the
    // caller holds it.
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    spNode->SetName(_szName);
    if (_poParent != nullptr)
        _poParent->AttachChild(spNode.get());
    return spNode;
}

// Depends on StageBuilder_BuildCacheKey having run for this stage. The extension keeps the road
// and border entries of one stage apart.
std::string RoadNetworkScene::fnGetCacheEntry(const char* _szExtension)
{
    return StageBuilder_GetCacheKey() + StageBuilder_GetStageCacheName() + _szExtension;
}

// Reaches every geometry object below the given one; a null object is accepted, so callers may
// pass a part that does not exist.
void RoadNetworkScene::fnDisableAlphaSorting(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return;
    _poObject->Walk([](Scene_CObject& _roObject) {
        // Only geometry with an alpha property of its own is changed. The static cast relies on
        // the eAlpha slot holding that type.
        if (_roObject.AsGeometry() != nullptr)
            if (auto* poAlpha = static_cast<Scene_CAlphaProperty*>(_roObject.GetProperty(Scene_CProperty::eAlpha)))
                poAlpha->m_bNoSorter = true;
        return true;
    });
}

// The order matters: the part nodes come first, since roads and crossings are attached to them,
// then the cache decides which parts start empty, then come the roads, the race route and the
// crossings. Only the network and the stage node are required here; other missing inputs leave
// their share out.
void RoadNetworkScene::fnBuildScene(CStageData& _roStage, World_SBuiltStage& _roBuilt, Scene_CNode* _poStageNode,
                                    const RoadNetworkScene_SInputs& _roInputs)
{
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    if (!VZ_CHECK(poNetwork != nullptr && _poStageNode != nullptr, "road network scene without network or stage node"))
        return;
    // 1. The working objects.
    VZ_CHECK(_roInputs.m_poContainer != nullptr, "Attempt to access an uninitialized Border object container.");
    // Made even without a container, but handed to the crossings further down only if there is
    // one.
    RoadBorderObjSelection oSelection(_roInputs.m_poContainer);

    // 2 to 4. The part nodes.
    poNetwork->ResetSceneParts();
    // Without a ground node the build goes on, and the road and transition parts are made without
    // a parent.
    Scene_CNode* poGround = _poStageNode->GetObjectByName("whole_ground") != nullptr ? _poStageNode->GetObjectByName("whole_ground")->AsNode() : nullptr;
    VZ_CHECK(poGround != nullptr, "stage node without \"whole_ground\"");
    fnNewPart(*poNetwork, CRoadNetwork::eScenePart_Sprint, _poStageNode);
    Scene_CNode* poTowns = fnNewPart(*poNetwork, CRoadNetwork::eScenePart_Towns, _poStageNode);
    // These four hang below the towns part rather than the stage node, so they can be handled
    // together through it.
    for (const int iPart : {CRoadNetwork::eScenePart_City, CRoadNetwork::eScenePart_Village, CRoadNetwork::eScenePart_Street, CRoadNetwork::eScenePart_Monument})
        fnNewPart(*poNetwork, iPart, poTowns);
    Scene_CNode* poTransitions = fnNewPart(*poNetwork, CRoadNetwork::eScenePart_Transition, poGround);
    // Sits inside the transition part, which is made anew in every build and not read from the
    // cache, unlike the road part below.
    const Scene_TPointer<Scene_CNode> spBanks = fnNewNode("landscape_transition_intersection", poTransitions);
    _roBuilt.fnAddLandscapeGeometry(poTransitions);

    // 5. The road part, from the cache or built.
    StageBuilder_BuildCacheKey();
    const std::string strRoadEntry = fnGetCacheEntry(".road.nif");
    // Both stay null when the road comes from the cache, and that is what stops fnPlaceBloc from
    // building the crossings a second time.
    Scene_TPointer<Scene_CNode> spIntersections;
    Scene_TPointer<Scene_CNode> spIntersectionTransitions;
    if (const Scene_TPointer<Scene_CObject> spRoad = fnLoadCached(strRoadEntry, "Blocs/Roads"))
    {
        Log_fnText("* using road nif cache");
        if (poGround != nullptr)
            poGround->AttachChild(spRoad.get());
        // Crossings built now hand in their landscape geometry one by one in fnPlaceBloc; for a
        // cached road it is gathered here in one go.
        StageBuilder_CollectLandscapeGeometry(spRoad.get(), _roBuilt);
        // The cached copy takes the place of the network's own road part, which is therefore given
        // up.
        poNetwork->ReleaseScenePart(CRoadNetwork::eScenePart_Road);
    }
    else
    {
        Scene_CNode* poRoad = fnNewPart(*poNetwork, CRoadNetwork::eScenePart_Road, poGround);
        // Registered while still empty; the roads and crossings are added to this node later, so
        // it must not be stored before the build is done.
        _roBuilt.fnAddPendingCacheObject(strRoadEntry, poRoad);
        // Placed below the road part so that the crossings are stored in the cache together with
        // the road.
        spIntersections = fnNewNode("Intersection", poRoad);
        spIntersectionTransitions = fnNewNode("IntersectionTransition", poRoad);
    }

    // 6. The border part and the spectators, from the cache or built.
    RegFire1(BuildSlice(), "road network scene: borders");
    const std::string strBorderEntry = fnGetCacheEntry(".border.nif");
    Scene_TPointer<Scene_CObject> spBorder = fnLoadCached(strBorderEntry, "Blocs/Borders");
    // With borders switched off a cached copy is dropped too, which leads into the branch that
    // makes an empty part.
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Border) == 0)
        spBorder = nullptr;
    RegFire1(BuildSlice(), "road network scene: spectators");
    RoadBorderAudienceData* poAudience = _roInputs.m_poBorderData != nullptr ? _roInputs.m_poBorderData->GetAudienceData() : nullptr;
    const bool bAudience = poAudience != nullptr && poAudience->LoadFromCache(RoadBorderAudienceData::GetCacheKey());
    // Both or neither: borders and spectators belong together, so if one of them is missing from
    // the cache, both are made again.
    if (spBorder != nullptr && bAudience)
    {
        Log_fnText("* using border object nif cache");
        Log_fnText("* using audience data cache");
        _poStageNode->AttachChild(spBorder.get());
        poNetwork->ReleaseScenePart(CRoadNetwork::eScenePart_Border);
    }
    else
    {
        _roBuilt.fnAddPendingCacheObject(strBorderEntry, fnNewPart(*poNetwork, CRoadNetwork::eScenePart_Border, _poStageNode));
        // Spectators that did load without their borders are thrown away, or the new ones would be
        // added to the old.
        if (poAudience != nullptr)
            poAudience->Resize(0);
    }

    // 7. Every road.
    Log_fnText("creating road..");
    const double t0 = Plat_fnGetSeconds();
    RoadSceneBuild_SBorders oBorders;
    oBorders.m_poContainer = _roInputs.m_poContainer;
    oBorders.m_poNetwork = _roInputs.m_poNetwork;
    for (int i = 0; i < poNetwork->fnGetNumRoads(); ++i)
    {
        RegFire5(UpdateProgress(), i, poNetwork->fnGetNumRoads(), 0.0f, 1.0f, "creating roads");
        // Runs for each road even when the road part came from the cache. A missing road is
        // skipped, and without a library none is built, while the progress still counts on.
        if (CRoad* poRoad = poNetwork->fnGetRoad(i); poRoad != nullptr && _roInputs.m_poLibrary != nullptr)
            RoadSceneBuild::fnBuild(*poRoad, _roStage, _roBuilt, *_roInputs.m_poLibrary, _poStageNode, oBorders);
    }
    Log_fnWriteLine("Road BuildScene:Time=%3.3f s", Plat_fnGetSeconds() - t0);

    // 8. Alpha sorting off below the roads and the transitions.
    if (Scene_TPointer<Scene_CNode> spRoad = poNetwork->GetScenePart(CRoadNetwork::eScenePart_Road, false))
        fnDisableAlphaSorting(spRoad.get());
    // The transitions hang beside the road part, not below it, so they need a walk of their own.
    // The pointer may be null.
    fnDisableAlphaSorting(poTransitions);

    // 9 and 10. The race route, then the crossings.
    RegFire1(BuildSlice(), "road network scene: route");
    RaceRoute::fnAssemble(_roStage);
    RegFire1(BuildSlice(), "road network scene: crossings");
    // Null pointers switch off single steps of the dressing: no selection means no borders, no
    // intersection node means no blocs. The counted pointers above keep the nodes alive while it
    // works.
    RoadNetworkScene_CDressing oDressing(_roBuilt, _roInputs.m_poLibrary, _roInputs.m_poBorderData,
                                         _roInputs.m_poContainer != nullptr ? &oSelection : nullptr, spIntersections.get(),
                                         spIntersectionTransitions.get(), spBanks.get());
    // Takes the dressing by address and uses it only during this call, as it lives on the stack;
    // the crossings' triangles are collected in the built stage.
    RoadIntersections::fnBuild(_roStage, &oDressing, _roBuilt.m_vecIntersectionTriangles);
}
