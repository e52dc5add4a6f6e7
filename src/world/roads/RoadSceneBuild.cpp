// The road build with its scene: level-of-detail nodes, surface, banners, town dressing and the
// special pieces.
#include "world/roads/RoadSceneBuild.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "scene/GFScene.h"
#include "scene/Geometry.h"
#include "stage/Road.h"
#include "stage/RoadNetwork.h"
#include "stage/RoadPoint.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "stage/UserProperties.h"
#include "stage/route/RoadTables.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/roads/RoadBuilderScene.h"
#include "world/roads/RoadMarkBlocs.h"
#include "world/roadside/RoadBorderBuilderNetwork.h"
#include "world/roadside/RoadBorderObjContainer.h"
#include "stage/route/BuildTimers.h"
#include "world/scenery/BlocManager.h"
#include "world/scenery/BlocPasses.h"
#include "world/scenery/BuiltStage.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// The three ranges are margins, not distances from the centre: each is added to the bounding
// radius of the detailed child. A road section of radius 150 is drawn up to 2150 from its bound's
// centre.
constexpr float s_fRoadRange = 2000.0f;
// A transition strip goes out of view much sooner than its road: at a radius of 150 it ends at
// 350.
constexpr float s_fTransitionRange = 200.0f;
// For a building group this is where the detail changes, not where drawing ends; the second level
// takes over from there with no far limit.
constexpr float s_fBuildingRange = 1000.0f;
// Town sections nearer than this to a group's centre join the group.
constexpr float s_fBuildingGroupRadius = 1000.0f;
// The wide sidewalk table is used from this stage version on, and only in a section that also has
// a sprint bloc.
constexpr float s_fWideSidewalkVersion = 2.0f;
// The street pieces' module index (4 wide).
constexpr int s_iStreetModule = 1;
// The town buildings' module index (6 wide).
constexpr int s_iTownModule = 2;

constexpr std::array<float, RoadTables_iNumTownKinds> s_afNarrowSidewalk = {0.0f, 2.0f, 2.0f, 1.5f, 2.5f, 3.5f};
// Must keep the same order of kinds as the narrow table, since fnGetSidewalkWidth picks the table
// first and then uses one index for both.
constexpr std::array<float, RoadTables_iNumTownKinds> s_afWideSidewalk = {0.0f, 5.0f, 5.0f, 10.0f, 10.0f, 10.0f};
// How far a corner bloc pushes the building row back from the corner, by corner type.
constexpr std::array<float, RoadTables_iNumCornerTypes> s_afCityCornerDistance = {0.0f, 20.0f, 7.0f, 6.0f};
// Used for town kinds 1 and 2, the city table for kinds 3 and up. The index is the corner type of
// the section's end, so type 2 sets a village row back by 32 and a city row by 7.
constexpr std::array<float, RoadTables_iNumCornerTypes> s_afVillageCornerDistance = {0.0f, 40.0f, 32.0f, 40.0f};

Scene_CNode* fnPart(CStageData& _roStage, int _iPart)
{
    // A stage without a road network yields null instead of failing, and the code that attaches to
    // a part tests it first. A missing part thus leaves out its own nodes and does not stop the
    // build.
    CRoadNetwork* poNetwork = _roStage.fnGetRoadNetwork();
    return poNetwork != nullptr ? poNetwork->GetScenePart(_iPart, false).get() : nullptr;
}

// A node of that name below the root or the part, or null.
Scene_CNode* fnFindNode(Scene_CNode* _poRoot, Scene_CNode* _poPart, const std::string& _strName)
{
    // The root is searched before the part, so a node already standing anywhere in the scene wins.
    // An object of that name that is not a node does not end the search; the next place is still
    // tried.
    for (Scene_CNode* poWhere : {_poRoot, _poPart})
        if (poWhere != nullptr)
            if (Scene_CObject* poFound = poWhere->GetObjectByName(_strName))
                if (Scene_CNode* poNode = poFound->AsNode())
                    return poNode;
    return nullptr;
}

// A piece's scene as the bloc libraries load theirs: its textures through the shared palette,
// found below the data folder. Null, without a word, for a file the data does not have (a
// piece's road, borders and town are each optional).
Scene_TPointer<Scene_CNode> fnLoadBloc(const std::string& _strFile)
{
    // The error code overload keeps the test from throwing: a path that can't be examined counts
    // as a missing file. The test needs the full path, while LoadLibrary is given the one relative
    // to the data folder.
    std::error_code oError;
    if (!std::filesystem::is_regular_file(StageBuilder_GetDataPath() + _strFile, oError))
        return nullptr;
    // The result becomes a counted pointer before spObject lets go of the loaded scene, so the
    // node survives the return. A file whose top object is not a node gives null, like a missing
    // one.
    Scene_TPointer<Scene_CObject> spObject = CBlocManager::LoadLibrary(_strFile);
    return spObject ? spObject->AsNode() : nullptr;
}

float fnEntry(const std::array<float, RoadTables_iNumCornerTypes>& _roTable, int _iType)
{
    // A corner type outside the table means no setback, so the row then starts at the corner point
    // itself.
    return _iType >= 0 && _iType < RoadTables_iNumCornerTypes ? _roTable[static_cast<std::size_t>(_iType)] : 0.0f;
}

} // namespace

void StageBuilder_CollectLandscapeGeometry(Scene_CObject* _poObject, World_SBuiltStage& _roBuilt)
{
    // Walks the tree depth first and registers the geometries whose material is named
    // "__Landscape", without moving them out of it. The null test also serves the recursion, where
    // a child slot may be empty.
    if (_poObject == nullptr)
        return;
    if (Scene_CGeometry* poGeometry = _poObject->AsGeometry())
        if (poGeometry->GetMaterialName() == "__Landscape")
            _roBuilt.fnAddLandscapeGeometry(poGeometry);
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            StageBuilder_CollectLandscapeGeometry(poNode->GetAt(i), _roBuilt);
}

// ---- Special pieces ----------------------------------------------------------------------

bool RoadSceneBuild_CPieces::fnPlaceMonument(CStageData& _roStage, const CRoad& _roRoad, const RoadBuild_SSection& _roSection)
{
    const int g = _roSection.m_iPieceKind;
    // Only the monument's own file decides the result. Without it the method returns false before
    // anything is attached or recorded, so the caller is left with no half-placed piece.
    Scene_TPointer<Scene_CNode> spMonument = fnLoadBloc(RoadSpecialPieces::fnGetMonumentFile(g));
    if (!spMonument)
        return false;
    const std::string strName = RoadSpecialPieces::fnGetMonumentStem(g);
    Scene_TPointer<Scene_CNode> spRoad = fnLoadBloc("Blocs/Roads/" + strName + "_ROAD.nif");
    Scene_TPointer<Scene_CNode> spBorders = fnLoadBloc("Blocs/Borders/" + strName + "_BORDERS.nif");
    Scene_TPointer<Scene_CNode> spTown;
    // The town piece depends on both the city option and the stage's kit, whose name is a folder
    // in its path. When the option is off the pointer stays null and the loops below skip it.
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City) != 0)
        spTown = fnLoadBloc("Blocs/Cities/" + _roStage.fnGetKit() + "/" + strName + "_CITY.nif");

    ShaderMapSetter oShaderMaps;
    oShaderMaps.m_bCubeMap = StageBuilder_IsCubeMapConfigured();
    FixedFunctionShaderSetter oFixed;
    if (spRoad)
    {
        VisitNodes(spRoad.get(), oShaderMaps);
        FixRoadMaterialsTree(spRoad.get());
        if (RoadSpecialPieces::fnHasMonumentRoadTextures(g))
            CBlocManager::SetupRoadTextures(spRoad.get(), false, false, false, false, false, false);
    }
    // Town and monument share these passes; the road piece has had its own material treatment
    // above, and the borders piece is placed as it was loaded.
    for (Scene_CNode* poPiece : {spTown.get(), spMonument.get()})
    {
        if (poPiece == nullptr)
            continue;
        CorrectVertexColorsTree(poPiece);
        VisitNodes(poPiece, oFixed);
        VisitNodes(poPiece, oShaderMaps);
    }
    StageBuilder_ReadUserPropsTree(spMonument.get());
    spMonument->SetName(strName);

    // The four pieces are modelled about one common origin, so a single position and a single
    // rotation place them all and keep them fitting together.
    const Scene_CPoint3 oPosition = RoadSpecialPieces::fnGetMonumentOrigin(g, _roSection.m_oFrame);
    const RoadSpecialPieces_SFrame& roFrame = _roSection.m_oFrame;
    const Scene_CPoint3& u = roFrame.m_oDirection;
    // Uphill the far end rises, as its border pairs do: about the road's right by the slope.
    const float a = roFrame.m_fDistance > 0.0f ? std::atan(roFrame.m_fClimb / roFrame.m_fDistance) : 0.0f;
    // The cross product with the vertical gives the road's right: heading (0, 1, 0) gives (1, 0,
    // 0). It has no length when the heading has no horizontal part, and then the tilt stays the
    // identity, since a zero axis can't be made a unit vector.
    const Scene_CPoint3 oAxis = u.Cross(Scene_CPoint3(0.0f, 0.0f, 1.0f));
    const Scene_CMatrix3 oTilt = oAxis.Length() > 0.0f ? Scene_CMatrix3::s_fn_oRotation(a, oAxis.UnitVector()) : Scene_CMatrix3();
    // The heading angle is counted from +Y: direction (0, 1) gives 0 and (1, 0) gives minus a
    // quarter turn. The tilt axis comes from the world heading, so the tilt stands left of the
    // heading in the product; rotations don't commute, and swapping them would lean the piece
    // sideways on a slope. A climb of 10 over 100 tilts by about 5.7 degrees.
    const Scene_CMatrix3 oRotation = oTilt * Scene_CMatrix3::s_fn_oRotationZ(-std::atan2(u.x, u.y));
    for (Scene_CNode* poPiece : {spMonument.get(), spRoad.get(), spBorders.get(), spTown.get()})
    {
        if (poPiece == nullptr)
            continue;
        StageBuilder_CollectInstances(poPiece);
        poPiece->SetTranslate(oPosition);
        poPiece->SetRotate(oRotation);
        if (m_poMonumentPart != nullptr)
            m_poMonumentPart->AttachChild(poPiece);
        // Recorded whether or not there is a part to attach to. The list holds counted pointers,
        // so a piece outlives the local pointers here, and fnBuild later hands the list on to be
        // optimised.
        m_vecPlaced.emplace_back(poPiece);
    }
    StageBuilder_CollectLandscapeGeometry(spMonument.get(), m_roBuilt);
    (void)_roRoad;
    return true;
}

bool RoadSceneBuild_CPieces::fnPlaceBridge(CStageData&, const CRoad& _roRoad, const RoadBuild_SSection& _roSection)
{
    // The road type takes part in the file choice as well as the kind, so one kind of bridge can
    // have a different file for each type of road. As with monuments, a missing main bloc returns
    // false with nothing placed.
    const int k = _roSection.m_iPieceKind;
    Scene_TPointer<Scene_CNode> spBloc = fnLoadBloc(RoadSpecialPieces::fnGetBridgeFile(k, _roRoad.fnGetRoadType()));
    if (!spBloc)
        return false;
    Scene_TPointer<Scene_CNode> spRoad = fnLoadBloc(RoadSpecialPieces::fnGetBridgeRoadFile(k, _roRoad.fnGetRoadType()));
    ShaderMapSetter oShaderMaps;
    FixedFunctionShaderSetter oFixed;
    if (spRoad)
        FixRoadMaterialsTree(spRoad.get());
    VisitNodes(spBloc.get(), oFixed);
    VisitNodes(spBloc.get(), oShaderMaps);
    StageBuilder_ReadUserPropsTree(spBloc.get());
    StageBuilder_CollectInstances(spBloc.get());
    spBloc->SetName(RoadSpecialPieces::fnGetBridgeStem(k));

    const RoadSpecialPieces_SFrame& roFrame = _roSection.m_oFrame;
    const Scene_CPoint3& u = roFrame.m_oDirection;
    const float a = roFrame.m_fDistance > 0.0f ? std::atan(roFrame.m_fClimb / roFrame.m_fDistance) : 0.0f;
    const Scene_CMatrix3 oHeading = Scene_CMatrix3::s_fn_oRotationZ(-std::atan2(u.x, u.y));
    // Uphill the far end rises: about the road's right by the slope.
    const Scene_CPoint3 oAxis = u.Cross(Scene_CPoint3(0.0f, 0.0f, 1.0f));
    const Scene_CMatrix3 oTilt = oAxis.Length() > 0.0f ? Scene_CMatrix3::s_fn_oRotation(a, oAxis.UnitVector()) : Scene_CMatrix3();
    bool bTurned = false;
    // This call also fills bTurned, so it must come before the rotation is chosen below.
    const Scene_CPoint3 oPlace = RoadSpecialPieces::fnGetBridgeOrigin(k, roFrame, bTurned);
    spBloc->SetTranslate(oPlace);
    // The half turn stands rightmost, so it turns the bloc about its own vertical before heading
    // and slope are applied. Put on the left, it would turn the slope round too and the bloc would
    // fall where the road climbs.
    spBloc->SetRotate(bTurned ? oTilt * oHeading * Scene_CMatrix3::s_fn_oRotationZ(std::numbers::pi_v<float>) : oTilt * oHeading);
    std::vector<Scene_CNode*> vecPieces{spBloc.get()};
    if (spRoad)
    {
        StageBuilder_CollectInstances(spRoad.get());
        VisitNodes(spRoad.get(), oShaderMaps);
        bool bIgnored = false;
        // Asked again only for the position; bTurned already holds the answer about turning, so
        // the second flag is dropped.
        Scene_CPoint3 oOrigin = RoadSpecialPieces::fnGetBridgeOrigin(k, roFrame, bIgnored);
        // For a turned bloc the origin lies at the far end, so the road's origin is stepped back
        // by the bridge's length along the slope, not along the flat. With a distance of 40 and a
        // climb of 30 the unit step is 0.8 forward and 0.6 up, so a length of 50 goes back 40 and
        // down 30.
        if (bTurned)
        {
            // The road surface stands at the near end even under a turned barrier.
            Scene_CPoint3 s = u * roFrame.m_fDistance + Scene_CPoint3(0.0f, 0.0f, roFrame.m_fClimb);
            s = s.Length() > 0.0f ? s.UnitVector() : u;
            oOrigin = oOrigin - s * RoadSpecialPieces::fnGetBridgeLength(k);
        }
        spRoad->SetTranslate(oOrigin);
        // The half turn is left out on purpose of the layout: the surface runs from the near end
        // forward whichever way the bloc faces.
        spRoad->SetRotate(oTilt * oHeading);
        vecPieces.push_back(spRoad.get());
    }
    for (Scene_CNode* poPiece : vecPieces)
    {
        if (m_poMonumentPart != nullptr)
            m_poMonumentPart->AttachChild(poPiece);
        m_vecPlaced.emplace_back(poPiece);
    }
    return true;
}

// ---- Helpers -----------------------------------------------------------------------------

Scene_CLODNode* RoadSceneBuild::fnNewLODNode(Scene_CNode* _poParent, const std::string& _strName, World_SBuiltStage& _roBuilt,
                                             Scene_CNode*& _rpoChild)
{
    // Cleared first, so that a missing parent leaves the caller with a null child, which
    // fnSetRange accepts as nothing to do.
    _rpoChild = nullptr;
    if (_poParent == nullptr)
        return nullptr;
    auto* poLOD = new Scene_CLODNode();
    poLOD->SetName(_strName);
    _poParent->AttachChild(poLOD);
    _rpoChild = new Scene_CNode();
    _rpoChild->SetName(_strName + "_LOD");
    poLOD->AttachChild(_rpoChild);
    // The child is registered, not the level-of-detail node: geometry is gathered below the child,
    // while the node above it must stay to do the switching. For "road12:0" the child is
    // "road12:0_LOD".
    _roBuilt.m_vecBlocsToOptimize.push_back(_rpoChild);
    return poLOD;
}

void RoadSceneBuild::fnSetRange(Scene_CLODNode* _poNode, Scene_CNode* _poChild, float _fMargin)
{
    if (_poNode == nullptr || _poChild == nullptr)
        return;
    // The child's world bound is only current after an update, so this must come before the bound
    // is read, and the whole call after the child has been filled. Called earlier, it would set
    // centre and range from an empty bound.
    _poNode->Update(0.0f);
    const Scene_CBound& roBound = _poChild->GetWorldBound();
    _poNode->SetCenter(roBound.GetCenter());
    _poNode->SetRange(0, 0.0f, roBound.GetRadius() + _fMargin);
}

float RoadSceneBuild::fnGetSidewalkWidth(int _iTownKind, bool _bWide)
{
    // A kind outside the tables is treated like the open field: no sidewalk, so inner and outer
    // corner points fall together.
    if (_iTownKind < 0 || _iTownKind >= RoadTables_iNumTownKinds)
        return 0.0f;
    return (_bWide ? s_afWideSidewalk : s_afNarrowSidewalk)[static_cast<std::size_t>(_iTownKind)];
}

RoadSceneBuild_SCorner RoadSceneBuild::fnGetCorner(const CRoad& _roRoad, const RoadBuild_SSection& _roSection, int _iEnd,
                                                   int _iSide, float _fHalfWidth, float _fSidewalk)
{
    // Finds where the road's edge (inner) and the sidewalk's outer edge (outer) meet those of the
    // crossing road, flat at height 0. Half width 4, sidewalk 2 and a crossing road 6 wide at a
    // right angle put the inner point 4 across and 3 into the section, the outer one 6 across and
    // 5 in, with an outer offset of 5.
    RoadSceneBuild_SCorner oCorner;
    const RoadBuild_SEnd& roEnd = _roSection.m_aoEnds[_iEnd == 0 ? 0 : 1];
    const CRoadPoint* poPoint = _roRoad.fnGetNode(_iEnd == 0 ? _roSection.m_iBegin : _roSection.m_iEnd);
    Scene_CPoint3 p = poPoint != nullptr ? poPoint->fnGetPosition() : Scene_CPoint3();
    p.z = 0.0f;
    oCorner.m_oInner = p;
    oCorner.m_oOuter = p;
    // An end without a crossing has both corner points on the road's node, and its offset keeps
    // the default value.
    if (!roEnd.fnIsIntersection())
        return oCorner;
    const Scene_CPoint3& oAcross = _iSide == 0 ? roEnd.m_oFinalLeft : roEnd.m_oFinalRight;
    // Into the section: forward at its start, backward at its end.
    const Scene_CPoint3 oInto = _iEnd == 0 ? roEnd.m_oDirection : -roEnd.m_oDirection;
    // The widths are measured square to the roads, but the steps go along them, so each is
    // stretched by the inverse sine of the crossing angle: at 30 degrees a half width of 4 becomes
    // a step of 8.
    oCorner.m_oInner = p + oAcross * (_fHalfWidth * roEnd.m_fInvSin);
    oCorner.m_oOuter = p + oAcross * ((_fHalfWidth + _fSidewalk) * roEnd.m_fInvSin);
    // Only a side on which the other road leaves pushes the corner into the section. On the open
    // side of a T the corner stays level with the node.
    if (_iSide == 0 ? roEnd.m_bLeft : roEnd.m_bRight)
    {
        const float fOther = RoadTables_fnGetRoadWidth(roEnd.m_iOtherRoadType) * 0.5f;
        oCorner.m_oInner += oInto * (fOther * roEnd.m_fInvSin);
        oCorner.m_oOuter += oInto * ((fOther + _fSidewalk) * roEnd.m_fInvSin);
    }
    // Measured along the section from this end inwards, for both ends. The building rows and the
    // border runs take it as their start and end offset.
    oCorner.m_fOuterOffset = (oCorner.m_oOuter - p).Dot(oInto);
    return oCorner;
}

std::string RoadSceneBuild::fnGetCornerBlocName(const RoadBuild_SSection& _roSection, int _iEnd, int _iSide, int _iSwitch)
{
    const RoadBuild_SEnd& roEnd = _roSection.m_aoEnds[_iEnd == 0 ? 0 : 1];
    // Start left and end right take the corner's own angle and "N", the other two the mirror's and "S".
    const bool bOwn = (_iEnd == 0) == (_iSide == 0);
    // An own corner type of 2 at the start's left gives "corner90N" and the switch's suffix; the
    // start's right takes the mirrored type and "S". The names are keys into the bloc library, so
    // their form must match its entries.
    const int iType = bOwn ? roEnd.m_iCorner : roEnd.m_iMirrored;
    return "corner" + std::to_string(iType * 45) + (bOwn ? "N" : "S") + CRoadItem_GetCornerSuffix(_iSwitch);
}

Scene_TPointer<Scene_CNode> RoadSceneBuild::fnCloneBloc(const Scene_CNode& _roBloc, const Scene_CPoint3& _roPosition,
                                                        const Scene_CPoint3& _roDirection)
{
    // A copy is placed, so the library's bloc keeps its own transform and can serve the next
    // corner. Only the heading is applied, never the slope, so corner blocs stand upright on a
    // climbing road.
    Scene_TPointer<Scene_CObject> spClone;
    GFScene::Clone(spClone, &_roBloc);
    Scene_CNode* poClone = spClone ? spClone->AsNode() : nullptr;
    if (!VZ_CHECK(poClone != nullptr, "clone failed"))
        return nullptr;
    poClone->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(-std::atan2(_roDirection.x, _roDirection.y)));
    poClone->SetTranslate(_roPosition);
    return poClone;
}

float RoadSceneBuild::fnGetSplineAltitude(const RoadBuilder& _roBuilder, float _t)
{
    // Without splines there is no profile, and the altitude is 0. The parameter is clamped to the
    // section, 0 being its start and 1 its end.
    if (!_roBuilder.HasSplines())
        return 0.0f;
    return _roBuilder.GetSpline(RoadBuilder::eSpline_Profile).GetPoint(std::clamp(_t, 0.0f, 1.0f)).z;
}

// ---- The build ---------------------------------------------------------------------------

namespace {

// The town dressing of one town section.
// What the border runs of a section need.
struct SRuns
{
    // These are borrowed for one section. A null selection turns off the town's runs as a whole; a
    // null network or border node makes fnAddBorderRun return at once.
    RoadBorderBuilderNetwork* m_poNetwork;
    RoadBorderObjSelection* m_poSelection;
    Scene_CNode* m_poBorderNode;
    bool m_bSprint;
    float m_fSprintFraction;
};

void fnBuildTown(CRoad& _roRoad, CStageData& _roStage, World_SBuiltStage& _roBuilt, RoadBlocLibrary& _roLibrary, Scene_CNode* _poRoot,
                 const RoadBuild_SSection& _roSection, RoadBuilder& _roBuilder, bool _bWideSidewalk, const SRuns& _roRuns)
{
    // The steps depend on each other: the group's nodes come first because all pieces hang below
    // them, the corner points next because rows and border runs start from them, and the ranges
    // last because they are measured on the finished content. The caller has made sure of a road
    // network and of splines, and the section's two end indexes must name existing nodes.
    const int K = _roSection.m_iTownKind;
    const CRoadPoint& roBegin = *_roRoad.fnGetNode(_roSection.m_iBegin);
    const CRoadPoint& roEnd = *_roRoad.fnGetNode(_roSection.m_iEnd);
    CRoadNetwork& roNetwork = *_roStage.fnGetRoadNetwork();

    // The building group and its nodes.
    int iGroup = roBegin.fnGetCityGroup();
    // Group 0 stands for none assigned. The section is then grouped by the position of its middle
    // node; with nodes 3 to 6 the integer division picks node 4.
    if (iGroup == 0)
    {
        const CRoadPoint* poMiddle = _roRoad.fnGetNode((_roSection.m_iBegin + _roSection.m_iEnd) / 2);
        iGroup = roNetwork.fnGetBuildingGroup(poMiddle->fnGetPosition(), s_fBuildingGroupRadius);
    }
    const std::string strBuilding = "building" + std::to_string(iGroup);
    Scene_CNode* poTownPart = fnPart(_roStage, K >= 3 ? CRoadNetwork::eScenePart_City : CRoadNetwork::eScenePart_Village);
    Scene_CNode* poStreetPart = fnPart(_roStage, CRoadNetwork::eScenePart_Street);
    // Looked up by name before being made, so that all sections of one group, even from different
    // roads, share one building node.
    auto* poBuilding = dynamic_cast<Scene_CLODNode*>(fnFindNode(_poRoot, poTownPart, strBuilding));
    Scene_CNode* poDetailed = nullptr;
    Scene_CNode* poLowDetail = nullptr;
    if (poBuilding == nullptr && poTownPart != nullptr)
    {
        poBuilding = new Scene_CLODNode();
        poBuilding->SetName(strBuilding);
        poTownPart->AttachChild(poBuilding);
        // The order of the two suffixes matters: "_LOD1" becomes child 0 and "_LOD2" child 1, the
        // indexes used for the ranges at the end. A child of that name already below the root is
        // taken over instead of made anew.
        for (const char* szSuffix : {"_LOD1", "_LOD2"})
        {
            Scene_CNode* poChild = fnFindNode(_poRoot, nullptr, strBuilding + szSuffix);
            if (poChild == nullptr)
            {
                poChild = new Scene_CNode();
                poChild->SetName(strBuilding + szSuffix);
            }
            poBuilding->AttachChild(poChild);
            _roBuilt.m_vecBlocsToOptimize.push_back(poChild);
            // The low-detail child is also registered with the landscape geometry, as a whole node
            // and before its buildings are added.
            if (std::string(szSuffix) == "_LOD2")
                _roBuilt.fnAddLandscapeGeometry(poChild);
        }
    }
    // Both children are looked up again because a building node found from an earlier section
    // skips the loop above. They stay null when there is no town part, and the rows are then left
    // out.
    if (poBuilding != nullptr)
    {
        poDetailed = fnFindNode(poBuilding, nullptr, strBuilding + "_LOD1");
        poLowDetail = fnFindNode(poBuilding, nullptr, strBuilding + "_LOD2");
    }
    const std::string strStreet = "street" + std::to_string(iGroup);
    Scene_CNode* poStreet = fnFindNode(_poRoot, poStreetPart, strStreet);
    if (poStreet == nullptr && poStreetPart != nullptr)
    {
        poStreet = new Scene_CNode();
        poStreet->SetName(strStreet);
        poStreetPart->AttachChild(poStreet);
        _roBuilt.m_vecBlocsToOptimize.push_back(poStreet);
    }

    // Corner points of both ends and sides.
    const float W = RoadTables_fnGetRoadWidth(_roRoad.fnGetRoadType()) * 0.5f;
    // The sidewalk width enters the corner points here and the rows' lateral offset below, W + S,
    // so the row lines up with the outer corner points.
    const float S = RoadSceneBuild::fnGetSidewalkWidth(K, _bWideSidewalk);
    RoadSceneBuild_SCorner aoCorners[2][2];
    for (int iEnd = 0; iEnd < 2; ++iEnd)
        for (int iSide = 0; iSide < 2; ++iSide)
            aoCorners[iEnd][iSide] = RoadSceneBuild::fnGetCorner(_roRoad, _roSection, iEnd, iSide, W, S);

    // Corner blocs, placed once per crossing: by the through road, or at an X by the road of
    // the greater id.
    const bool bCity = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City) != 0;
    const bool bReview = StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugReview) != 0;
    float afRowBack[2] = {0.0f, 0.0f};
    for (int iEnd = 0; iEnd < 2; ++iEnd)
    {
        const RoadBuild_SEnd& roAt = _roSection.m_aoEnds[iEnd];
        if (!roAt.fnIsIntersection())
            continue;
        // Set before the test of which road places the corner, because both roads' rows must keep
        // clear of the corner bloc, not just the row of the road that lays it.
        afRowBack[iEnd] = fnEntry(K >= 3 ? s_afCityCornerDistance : s_afVillageCornerDistance, roAt.m_iCorner);
        // Where road 12 crosses road 7, road 12 finds the smaller id and places the corners, while
        // road 7 finds the greater one and skips them. Without such a rule each corner would be
        // built twice in the same spot.
        const bool bOurs = roAt.m_iKind == CStageConstant_EIntersection_T_Major ||
                           (roAt.m_iKind == CStageConstant_EIntersection_X && roAt.m_poOther != nullptr &&
                            roAt.m_poOther->fnGetID() < _roRoad.fnGetID());
        if (!bOurs || !bCity)
            continue;
        for (int iSide = 0; iSide < 2; ++iSide)
        {
            if (!(iSide == 0 ? _roSection.m_bLeftClosed : _roSection.m_bRightClosed))
                continue;
            const CRoadPoint& roPoint = iEnd == 0 ? roBegin : roEnd;
            // Each node has switches for the stretch after it (Left1, Right1) and before it
            // (Left0, Right0). The section lies after its first node and before its last, hence
            // the change of digit between the ends.
            const CRoadPoint_ECorner eSwitch = iEnd == 0 ? (iSide == 0 ? CRoadPoint_eCorner_Left1 : CRoadPoint_eCorner_Right1)
                                                         : (iSide == 0 ? CRoadPoint_eCorner_Left0 : CRoadPoint_eCorner_Right0);
            const int iSwitch = roPoint.fnGetCornerBuilding(eSwitch);
            const std::string strName = RoadSceneBuild::fnGetCornerBlocName(_roSection, iEnd, iSide, iSwitch);
            Scene_CPoint3 oPlace = aoCorners[iEnd][iSide].m_oOuter;
            // The corner points are flat, so the height comes from the profile at the matching
            // end. Town kinds 1 and 2 are raised by a further 0.1.
            oPlace.z = RoadSceneBuild::fnGetSplineAltitude(_roBuilder, iEnd == 0 ? 0.0f : 1.0f) + (K == 1 || K == 2 ? 0.1f : 0.0f);
            // A village corner whose switch is off has no building (the village library keeps
            // none without its "_primaire" or "_secondaire" kind); its street piece is still laid.
            const bool bBuilding = K >= 3 || iSwitch != 0;
            // A corner bloc's way runs into its section: the road's way at the start, back
            // against it at the end, so that one shape serves the start's left and the end's right.
            const Scene_CPoint3 oInto = iEnd == 0 ? roAt.m_oDirection : -roAt.m_oDirection;
            Scene_CNode* poBloc = bBuilding ? _roLibrary.ChooseCornerBloc(strName, K) : nullptr;
            if (poBloc != nullptr && poDetailed != nullptr && !(bReview && K == 2))
                if (Scene_TPointer<Scene_CNode> spClone = RoadSceneBuild::fnCloneBloc(*poBloc, oPlace, oInto))
                    RoadBuilderScene::fnAttachParts(*poDetailed, *spClone);
            // The low bloc is the corner's street piece. It hangs below the street node, not the
            // building's low-detail child, so it does not take part in the building's switch of
            // detail.
            Scene_CNode* poLow = _roLibrary.GetCornerLodBloc(K, strName);
            if (poLow != nullptr && poStreet != nullptr)
                if (Scene_TPointer<Scene_CNode> spClone = RoadSceneBuild::fnCloneBloc(*poLow, oPlace, oInto))
                    RoadBuilderScene::fnAttachParts(*poStreet, *spClone);
        }
    }

    // Buildings and street pieces along the sides.
    for (int iSide = 0; iSide < 2; ++iSide)
    {
        // Corner offset and setback add up: an offset of 5 at a city corner of type 2 starts the
        // row 12 into the section. The end value is counted the same way, backwards from the
        // section's end.
        const float fStart = aoCorners[0][iSide].m_fOuterOffset + afRowBack[0];
        const float fEnd = aoCorners[1][iSide].m_fOuterOffset + afRowBack[1];
        bool bStreets = false;
        // In a village a side has a row only if a corner switch on that side is on at one end or
        // the other. In a town of kind 3 and up the city side of the two end nodes decides
        // instead.
        if (K <= 2)
        {
            const bool bRow = iSide == 0 ? (roBegin.fnGetCornerBuilding(CRoadPoint_eCorner_Left1) >= 1 ||
                                            roEnd.fnGetCornerBuilding(CRoadPoint_eCorner_Left0) >= 1)
                                         : (roBegin.fnGetCornerBuilding(CRoadPoint_eCorner_Right1) >= 1 ||
                                            roEnd.fnGetCornerBuilding(CRoadPoint_eCorner_Right0) >= 1);
            // A short section whose corner buildings fill the side between them has no room for a
            // row: its side is left to the corners.
            const bool bRoom = _roBuilder.m_fCentreLength - fStart - fEnd > 0.0f;
            // With a centre length of 60 and 37 taken at each end the room is -14, so no row is
            // laid. The street pieces still are, since they depend on bRow alone.
            if (bRow && bRoom && poDetailed != nullptr && poLowDetail != nullptr)
            {
                RoadBuilder_SBuildingRequest oRequest;
                RoadBuilderScene::fnBuildBuildingRow(_roBuilder, poDetailed, poLowDetail, _roLibrary, oRequest, W + S, fStart, fEnd, iSide);
            }
            bStreets = bRow;
        }
        else
        {
            const int iUnwanted = iSide == 0 ? CRoadPoint_eCitySide_Right : CRoadPoint_eCitySide_Left;
            // The side is left empty only when both end nodes ask for the opposite one; a single
            // end asking for it is not enough.
            const bool bBuild = !(roBegin.fnGetCitySide() == iUnwanted && roEnd.fnGetCitySide() == iUnwanted);
            if (bBuild && poDetailed != nullptr)
                RoadBuilderScene::fnBuildTownBuildings(_roBuilder, poDetailed, _roLibrary, K, s_iTownModule, W + S, fStart, fEnd, iSide);
            bStreets = true;
        }
        if (bStreets && poStreet != nullptr)
            // The sidewalk runs the section's whole length: at a crossing the section begins where
            // the crossing's piece (a road without sidewalk) ends, and its ground is cut wider than
            // the road from there on; a sidewalk begun further in left the ground open between.
            RoadBuilderScene::fnBuildStreetBlocs(_roBuilder, poStreet, K, _roLibrary, s_iStreetModule, W, 0.0f, 0.0f, iSide, true);
    }

    // Border runs along the sidewalks, when the templates have a selection for the town.
    if (_roRuns.m_poSelection != nullptr && _roRuns.m_poSelection->Select(K) != nullptr)
        for (int iSide = 0; iSide < 2; ++iSide)
        {
            // Only kinds 1 and 2 pass the corner mark on to the run, by the same switches that
            // decide on a village's row.
            const bool bCorner = (K == 1 || K == 2) &&
                                 (iSide == 0 ? (roBegin.fnGetCornerBuilding(CRoadPoint_eCorner_Left1) >= 1 ||
                                                roEnd.fnGetCornerBuilding(CRoadPoint_eCorner_Left0) >= 1)
                                             : (roBegin.fnGetCornerBuilding(CRoadPoint_eCorner_Right1) >= 1 ||
                                                roEnd.fnGetCornerBuilding(CRoadPoint_eCorner_Right0) >= 1));
            // The runs follow the road's edge, W, without the sidewalk's width, and begin at the
            // corner offsets without the row's setback. The offsets are given in section order for
            // both sides; the swap for the second side is made in the callee.
            RoadSceneBuild::fnAddBorderRun(_roRuns.m_poNetwork, _roStage, _roBuilder, _roRuns.m_poBorderNode, K, W,
                                           aoCorners[0][iSide].m_fOuterOffset, aoCorners[1][iSide].m_fOuterOffset, iSide == 1,
                                           bCorner, _roRuns.m_bSprint, _roRuns.m_fSprintFraction);
        }

    // The building node's two ranges about its detailed child.
    if (poBuilding != nullptr && poDetailed != nullptr)
    {
        // Done anew for each section of the group, since each one may have enlarged the shared
        // node. With a radius of 150 the detailed child shows up to 1150 and the low one from
        // there on; both ranges use the same sum, so there is no gap or overlap.
        poBuilding->Update(0.0f);
        const Scene_CBound& roBound = poDetailed->GetWorldBound();
        poBuilding->SetCenter(roBound.GetCenter());
        poBuilding->SetRange(0, 0.0f, roBound.GetRadius() + s_fBuildingRange);
        poBuilding->SetRange(1, roBound.GetRadius() + s_fBuildingRange, FLT_MAX);
    }
}

} // namespace

void RoadSceneBuild::fnAddBorderRun(RoadBorderBuilderNetwork* _poNetwork, const CStageData& _roStage, const RoadBuilder& _roBuilder,
                                    Scene_CNode* _poBorderNode, int _iTownKind, float _fLateralOffset, float _fStartOffset,
                                    float _fEndOffset, bool _bSide2, bool _bCorner, bool _bSprint, float _fSprintFraction)
{
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Border) == 0 || _poBorderNode == nullptr || _poNetwork == nullptr ||
        !_roBuilder.HasSplines())
        return;
    // The second side is described from its own direction: offsets 5 and 12 become 12 and 5, and
    // Init below gets the right spline before the left. Both swaps belong together; with only one
    // of them the gaps would fall at the wrong ends.
    if (_bSide2)
        std::swap(_fStartOffset, _fEndOffset);
    RoadBorderBuilder* poRun = _poNetwork->fnNewBuilder();
    if (poRun == nullptr)
        return;
    const TQ_Spline& roLeft = _roBuilder.GetSpline(RoadBuilder::eSpline_Left);
    const TQ_Spline& roRight = _roBuilder.GetSpline(RoadBuilder::eSpline_Right);
    poRun->Init(_iTownKind, _bSide2 ? 2 : 1, _fStartOffset, _fEndOffset, &_roBuilder.GetSpline(RoadBuilder::eSpline_Profile),
                &_roBuilder.GetSpline(RoadBuilder::eSpline_Centre), _bSide2 ? &roRight : &roLeft, _bSide2 ? &roLeft : &roRight,
                _fLateralOffset, _roBuilder.m_iRoadType, _roBuilder.m_bOnRoute, _poBorderNode, _bSprint, _fSprintFraction);
    // Race data is given only to a run whose section lies on the route; a run elsewhere is left
    // without it.
    if (_roBuilder.m_bOnRoute)
        poRun->SetRace(_roBuilder.m_fStartDistance, _roStage.fnGetWaypointsLength(), _roBuilder.m_bReversed);
    if (_bCorner)
        poRun->SetCorner(true);
    StageBuilder_ResetTimer(StageBuilder_iAllTimers);
}

void RoadSceneBuild::fnBuild(CRoad& _roRoad, CStageData& _roStage, World_SBuiltStage& _roBuilt, RoadBlocLibrary& _roLibrary,
                             Scene_CNode* _poRoot, const RoadSceneBuild_SBorders& _roBorders)
{
    if (!VZ_CHECK(_roStage.fnGetRoadNetwork() != nullptr, "stage without road network"))
        return;
    // The road's template selection and its list of border runs.
    VZ_CHECK(_roBorders.m_poContainer != nullptr, "Attempt to access an uninitialized Border object container.");
    RoadBorderObjSelection oSelection(_roBorders.m_poContainer);
    // Without a container the pointer stays null, which leaves out the town runs. The runs in the
    // open field are still made, as they don't depend on the selection.
    RoadBorderObjSelection* poSelection = _roBorders.m_poContainer != nullptr ? &oSelection : nullptr;
    // Has to come before the first fnAddBorderRun of this road, which asks the same network for
    // its builders.
    if (VZ_CHECK(_roBorders.m_poNetwork != nullptr, "Attempt to access an uninitialized Border object builder road network."))
        _roBorders.m_poNetwork->fnBeginRoad();
    RoadSceneBuild_CPieces oPieces(fnPart(_roStage, CRoadNetwork::eScenePart_Monument), _roBuilt);
    // The special pieces are placed through oPieces during this call, so its list is read only
    // afterwards. The sections returned set the numbering for everything below: builders, border
    // nodes and name suffixes.
    const std::vector<RoadBuild_SSection> vecSections = RoadBuild::fnBuild(_roRoad, _roStage, oPieces);
    for (const Scene_TPointer<Scene_CNode>& rspPlaced : oPieces.m_vecPlaced)
        _roBuilt.m_vecBlocsToOptimize.push_back(rspPlaced.get());
    CRoadTemp* poTemp = CRoadTemp::s_fn_poGet(_roRoad);
    if (poTemp == nullptr)
        return;

    Scene_CNode* poRoadPart = fnPart(_roStage, CRoadNetwork::eScenePart_Road);
    Scene_CNode* poTransitionPart = fnPart(_roStage, CRoadNetwork::eScenePart_Transition);
    Scene_CNode* poBorderPart = fnPart(_roStage, CRoadNetwork::eScenePart_Border);
    Scene_CNode* poSprintPart = fnPart(_roStage, CRoadNetwork::eScenePart_Sprint);
    // One slot for each section, by the same index as vecSections. A section that is not a plain
    // road keeps null, so a crossing that refers to it gets no border node.
    std::vector<Scene_CNode*> vecBorderNodes(vecSections.size(), nullptr);
    for (std::size_t s = 0; s < vecSections.size(); ++s)
    {
        const RoadBuild_SSection& roSection = vecSections[s];
        RoadBuilder& roBuilder = *poTemp->m_vecBuilders[s];
        // Monuments and bridges have already been placed through oPieces; they get no
        // level-of-detail nodes of their own here.
        if (roSection.m_eKind != RoadBuild_SSection::eKind_Road)
            continue;
        RegFire1(BuildSlice(), "creating roads");
        // Road id and section index together keep the names apart: section 0 of road 12 gives
        // "road12:0" and "border12:0".
        const std::string strSuffix = std::to_string(_roRoad.fnGetID()) + ":" + std::to_string(s);
        Scene_CNode* poTransition = nullptr;
        Scene_CNode* poRoad = nullptr;
        Scene_CLODNode* poTransitionLOD = nullptr;
        // With both sides closed there is no strip to blend into the landscape. The null pointers
        // then pass through the module build, and fnSetRange ignores them.
        if (!(roSection.m_bLeftClosed && roSection.m_bRightClosed))
            poTransitionLOD = fnNewLODNode(poTransitionPart, "landscape_transition" + strSuffix, _roBuilt, poTransition);
        Scene_CLODNode* poRoadLOD = fnNewLODNode(poRoadPart, "road" + strSuffix, _roBuilt, poRoad);
        fnNewLODNode(poBorderPart, "border" + strSuffix, _roBuilt, vecBorderNodes[s]);

        if (roBuilder.HasSplines())
            RoadBuilderScene::fnBuildModules(roBuilder, poRoad, poTransition, _roLibrary, _roRoad.fnGetRoadType(),
                                             roSection.m_bLeftClosed, roSection.m_bRightClosed, roSection.m_iTownKind);
        // Follows the module build because the ranges come from the bounds of what it put below
        // the two children.
        fnSetRange(poTransitionLOD, poTransition, s_fTransitionRange);
        fnSetRange(poRoadLOD, poRoad, s_fRoadRange);

        RoadMarkBlocs::fnPlaceSprintBlocs(roBuilder, _roStage, _roLibrary, poSprintPart);
        float fSprintFraction = 0.0f;
        const bool bSprint = RoadMarkBlocs::fnHasSprintBloc(roBuilder, _roLibrary, fSprintFraction);
        // Both conditions must hold: in a town of kind 3 the sidewalk then grows from 1.5 to 10,
        // which moves corners, rows and street pieces with it.
        const bool bWide = bSprint && _roStage.fnGetVersion() >= s_fWideSidewalkVersion;
        const SRuns oRuns{_roBorders.m_poNetwork, poSelection, vecBorderNodes[s], bSprint, fSprintFraction};
        // A town section without splines takes the other branch, where fnAddBorderRun returns at
        // its own spline test, so it gets no dressing at all.
        if (roSection.m_bTown && roBuilder.HasSplines())
            fnBuildTown(_roRoad, _roStage, _roBuilt, _roLibrary, _poRoot, roSection, roBuilder, bWide, oRuns);
        else
        {
            // Out of towns: a run on each side at half the road's width; the selection of the
            // field is drawn as the build always did, and not used.
            if (poSelection != nullptr)
                poSelection->Select(0);
            const float W = RoadTables_fnGetRoadWidth(_roRoad.fnGetRoadType()) * 0.5f;
            for (const bool bSide2 : {false, true})
                fnAddBorderRun(_roBorders.m_poNetwork, _roStage, roBuilder, vecBorderNodes[s], 0, W, 0.0f, 0.0f, bSide2, false,
                               bSprint, fSprintFraction);
        }
    }
    // The intersections keep their section's border node.
    for (std::pair<CIntersection, int>& roEntry : poTemp->m_vecIntersections)
        if (roEntry.second >= 0 && static_cast<std::size_t>(roEntry.second) < vecBorderNodes.size())
            roEntry.first.m_spBorderNode = vecBorderNodes[static_cast<std::size_t>(roEntry.second)];
    // Runs last, once the crossings have been given their border nodes. A crossing whose section
    // index is negative or past the end was left as it was.
    poTemp->fnFillRecord();
}
