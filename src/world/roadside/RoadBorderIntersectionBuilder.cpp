// The border objects of a crossing: signs, barriers, continuous objects and spectators.
#include "world/roadside/RoadBorderIntersectionBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "scene/GFScene.h"
#include "stage/Spline.h"
#include "stage/StageBuilder.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjectsField.h"
#include "core/tools/Random.h"
#include "world/roadside/RoadBorderBuilderNetwork.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace {

constexpr float g_fPi = std::numbers::pi_v<float>;
constexpr float g_fSqrt2 = std::numbers::sqrt2_v<float>;
// Whole road widths by road type.
constexpr float g_afRoadWidth[] = {9.0f, 7.5f, 6.5f, 5.0f, 60.0f, 24.0f, 8.0f};
// Sign regimes by road types 0 to 3: road 0's row, road 1's column.
constexpr int g_aaiRegime[4][4] = {{0, 0, 1, 2}, {5, 0, 1, 2}, {5, 5, 2, 2}, {5, 5, 5, 2}};
// Where a sign set stands by shape: (use the range's end, negate the lateral offset).
constexpr bool g_aabFirstCorner[7][2] = {{false, true}, {false, true}, {false, true}, {false, false}, {true, false}, {true, false}, {true, false}};
// Used for the second bollard set and the lights' second side. For shape 1 the first table picks
// the range's start and this one its end, both at the negated offset; with the opposite copies
// that makes all four corners.
constexpr bool g_aabSecondCorner[7][2] = {{true, true}, {true, true}, {true, true}, {false, false}, {false, false}, {false, false}, {false, false}};
// Spectator slices of a corner curve and their depth limits.
constexpr float g_aafSlices[3][2] = {{0.0f, 0.25f}, {0.25f, 0.75f}, {0.75f, 1.0f}};
// Depth limits for shapes 1 and 5, one per slice in the order of g_aafSlices; the middle slice,
// round the bend itself, is the shallowest.
constexpr float g_afOpenDepth[3] = {8.0f, 5.0f, 8.0f};
// Tighter limits for the other shapes when m_fn_bIsConstrained says so; they too apply only when
// m_fn_bFillCurve is asked for depth limits.
constexpr float g_afConstrainedDepth[3] = {4.0f, 1.5f, 4.0f};
// Copies never stand closer than this along a line, whatever a template says.
constexpr float g_fSmallestStep = 0.1f;

// The intersection builder's generator (made with the build's others).
CRandom& fnRandom()
{
    // The generator is made on first use, so a caller gets a valid reference even when nothing has
    // initialised it yet.
    if (RoadBorderIntersectionBuilder_GetRandom() == nullptr)
        RoadBorderIntersectionBuilder_InitRandom();
    return *RoadBorderIntersectionBuilder_GetRandom();
}

// A type outside 0 to 6 gets the width of type 0, so the table is never read out of bounds.
// Callers halve the result, since offsets are measured from the road's axis.
float fnRoadWidth(int _iType) { return _iType >= 0 && _iType < 7 ? g_afRoadWidth[_iType] : g_afRoadWidth[0]; }

// A clone of the model turned by _fHeading about the vertical and moved to the point, its
// children attached to the parent.
bool fnPlaceClone(const Scene_CNode* _poModel, const Scene_CPoint3& _roPoint, float _fHeading, Scene_CNode* _poParent)
{
    Scene_TPointer<Scene_CObject> spClonedNode;
    if (_poModel != nullptr)
        spClonedNode = _poModel->Clone();
    // A null model leaves the pointer empty and so ends in the same report as a clone that is not
    // a node.
    if (!VZ_CHECK(spClonedNode != nullptr && spClonedNode->AsNode() != nullptr, "Border objects error: Cloning failed."))
        return false;
    GFScene::DeepCopyGeometryData(spClonedNode.get());
    spClonedNode->SetTranslate(_roPoint);
    spClonedNode->SetRotate(Scene_CMatrix3::s_fn_oRotationZ(_fHeading));
    RoadBorder_fnAttachClone(spClonedNode.get(), _poParent);
    return true;
}

// The heading of a copy whose line runs along u (a - b, made unit).
float fnLineHeading(const Scene_CPoint3& _roU)
{
    float fHeading = 0.0f;
    // Rounding can push a unit vector's component slightly past 1, where asin would give NaN,
    // hence the clamp. An x close to 0 leaves the heading at 0.
    if (std::fabs(_roU.x) > 0.001f)
        fHeading = std::asin(std::clamp(-_roU.x, -1.0f, 1.0f));
    // asin covers only half a turn, so directions with positive y are folded over: (0, -1) gives
    // 0, (1, 0) gives -pi/2 and (0, 1) gives -pi.
    if (_roU.y > 0.0f)
        fHeading = -(fHeading + g_fPi);
    return fHeading;
}

// The first present branch and the next one round the crossing; the corner from 3 to 0 when
// only those two are present. False without two branches.
bool fnCornerBranches(const CIntersection& _roIntersection, int& _ri, int& _rj)
{
    auto fnHas = [&](int _iBranch) { return _roIntersection.fnGetBranchFlag(_iBranch) != 0; };
    std::vector<int> vecPresent;
    for (int k = 0; k < CIntersection::s_iNumBranches; ++k)
        if (fnHas(k))
            vecPresent.push_back(k);
    if (vecPresent.size() < 2)
        return false;
    _ri = vecPresent[0];
    _rj = vecPresent[1];
    // Branches 0 and 3 are neighbours across the wrap from 3 to 0. Swapping them keeps the second
    // branch one step after the first, which the corner curves rely on; without it j - i would be
    // 3.
    if (vecPresent.size() == 2 && _ri == 0 && _rj == 3)
    {
        _ri = 3;
        _rj = 0;
    }
    return true;
}

} // namespace

// ---- The copies along a line ---------------------------------------------------------------------

bool RoadBorderBuilderBase::PlaceClonedObject(const TQ_Spline& _roSpline, const RoadBorderObjectTemplate& _roTemplate, Scene_CNode* _poParent)
{
    // p is the distance of a copy's middle along the spline. The copy lies on the chord between
    // the points half a length before and behind it, so on a bend it stands slightly off the
    // curve. A line too short for one copy places nothing and still succeeds.
    const float L = _roSpline.GetLength(0.0f, 1.0f);
    const float fLength = _roTemplate.m_fLength;
    float fStep = _roTemplate.m_fSpace + fLength;
    float p = _roTemplate.ComputeSpacing(L);
    if (_roTemplate.m_eSpacePolicy == RoadBorderObject::eSpace_Extend)
    {
        // Extending replaces the template's space by a fitted gap and puts half of it before the
        // first copy. With length 2 and a fitted gap of 0.5 the copies stand 2.5 apart, the first
        // one 0.25 plus the half length into the line.
        const float fGap = _roTemplate.ComputeFittedSpacing(L);
        fStep = fLength + fGap;
        p = fGap / 2.0f + _roTemplate.GetHalfLength();
    }
    // A zero or negative step would keep p from growing and the loop below from ending.
    fStep = std::max(fStep, g_fSmallestStep);
    // The free line a copy needs beyond p. On a line of 10 with length 2, a pivot at the extremity
    // admits p below 8, any other pivot p below 9.
    const float fEnd = _roTemplate.m_ePivotPosition == RoadBorderObject::ePivot_Extremity ? fLength : fLength / 2.0f;
    for (; L > 0.0f && L > p + fEnd; p += fStep)
    {
        Scene_CPoint3 a;
        Scene_CPoint3 b;
        // The spline is asked by fraction of its length, so the distances are divided by L, which
        // the loop condition has already found positive. The clamp holds the ends of a copy on the
        // line.
        _roSpline.GetPointAtLength(std::clamp((p - fLength / 2.0f) / L, 0.0f, 1.0f), a);
        _roSpline.GetPointAtLength(std::clamp((p + fLength / 2.0f) / L, 0.0f, 1.0f), b);
        const Scene_CPoint3 d = a - b;
        // Ends that coincide, as with a length of 0, have no direction; this substitute gives
        // heading 0.
        const Scene_CPoint3 u = d.SqrLength() > 0.0f ? d.UnitVector() : Scene_CPoint3(0.0f, -1.0f, 0.0f);
        if (!fnPlaceClone(_roTemplate.m_spModel.get(), (a + b) * 0.5f, fnLineHeading(u), _poParent))
            return false;
    }
    return true;
}

// The straight counterpart of PlaceClonedObject: one heading serves the whole run and the gap is
// the template's own space, with no test for the extend policy. The direction runs from A to B, so
// swapping the two ends turns every copy half round and measures the first spacing from the other
// end.
bool RoadBorderBuilderBase::PlaceClonedObjectAt(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB,
                                                const RoadBorderObjectTemplate& _roTemplate, Scene_CNode* _poParent)
{
    const Scene_CPoint3 d = _roB - _roA;
    const float L = d.Length();
    // Coinciding ends leave nothing to place, which counts as success, and must not reach the
    // division by L.
    if (L <= 0.0f)
        return true;
    const Scene_CPoint3 u = d / L;
    const float fHeading = fnLineHeading(u);
    const float fLength = _roTemplate.m_fLength;
    const float fEnd = _roTemplate.m_ePivotPosition == RoadBorderObject::ePivot_Extremity ? fLength : fLength / 2.0f;
    const float fStep = std::max(_roTemplate.m_fSpace + fLength, g_fSmallestStep);
    for (float p = _roTemplate.ComputeSpacing(L); L > p + fEnd; p += fStep)
        if (!fnPlaceClone(_roTemplate.m_spModel.get(), _roA + u * p, fHeading, _poParent))
            return false;
    return true;
}

// ---- The builder ----------------------------------------------------------------------------------

RoadBorderIntersectionBuilder::RoadBorderIntersectionBuilder() { m_iKind = eRoadBorderKind_Count; }

// The pointers are dropped, not deleted. The frame, offsets, corner points and audience count keep
// their last values; Build and PlaceObject renew them for the next crossing.
void RoadBorderIntersectionBuilder::Reset()
{
    m_poBorderData = nullptr;
    m_poSelection = nullptr;
    m_bOnWay = false;
    m_fRaceStart = 0.0f;
    m_fRaceEnd = 0.0f;
}

// The order of the types matters: types 0 and 2 give priority signs, while 2 and 0 give none.
// Equal types always have a regime, stop for 0 and 1, bollards for 2 and 3.
int RoadBorderIntersectionBuilder::GetSignRegime(int _iRoadType0, int _iRoadType1)
{
    if (_iRoadType0 < 0 || _iRoadType0 > 3 || _iRoadType1 < 0 || _iRoadType1 > 3)
        return eRegime_None;
    return g_aaiRegime[_iRoadType0][_iRoadType1];
}

// The frame has to be computed before the first object, because all points are taken through it.
// The audience count restarts even when the build is refused for lack of data or selection.
bool RoadBorderIntersectionBuilder::Build(CIntersection& _roIntersection, RoadBorderData* _poData, const RoadBorderRankedStage* _poSelection)
{
    m_iKind = _roIntersection.m_iTownKind;
    m_bOnWay = _roIntersection.fnHasBranchFlag();
    m_poBorderData = _poData;
    m_poSelection = _poSelection;
    m_iNumAudience = 0;
    if (_poData == nullptr || _poSelection == nullptr)
        return false;
    _poData->StartTimer();
    ComputeFrame(_roIntersection);
    bool bResult = true;
    const RoadBorderObjectMap& roObjects = _poSelection->m_oTemplateMap;
    // PlaceObject stands before && so that it runs for each object; one failure makes the result
    // false but does not stop the rest.
    for (auto it = RoadBorderObjContainer::BeginByPriority(roObjects); it != roObjects.end();
         it = RoadBorderObjContainer::NextByPriority(roObjects, it))
        bResult = PlaceObject(_roIntersection, *it->second) && bResult;
    _poData->AddIntersectionTime();
    return bResult;
}

void RoadBorderIntersectionBuilder::ComputeFrame(const CIntersection& _roIntersection)
{
    // The direction is flattened first, so a sloping road still gives unit axes in the plane.
    // Without any horizontal part the frame falls back to the y axis.
    Scene_CPoint3 oDirection = _roIntersection.fnGetDirection();
    oDirection.z = 0.0f;
    m_oDirection = oDirection.SqrLength() > 0.0f ? oDirection.UnitVector() : Scene_CPoint3(0.0f, 1.0f, 0.0f);
    // Turned by -pi/2 about the vertical: to the right of the direction.
    m_oAcross = {m_oDirection.y, -m_oDirection.x, 0.0f};
}

void RoadBorderIntersectionBuilder::ComputeCornerOffsets(const CIntersection& _roIntersection, const RoadBorderObject& _roObject, int _iRank)
{
    // A valid rank takes its offset from the shared rank table, so objects of different ranks
    // stand at different distances; otherwise the object's own offset counts. A road of type 0
    // with an offset of 1 gives 9 / 2 + 1 = 5.5.
    const float e = _iRank >= 0 && _iRank < RoadBorderObject::s_iNumRanks ? RoadBorderBuilder::s_afRankOffsets[_iRank] : _roObject.m_fBorderOffset;
    for (int i = 0; i < 2; ++i)
        m_afOffset[static_cast<std::size_t>(i)] = fnRoadWidth(_roIntersection.fnGetRoad(i)) / 2.0f + e;
    // The corner points depend on the offsets and the range, so they are dropped here and computed
    // again when next needed. ComputeCornerPoints appends, so stale points would otherwise stay in
    // the curve.
    m_vecCornerPoints.clear();
    GetCornerRange(_roIntersection);
}

void RoadBorderIntersectionBuilder::GetCornerRange(const CIntersection& _roIntersection)
{
    const int iShape = _roIntersection.fnGetShape();
    const float o0 = m_afOffset[0];
    const float o1 = m_afOffset[1];
    // For these shapes the range is symmetric, as where a road crosses at a right angle.
    if (iShape == 1 || iShape == 5)
    {
        m_fRangeStart = -o1;
        m_fRangeEnd = o1;
        return;
    }
    // The other shapes give the range of a road slanted by 45 degrees, whose borders meet the line
    // at o0 at o0 - sqrt2 x o1 and o0 + sqrt2 x o1. With o0 = 5 and o1 = 4 that is about -0.66 to
    // 10.66; shapes 0 and 6 mirror it to -10.66 to 0.66.
    const float fEnd = o1 * g_fSqrt2 + o0;
    const float fStart = fEnd - g_fSqrt2 * 2.0f * o1;
    m_fRangeStart = iShape == 0 || iShape == 6 ? -fEnd : fStart;
    m_fRangeEnd = iShape == 0 || iShape == 6 ? -fStart : fEnd;
}

Scene_CPoint3 RoadBorderIntersectionBuilder::FramePoint(const CIntersection& _roIntersection, float _fAlong, float _fAcross) const
{
    // Both axes are level, so the point has the height of the crossing's position. The frame must
    // have been computed for this same crossing.
    return _roIntersection.fnGetPosition() + m_oDirection * _fAlong + m_oAcross * _fAcross;
}

RoadBorderObjectTemplate* RoadBorderIntersectionBuilder::m_fn_poFirstTemplate(const RoadBorderObject& _roObject) const
{
    // Without a selection the iterator is only a filler; the check below tests the selection first
    // and so never compares it. The template returned stays owned by the selection.
    const auto it = m_poSelection != nullptr ? m_poSelection->m_oModelMap.find(_roObject.m_strName) : RoadBorderModelMap::const_iterator();
    if (!VZ_CHECK(m_poSelection != nullptr && it != m_poSelection->m_oModelMap.end(), "Border objects error: No object found in the selection."))
        return nullptr;
    return it->second.get();
}

Scene_CNode* RoadBorderIntersectionBuilder::m_fn_poNode(CIntersection& _roIntersection)
{
    // The node is made when the first placement asks for it and shared by all later ones, so
    // models from successive objects gather under one parent.
    if (_roIntersection.m_spBorderNode == nullptr)
    {
        _roIntersection.m_spBorderNode = new Scene_CNode();
        _roIntersection.m_spBorderNode->SetName("intersection_border");
    }
    return _roIntersection.m_spBorderNode.get();
}

bool RoadBorderIntersectionBuilder::PlaceObject(CIntersection& _roIntersection, const RoadBorderObject& _roObject)
{
    const bool bGoodWeather = m_poBorderData == nullptr || m_poBorderData->m_bGoodWeather;
    // An object ruled out by a constraint is skipped as a success, since false is kept for failed
    // placements. Without border data the weather counts as good.
    if ((_roObject.HasConstraint(RoadBorderObject::eConstraint_OnWay) && !m_bOnWay) ||
        (_roObject.HasConstraint(RoadBorderObject::eConstraint_WeatherBad) && bGoodWeather) ||
        (_roObject.HasConstraint(RoadBorderObject::eConstraint_WeatherGood) && !bGoodWeather))
        return true;
    const int iRank = m_poSelection != nullptr ? RoadBorderObjContainer::FindTemplateIndex(*m_poSelection, _roObject.m_strName) : -1;
    // Offsets, range and corner points belong to one object, so they are renewed here before any
    // placement reads them.
    ComputeCornerOffsets(_roIntersection, _roObject, iRank);
    const int iRegime = GetSignRegime(_roIntersection.fnGetRoad(0), _roIntersection.fnGetRoad(1));
    switch (_roObject.m_ePlacement)
    {
    // In this and the cases below, the test before || answers true when the object does not apply
    // here, and the placement runs only otherwise.
    case RoadBorderObject::ePlacement_Continuous:
        return !_roObject.HasConstraint(RoadBorderObject::eConstraint_AllowOnIntersection) || m_fn_bPlaceContinuous(_roIntersection, _roObject);
    case RoadBorderObject::ePlacement_IntersectionBarrier:
        return m_fn_bPlaceBarriers(_roIntersection, _roObject);
    case RoadBorderObject::ePlacement_Audience:
        return StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience) == 0 || m_fn_bPlaceAudience(_roIntersection, _roObject);
    case RoadBorderObject::ePlacement_SignStop:
        return iRegime != eRegime_Stop || m_fn_bPlaceSignSet(_roIntersection, _roObject, eSign_Stop, false);
    case RoadBorderObject::ePlacement_SignPriority:
        return iRegime != eRegime_Priority || m_fn_bPlaceSignSet(_roIntersection, _roObject, eSign_Priority, false);
    case RoadBorderObject::ePlacement_SignPlot:
        return iRegime != eRegime_Plot ||
               (m_fn_bPlaceSignSet(_roIntersection, _roObject, eSign_Plot, false) && m_fn_bPlaceSignSet(_roIntersection, _roObject, eSign_Plot, true));
    // Lights do not depend on the sign regime. The second side is placed only if the first
    // succeeded.
    case RoadBorderObject::ePlacement_TrafficLight:
        return m_fn_bPlaceSignSet(_roIntersection, _roObject, eSign_Light, false) &&
               m_fn_bPlaceSignSet(_roIntersection, _roObject, eSign_LightOther, true);
    default:
        return true;
    }
}

bool RoadBorderIntersectionBuilder::m_fn_bPlaceSignSet(CIntersection& _roIntersection, const RoadBorderObject& _roObject, int _iSign,
                                                       bool _bSecondTable)
{
    RoadBorderObjectTemplate* poTemplate = m_fn_poFirstTemplate(_roObject);
    if (poTemplate == nullptr)
        return false;
    const int iShape = std::clamp(_roIntersection.fnGetShape(), 0, 6);
    const bool bFar = (_bSecondTable ? g_aabSecondCorner : g_aabFirstCorner)[iShape][0];
    const bool bNegate = (_bSecondTable ? g_aabSecondCorner : g_aabFirstCorner)[iShape][1];
    const float o = m_afOffset[0];

    // The heading that faces a sign standing on the side of the lateral offset.
    float fBase = 0.0f;
    {
        const float fAngle = std::acos(std::clamp(-m_oDirection.y, -1.0f, 1.0f));
        fBase = -m_oDirection.x < 0.0f ? -fAngle : fAngle;
        if (m_oDirection.y > 0.0f)
            fBase = -fBase + g_fPi;
    }
    auto fnHeading = [&](float _fAcross, bool _bTurned) {
        float h = fBase + (_fAcross > 0.0f ? g_fPi / 2.0f : -g_fPi / 2.0f);
        if (_bTurned)
            h += g_fPi;
        if (_iSign == eSign_LightOther)
            h += g_fPi / 2.0f;
        return h;
    };
    Scene_CNode* poNode = m_fn_poNode(_roIntersection);
    // The tables choose one corner from the range and the offset of road 0. With shape 1, o0 = 5
    // and o1 = 4, the first table gives (-4, -5) and an X crossing gets its second copy at (4, 5).
    const float fAlong = bFar ? m_fRangeEnd : m_fRangeStart;
    const float fAcross = bNegate ? -o : o;
    if (!fnPlaceClone(poTemplate->m_spModel.get(), FramePoint(_roIntersection, fAlong, fAcross), fnHeading(fAcross, true), poNode))
        return false;
    // Every type other than X is handled as a T crossing, which takes a single sign per set; only
    // the lights' second side goes on to a second copy.
    const bool bT = _roIntersection.fnGetType() != CStageConstant_EIntersection_X;
    if (bT && _iSign != eSign_LightOther)
        return true;
    float fAlong2 = -fAlong;
    float fAcross2 = -fAcross;
    if (bT)
    {
        // A T crossing uses the other end of the same range on the opposite side of the road, not
        // the point mirrored through the centre. The two differ when the range is not symmetric.
        fAlong2 = bFar ? m_fRangeStart : m_fRangeEnd;
        fAcross2 = bNegate ? o : -o;
    }
    return fnPlaceClone(poTemplate->m_spModel.get(), FramePoint(_roIntersection, fAlong2, fAcross2), fnHeading(fAcross2, false), poNode);
}

bool RoadBorderIntersectionBuilder::m_fn_bPlaceBarriers(CIntersection& _roIntersection, const RoadBorderObject& _roObject)
{
    if (!m_bOnWay)
        return true;
    RoadBorderObjectTemplate* poTemplate = m_fn_poFirstTemplate(_roObject);
    if (poTemplate == nullptr)
        return false;
    auto fnHas = [&](int _iBranch) { return _roIntersection.fnGetBranchFlag(_iBranch) != 0; };
    Scene_CNode* poNode = m_fn_poNode(_roIntersection);
    const float a = m_fRangeStart;
    const float b = m_fRangeEnd;
    const float o = m_afOffset[0];
    // The order of the two ends matters, since it decides which way the copies face; runs on
    // opposite sides of the road are therefore given in opposite directions.
    auto fnRun = [&](float _fA1, float _fA2, float _fB1, float _fB2) {
        return PlaceClonedObjectAt(FramePoint(_roIntersection, _fA1, _fA2), FramePoint(_roIntersection, _fB1, _fB2), *poTemplate, poNode);
    };
    const bool bX = _roIntersection.fnGetType() == CStageConstant_EIntersection_X;
    const int iShape = _roIntersection.fnGetShape();
    if ((fnHas(0) && fnHas(2)) || (fnHas(1) && fnHas(3)))
    {
        // The route goes straight through: the side roads are closed.
        bool bResult = true;
        if (fnHas(0))
        {
            // On a T crossing the shape tells the side of the joining road: up to 2 it lies at the
            // negative offset, from 4 at the positive one. An X crossing closes both, the second
            // with the range mirrored.
            if (bX || iShape <= 2)
                bResult = fnRun(b, -o, a, -o) && bResult;
            if (bX)
                bResult = fnRun(-b, o, -a, o) && bResult;
            else if (iShape >= 4)
                bResult = fnRun(a, o, b, o) && bResult;
            return bResult;
        }
        // The route follows the crossing road, so this road is closed on both sides of it. With a
        // range of -4 to 4 and o = 5 the runs go from (4, 5) to (4, -5) and from (-4, -5) to (-4,
        // 5).
        return fnRun(-a, o, b, -o) && fnRun(a, -o, -b, o);
    }
    // The route turns here, so the barriers follow the outside of the bend in one run.
    if (m_vecCornerPoints.empty())
        ComputeCornerPoints(_roIntersection);
    const TQ_Spline oCorner(3, 0.5f, m_vecCornerPoints);
    return PlaceClonedObject(oCorner, *poTemplate, poNode);
}

void RoadBorderIntersectionBuilder::ComputeCornerPoints(const CIntersection& _roIntersection)
{
    auto fnHas = [&](int _iBranch) { return _roIntersection.fnGetBranchFlag(_iBranch) != 0; };
    const float o = m_afOffset[0];
    // The curve runs on the side away from the side branch: branch 1 lies at negative across, so
    // its corner uses +o, and branch 3's uses -o.
    const float s = fnHas(3) ? -1.0f : 1.0f;
    const float v = o * s;
    float fStart = m_fRangeStart;
    float fEnd = m_fRangeEnd;
    int iShape = _roIntersection.fnGetShape();
    // On an X crossing the range describes the border at one side only; for the corner of branch 3
    // it is mirrored, and the shape with it, to fit the opposite border.
    if (_roIntersection.fnGetType() == CStageConstant_EIntersection_X && fnHas(3))
    {
        fStart = -m_fRangeEnd;
        fEnd = -m_fRangeStart;
        iShape = iShape == 2 ? 6 : iShape == 0 ? 4 : iShape == 1 ? 5 : iShape;
    }
    const float X = fnHas(2) ? fStart : fEnd;
    const float Y = fnHas(2) ? fEnd : fStart;
    const int iReference = fnHas(0) && fnHas(1) ? 0 : fnHas(1) ? 2 : fnHas(0) ? 6 : 4;
    std::vector<Scene_CPoint3> vecPoints;
    // With branches 0 and 1, range -4 to 4 and o = 5, the second form gives (4, 5), (-4, 5), (-4,
    // -5). The first form is for the one slanted shape per corner that needs mirrored ends; its
    // middle point is pushed 0.2 further out.
    if (iShape == iReference)
        vecPoints = {FramePoint(_roIntersection, -Y, v), FramePoint(_roIntersection, -X, (o + 0.2f) * s), FramePoint(_roIntersection, Y, -v)};
    else
        vecPoints = {FramePoint(_roIntersection, X, v), FramePoint(_roIntersection, 0.7f * Y - 0.3f * X, v), FramePoint(_roIntersection, Y, -v)};
    // Puts the points in the order from the first branch to the second as fnCornerBranches gives
    // them; ComputeCornerCurves joins the front to the first and the back to the second. For
    // branches 1 and 2 the list is reversed, for 0 and 1 it is kept.
    if (!fnHas(1) != fnHas(2))
        std::reverse(vecPoints.begin(), vecPoints.end());
    m_vecCornerPoints.insert(m_vecCornerPoints.end(), vecPoints.begin(), vecPoints.end());
}

bool RoadBorderIntersectionBuilder::ComputeCornerCurves(const CIntersection& _roIntersection, float _fBorderOffset,
                                                        std::vector<Scene_CPoint3>& _rvecFirst, std::vector<Scene_CPoint3>& _rvecSecond)
{
    int i = 0;
    int j = 0;
    if (!VZ_CHECK(fnCornerBranches(_roIntersection, i, j), "intersection must have waypoints on 2 roads"))
        return false;
    // A branch's border pair: the forward and backward branches on this road, the two others on
    // the crossing one; moved apart along their line.
    auto fnBranchPair = [&](int _iBranch) {
        // Even branches read this road's pairs and odd ones the crossing road's; branches 0 and 1
        // take the last pair, 2 and 3 the first. An offset of 1 widens a pair 10 apart to 12,
        // while a pair without extent stays as it is.
        const std::vector<CIntersection::tdPair>& rvecPairs = _iBranch % 2 == 0 ? _roIntersection.m_vecPairs : _roIntersection.m_vecOtherPairs;
        CIntersection::tdPair oPair;
        if (!rvecPairs.empty())
            oPair = rvecPairs[_iBranch == 0 || _iBranch == 1 ? rvecPairs.size() - 1 : 0];
        const Scene_CPoint3 d = oPair.second - oPair.first;
        const Scene_CPoint3 u = d.SqrLength() > 0.0f ? d.UnitVector() : Scene_CPoint3();
        oPair.first -= u * _fBorderOffset;
        oPair.second += u * _fBorderOffset;
        return oPair;
    };
    const CIntersection::tdPair oI = fnBranchPair(i);
    const CIntersection::tdPair oJ = fnBranchPair(j);
    const bool bOpposite = (j - i + 4) % 4 == 2;
    if (m_vecCornerPoints.empty())
        ComputeCornerPoints(_roIntersection);
    _rvecFirst.clear();
    _rvecSecond.clear();
    // Opposite branches are joined by a straight border on each side and need no corner points.
    if (bOpposite || m_vecCornerPoints.empty())
        _rvecFirst = {oI.first, oJ.second};
    else
    {
        _rvecFirst.push_back(oI.first);
        // A point nine tenths of the way to the corner keeps the spline close to the straight
        // border until just before the bend; the same is done on the way out.
        _rvecFirst.push_back((oI.first + m_vecCornerPoints.front() * 9.0f) / 10.0f);
        _rvecFirst.insert(_rvecFirst.end(), m_vecCornerPoints.begin(), m_vecCornerPoints.end());
        _rvecFirst.push_back((oJ.second + m_vecCornerPoints.back() * 9.0f) / 10.0f);
        _rvecFirst.push_back(oJ.second);
    }
    if (bOpposite)
    {
        // The second curve runs back from the second branch to the first, opposite to the first
        // curve.
        _rvecSecond = {oJ.first, oI.second};
        return true;
    }
    const bool bX = _roIntersection.fnGetType() == CStageConstant_EIntersection_X;
    const float a = m_fRangeStart;
    const float b = m_fRangeEnd;
    const float o = m_afOffset[0];
    Scene_CPoint3 oInner;
    // The inner corner lies between the two branches, so the first branch alone identifies it: 0
    // and 1 meet at the negative offset, 2 and 3 at the positive one, where an X crossing needs
    // the mirrored range.
    switch (i)
    {
    case 0: oInner = FramePoint(_roIntersection, b, -o); break;
    case 1: oInner = FramePoint(_roIntersection, a, -o); break;
    case 2: oInner = bX ? FramePoint(_roIntersection, -b, o) : FramePoint(_roIntersection, a, o); break;
    default: oInner = bX ? FramePoint(_roIntersection, -a, o) : FramePoint(_roIntersection, b, o); break;
    }
    _rvecSecond = {oJ.first, (oJ.first * 2.5f + oInner * 7.5f) / 10.0f, oInner, (oI.second * 2.5f + oInner * 7.5f) / 10.0f, oI.second};
    return true;
}

bool RoadBorderIntersectionBuilder::m_fn_bPlaceContinuous(CIntersection& _roIntersection, const RoadBorderObject& _roObject)
{
    if (!m_bOnWay)
        return true;
    RoadBorderObjectTemplate* poTemplate = m_fn_poFirstTemplate(_roObject);
    if (poTemplate == nullptr)
        return false;
    std::vector<Scene_CPoint3> vecFirst;
    std::vector<Scene_CPoint3> vecSecond;
    if (!ComputeCornerCurves(_roIntersection, _roObject.m_fBorderOffset, vecFirst, vecSecond))
        return false;
    Scene_CNode* poNode = m_fn_poNode(_roIntersection);
    const TQ_Spline oFirst(3, 0.5f, vecFirst);
    const TQ_Spline oSecond(3, 0.5f, vecSecond);
    // Both curves are placed before the results are joined, so a failure on the first does not
    // leave the second bare.
    const bool bFirst = PlaceClonedObject(oFirst, *poTemplate, poNode);
    const bool bSecond = PlaceClonedObject(oSecond, *poTemplate, poNode);
    return bFirst && bSecond;
}

bool RoadBorderIntersectionBuilder::m_fn_bIsConstrained(const CIntersection& _roIntersection) const
{
    auto fnHas = [&](int _iBranch) { return _roIntersection.fnGetBranchFlag(_iBranch) != 0; };
    const int iShape = _roIntersection.fnGetShape();
    const bool bX = _roIntersection.fnGetType() == CStageConstant_EIntersection_X;
    // A route going straight through is never constrained; only turns are judged by shape below.
    if ((fnHas(0) && fnHas(2)) || (fnHas(1) && fnHas(3)))
        return false;
    if (fnHas(0))
        return fnHas(1) ? iShape == 2 : (fnHas(3) && (iShape == 4 || iShape == 0)) || bX;
    if (!fnHas(2))
        return false;
    return fnHas(1) ? iShape == 0 : (fnHas(3) && (iShape == 6 || iShape == 2)) || bX;
}

bool RoadBorderIntersectionBuilder::m_fn_bFillCurve(const CIntersection& _roIntersection, const RoadBorderObject& _roObject,
                                                    const TQ_Spline& _roCurve, bool _bDepthLimits)
{
    const float L = _roCurve.GetLength(0.0f, 1.0f);
    RoadBorderObjectsField oField;
    if (L <= 0.0f || !oField.InitForIntersection(m_poBorderData, _roObject, L, &_roCurve, _roIntersection.fnGetPosition().z, 1))
        return false;
    // The first row is shifted only for town kind 0, and not on a curve filled with depth limits.
    oField.SetRowOffset(_roIntersection.m_iTownKind == 0 && !_bDepthLimits ? 0.6f : 0.0f);
    oField.SetLocalDensity(GetAudienceDensityAlongRace(_roIntersection.m_fRaceDistance, 2.0f));
    const int iShape = _roIntersection.fnGetShape();
    const float* pfLimits = iShape == 1 || iShape == 5 ? g_afOpenDepth : m_fn_bIsConstrained(_roIntersection) ? g_afConstrainedDepth : nullptr;
    const float fLength = oField.GetBorderLength();
    unsigned uiAdded = 0;
    for (int k = 0; k < 3; ++k)
    {
        // The depth becomes a whole number of rows, rounded down: a limit of 5 with rows 2 apart
        // leaves 2. The object's own distance still counts when it is smaller. The count is set
        // before PreCompute for each slice.
        if (_bDepthLimits && pfLimits != nullptr && oField.GetRowSpacing() > 0.0f)
            oField.SetRowCount(static_cast<unsigned>(std::min(_roObject.m_fDistance, pfLimits[k]) / oField.GetRowSpacing()));
        if (!oField.PreCompute(g_aafSlices[k][0] * fLength, g_aafSlices[k][1] * fLength))
            continue;
        oField.PrepareRows();
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        float t = 0.0f;
        float fLateral = 0.0f;
        while (oField.GetNextCoord(oPosition, oRotation, t, fLateral, 0.0f, 0.0f))
        {
            const auto [itBegin, itEnd] = m_poSelection->m_oModelMap.equal_range(_roObject.m_strName);
            const auto uiSkins = static_cast<unsigned>(std::distance(itBegin, itEnd));
            // An empty range would make the modulo below divide by zero.
            if (!VZ_CHECK(uiSkins != 0, "Border objects error: No object found in the selection."))
                return false;
            // uiAdded runs on through all three slices, so alternating skins do not restart at a
            // slice's border: three skins follow as 0, 1, 2, 0.
            const unsigned uiSkin = _roObject.m_eSkinAlternance == RoadBorderObject::eSkin_Random ? fnRandom().m_fn_uiNext() % uiSkins : uiAdded % uiSkins;
            const RoadBorderObjectTemplate& roSkin = *std::next(itBegin, uiSkin)->second;
            if (fLateral >= 0.0f && m_iKind > 2)
                oPosition.z += 0.15f;
            m_poBorderData->AddAudienceRecord(RoadBorderAudienceRecord::Make(oPosition, oRotation, static_cast<std::uint8_t>(roSkin.m_uiAudienceModelId),
                                                                             1, false, true, _roObject.m_fSpace));
            ++uiAdded;
            ++m_iNumAudience;
        }
    }
    return true;
}

bool RoadBorderIntersectionBuilder::m_fn_bPlaceAudience(CIntersection& _roIntersection, const RoadBorderObject& _roObject)
{
    std::vector<Scene_CPoint3> vecFirst;
    std::vector<Scene_CPoint3> vecSecond;
    if (!ComputeCornerCurves(_roIntersection, _roObject.m_fBorderOffset, vecFirst, vecSecond))
        return false;
    const TQ_Spline oFirst(3, 0.5f, vecFirst);
    const TQ_Spline oSecond(3, 0.5f, vecSecond);
    bool bResult = m_fn_bFillCurve(_roIntersection, _roObject, oFirst, false);
    const bool b0 = _roIntersection.fnGetBranchFlag(0) != 0;
    const bool b2 = _roIntersection.fnGetBranchFlag(2) != 0;
    // Equal flags mean the route goes straight through, along this road or the crossing one, so
    // both sides are filled alike. On a turn exactly one of the two is set; the second curve is
    // then the inside of the bend, filled with depth limits and left empty for objects meant for
    // the outside only.
    if (b0 == b2)
        bResult = m_fn_bFillCurve(_roIntersection, _roObject, oSecond, false) && bResult;
    else if (!_roObject.HasConstraint(RoadBorderObject::eConstraint_ExternTurn))
        bResult = m_fn_bFillCurve(_roIntersection, _roObject, oSecond, true) && bResult;
    return bResult;
}
