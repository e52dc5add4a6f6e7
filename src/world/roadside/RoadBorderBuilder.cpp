/*
 * Furnishes one side of a road section with border objects and spectators. Init and SetRace
 * describe the section; BuildObjects or PlaceObjects then has it cut into entries and takes the
 * selection's objects in priority order. Placing only records positions, in one container per rank
 * plus one for the finish area, and later objects are tested against what those already hold.
 * Spectators become records in the border data instead. Only at the end are the positions turned
 * into clones, bent along the splines and attached to the output node. Positions are lengths along
 * the axis spline, counted from its far end on side 2.
 */
#include "world/roadside/RoadBorderBuilder.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/tools/Random.h"
#include "scene/GFScene.h"
#include "scene/LODNode.h"
#include "stage/Spline.h"
#include "stage/StageBuilder.h"
#include "stage/StageScene.h"
#include "stage/StageServices.h"
#include "world/landscape/Landscape.h"
#include "world/roadside/RoadBorderData.h"
#include "world/roadside/RoadBorderObjectsField.h"
#include "world/scenery/BlocDeformer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace {

constexpr float s_fPi = std::numbers::pi_v<float>;
// Road widths by road type: Nationale, Departementale, Locale, Speciale and the three rivers.
constexpr float s_afRoadWidths[] = {9.0f, 7.5f, 6.5f, 5.0f, 60.0f, 24.0f, 8.0f};
// Init raises a shorter or negative section length to this, so the length stays positive for the
// divisions and spacings that use it.
constexpr float s_fMinSectionLength = 0.0001f;
// No distributed copy stands this close to a sprint line.
constexpr float s_fSprintClearance = 50.0f;
// Objects of the town kinds and at a corner building stand on a sidewalk this high.
constexpr float s_fSidewalkHeight = 0.15f;
// The most copies one placement may try on one side: a 10 km road holds a few thousand of the
// densest object; only absurd templates come near it (each copy is checked against the others).
constexpr int s_iMaxPlacementSteps = 20000;

// Reports an object whose values would ask for more copies than a side can hold.
void fnReportTooMany(const RoadBorderObject& _roObject)
{
    // Only reports: the caller decides whether to give up the object or keep the copies already
    // laid.
    VZ_REPORT("iStep < s_iMaxPlacementSteps",
              Basic_fnFormat("Border objects error: too many copies of the object \"%s\"", _roObject.m_strName.c_str()));
}

// The road border builder's generator is the stage builder's (made with the build's others).
CRandom& fnRandom()
{
    // The draws made here for positions, skins and turns share this one sequence, so adding,
    // removing or reordering a draw changes the outcome of those that follow it.
    CRandom* poRandom = RoadBorderBuilder_fnGetRandom();
    return poRandom != nullptr ? *poRandom : *RoadBorderBuilder_InitRandom();
}

// The visitor that hands a clone's children over to the output node.
class CCollectVisitor : public StageBuilder_CVisitor
{
public:
    bool Visit(Scene_CObject* _poObject) override
    {
        m_vecObjects.emplace_back(_poObject);
        return true;
    }
    std::vector<Scene_TPointer<Scene_CObject>> m_vecObjects;
};

} // namespace

// --- Set-up --------------------------------------------------------------------------------------

int RoadBorderBuilder::Init(int _iKind, int _iSide, float _fStartOffset, float _fEndOffset, const TQ_Spline* _poHeight,
                            const TQ_Spline* _poAxis, const TQ_Spline* _poBorder, const TQ_Spline* _poFourth, float _fLateralOffset,
                            int _iRoadType, bool _bOnWay, Scene_CNode* _poNode, bool _bSprint, float _fSprintFraction)
{
    m_iKind = _iKind;
    m_iSide = _iSide;
    m_poHeightSpline = _poHeight;
    m_poAxisSpline = _poAxis;
    m_poBorderSpline = _poBorder;
    m_poFourthSpline = _poFourth;
    // Positions and the sprint fraction are measured against this length. Without an axis spline
    // it is 0, and IsValid later refuses the run.
    m_fSplineLength = _poAxis != nullptr ? _poAxis->GetLength(0.0f, 1.0f) : 0.0f;
    m_fSectionStart = _fStartOffset;
    m_fEndOffset = _fEndOffset;
    // A spline of 500 with offsets 20 and 30 leaves 450. Offsets of 300 and 300 would leave -100,
    // which is raised to the minimum.
    m_fSectionLength = std::max(m_fSplineLength - _fStartOffset - _fEndOffset, s_fMinSectionLength);
    m_fLateralOffset = _fLateralOffset;
    m_iRoadType = _iRoadType;
    m_bOnWay = _bOnWay;
    m_spNode = _poNode;
    m_bSprint = _bSprint;
    m_fSprintFraction = _fSprintFraction;
    return 1;
}

// Turns the object's before/after distances into extents towards the spline's start and end. With
// 100 before and 30 after, a forward race gives 100 towards the start and 30 towards the end; a
// reversed race gives 30 and 100.
void RoadBorderBuilder::m_fn_vLineZone(const RoadBorderObject& _roObject, float& _rfTowardsStart, float& _rfTowardsEnd) const
{
    _rfTowardsStart = m_bReversed ? _roObject.m_fDistanceAfterFinish : _roObject.m_fDistanceBeforeFinish;
    _rfTowardsEnd = m_bReversed ? _roObject.m_fDistanceBeforeFinish : _roObject.m_fDistanceAfterFinish;
}

// The direction swaps the finish zone in m_fn_vLineZone and mirrors the slice in
// ComputeAudienceDensity, so it has to be known before any object is placed.
void RoadBorderBuilder::SetRace(float _fRaceStart, float _fRaceEnd, bool _bReversed)
{
    m_fRaceStart = _fRaceStart;
    m_fRaceEnd = _fRaceEnd;
    m_bReversed = _bReversed;
}

// Holds only once PlaceObjects has stored the border data and the selection. The landscape is not
// required: without one GetTerrainHeight returns FLT_MAX, which the placement code handles as "no
// ground known".
bool RoadBorderBuilder::IsValid() const
{
    return m_poBorderData != nullptr && m_poSelection != nullptr && (m_iSide == 1 || m_iSide == 2) &&
           m_fSectionLength >= s_fMinSectionLength && m_poHeightSpline != nullptr && m_poAxisSpline != nullptr &&
           m_poBorderSpline != nullptr && m_poFourthSpline != nullptr && m_spNode != nullptr;
}

// --- The run -------------------------------------------------------------------------------------

bool RoadBorderBuilder::BuildObjects(RoadBorderData* _poData, RoadBorderObjSelection* _poSelection, const CLandscape* _poLandscape,
                                     float _fStageVersion, const std::vector<Scene_CPoint3>& _rvecIsolated)
{
    // A null selection gives a null stage, which PlaceObjects refuses through IsValid, so no
    // separate test is needed here.
    const RoadBorderRankedStage* poStage = _poSelection != nullptr ? _poSelection->Select(m_iKind) : nullptr;
    return PlaceObjects(_poData, poStage, _poLandscape, _fStageVersion, _rvecIsolated);
}

bool RoadBorderBuilder::PlaceObjects(RoadBorderData* _poData, const RoadBorderRankedStage* _poSelection, const CLandscape* _poLandscape,
                                     float _fStageVersion, const std::vector<Scene_CPoint3>& _rvecIsolated)
{
    // The data, selection and landscape are kept as plain pointers and must outlive the run. They
    // are stored before IsValid, which reads the first two, and the containers are emptied so that
    // nothing of an earlier run is built again.
    m_poBorderData = _poData;
    m_poSelection = _poSelection;
    m_poLandscape = _poLandscape;
    m_fStageVersion = _fStageVersion;
    for (RoadBorderRankContainer& roRank : m_aoRanks)
        roRank.clear();
    m_oFinish.clear();
    if (!IsValid())
        return false;

    // From here on each way out goes through AddRoadTime, so that the timer started here is
    // accounted for even when the classification fails.
    m_poBorderData->StartTimer();
    if (!ClassifyRoadSections(_rvecIsolated))
    {
        m_poBorderData->AddRoadTime();
        return false;
    }

    const RoadBorderObjectMap& roObjects = m_poSelection->m_oTemplateMap;
    // Finish-area objects are laid in a pass of their own before the rest, because the main loop
    // hands m_oFinish to the other kinds for their collision tests. Stages below version 2 skip
    // this pass and leave the container empty.
    if (_fStageVersion >= 2.0f)
        for (auto it = RoadBorderObjContainer::BeginByPriority(roObjects); it != roObjects.end();
             it = RoadBorderObjContainer::NextByPriority(roObjects, it))
        {
            const RoadBorderObject& roObject = *it->second;
            if ((roObject.m_ePlacement == RoadBorderObject::ePlacement_FinishAreaUniform ||
                 roObject.m_ePlacement == RoadBorderObject::ePlacement_FinishAreaRandom) &&
                !IsObjectExcluded(roObject))
                PlaceFinishArea(roObject, m_oFinish);
        }
    for (auto it = RoadBorderObjContainer::BeginByPriority(roObjects); it != roObjects.end();
         it = RoadBorderObjContainer::NextByPriority(roObjects, it))
    {
        // The result is ignored on purpose of the loop: an object that cannot be placed leaves the
        // others unaffected. Priority matters, as the containers hold just the copies laid so far,
        // so an earlier object keeps a contested spot.
        PlaceObject(*it->second, m_aoRanks, m_oFinish);
        RegFire1(BuildSlice(), "Building border objects");
    }

    // Cloning waits until all positions are settled; until then the containers hold only positions
    // and template pointers.
    const bool bResult = InstantiateObjects(m_aoRanks, m_oFinish);
    m_poBorderData->AddRoadTime();
    return bResult;
}

// Sends one object to the routine for its placement kind. An excluded object counts as success,
// since there is nothing to lay, whereas a missing template or rank returns false.
bool RoadBorderBuilder::PlaceObject(const RoadBorderObject& _roObject, RoadBorderRankContainers& _roRanks,
                                    const RoadBorderFinishContainer& _roFinish)
{
    if (IsObjectExcluded(_roObject))
        return true;
    if (m_poSelection == nullptr)
        return false;
    // An object without a template in the selection is reported once and left out.
    if (!VZ_CHECK(m_poSelection->m_oModelMap.count(_roObject.m_strName) != 0, "Border objects error: No object found in the selection."))
        return false;
    const int iRank = RoadBorderObjContainer::FindTemplateIndex(*m_poSelection, _roObject.m_strName);
    // The rank indexes _roRanks below, so a value outside the array must be caught first.
    // Spectators do not need one, as they are tested against the whole set of ranks.
    const bool bRanked = iRank >= 0 && iRank < RoadBorderObject::s_iNumRanks;
    switch (_roObject.m_ePlacement)
    {
    case RoadBorderObject::ePlacement_Chaotic:
    case RoadBorderObject::ePlacement_Uniform:
    case RoadBorderObject::ePlacement_Continuous:
    case RoadBorderObject::ePlacement_SignHardTurnLeft:
    case RoadBorderObject::ePlacement_SignHardTurnRight:
        // The rows have no slot for an object that likes no rank.
        if (!bRanked)
        {
            VZ_WARNING(bRanked, Basic_fnFormat("Border objects warning: the object \"%s\" has no rank and is not placed",
                                               _roObject.m_strName.c_str()));
            return false;
        }
        if (_roObject.m_ePlacement == RoadBorderObject::ePlacement_Continuous)
            return PlaceContinuous(_roObject, iRank, _roRanks[iRank], _roFinish);
        if (_roObject.m_ePlacement == RoadBorderObject::ePlacement_SignHardTurnLeft ||
            _roObject.m_ePlacement == RoadBorderObject::ePlacement_SignHardTurnRight)
            return PlaceTurnSign(_roObject, iRank, _roRanks[iRank], _roFinish);
        return PlaceDistributed(_roObject, iRank, _roRanks[iRank], _roFinish);
    case RoadBorderObject::ePlacement_Audience:
        if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience) == 0)
            return true;
        return PlaceAudience(_roObject, _roRanks, _roFinish);
    default:
        return true; // the intersections' kinds and the finish area, placed elsewhere
    }
}

// Templates sharing the object's name are its skins. The random policy draws one, the alternating
// policy takes the counter modulo their number (three skins and counter 7 give index 1), and any
// other policy takes the first. The count is checked before the modulo, which would otherwise
// divide by zero. The selection keeps ownership of the template returned.
RoadBorderObjectTemplate* RoadBorderBuilder::m_fn_poChooseSkin(const RoadBorderObject& _roObject, unsigned _uiCounter) const
{
    if (m_poSelection == nullptr)
        return nullptr;
    const auto [itBegin, itEnd] = m_poSelection->m_oModelMap.equal_range(_roObject.m_strName);
    const auto uiNumObject = static_cast<unsigned>(std::distance(itBegin, itEnd));
    if (!VZ_CHECK(uiNumObject, "Border objects error: No object found in the selection."))
        return nullptr;
    unsigned uiIndex = 0;
    if (_roObject.m_eSkinAlternance == RoadBorderObject::eSkin_Random)
        uiIndex = fnRandom().m_fn_uiNext() % uiNumObject;
    else if (_roObject.m_eSkinAlternance == RoadBorderObject::eSkin_Altern)
        uiIndex = _uiCounter % uiNumObject;
    return std::next(itBegin, uiIndex)->second.get();
}

// Finds the entry covering a position; the entries must be sorted by distance. With entries
// starting at 0, 40 and 90, position 40 gives index 1, because the search stops at the first start
// strictly beyond it. A position before the first entry gives 0, and so does an empty list, so
// callers must check for entries before indexing.
std::size_t RoadBorderBuilder::m_fn_uiEntryAt(float _fPosition) const
{
    const auto it = std::upper_bound(m_vecEntries.begin(), m_vecEntries.end(), _fPosition,
                                     [](float _fX, const RoadBorderSectionEntry& _roEntry) { return _fX < _roEntry.m_fDistance; });
    return it == m_vecEntries.begin() ? 0 : static_cast<std::size_t>(it - m_vecEntries.begin()) - 1;
}

// --- Distributed objects -------------------------------------------------------------------------

bool RoadBorderBuilder::PlaceDistributed(const RoadBorderObject& _roObject, int _iRank, RoadBorderRankContainer& _roRank,
                                         const RoadBorderFinishContainer& _roFinish)
{
    // Walks along the section once, either in equal steps (uniform) or in random ones (chaotic),
    // and drops the steps that collide, stand on an unsuitable entry or come too near the sprint
    // line. Rejected steps are not tried again elsewhere.
    const bool bUniform = _roObject.m_ePlacement == RoadBorderObject::ePlacement_Uniform;
    const bool bChaotic = _roObject.m_ePlacement == RoadBorderObject::ePlacement_Chaotic;
    if (!VZ_CHECK(bUniform || bChaotic, Basic_fnFormat("Border objects error: undefined placement policy for the object \"%s\"",
                                                       _roObject.m_strName.c_str())))
        return false;
    // A uniform object without spacing would stand everywhere, a chaotic one without density
    // would take no step.
    if (!VZ_CHECK(!bUniform || _roObject.m_fDistance > 0.0f,
                  Basic_fnFormat("Border objects error: no distance for the uniform object \"%s\"", _roObject.m_strName.c_str())))
        return false;
    if (!VZ_CHECK(!bChaotic || _roObject.m_fDensity > 0.0f,
                  Basic_fnFormat("Border objects error: no density for the chaotic object \"%s\"", _roObject.m_strName.c_str())))
        return false;
    if (m_vecEntries.empty())
        return false;

    const float fEnd = m_fSectionStart + m_fSectionLength;
    const float fCopies = bUniform ? m_fSectionLength / _roObject.m_fDistance : 0.0f;
    // Compared as a float, before the cast below, so that a tiny distance cannot overflow the int.
    if (fCopies > static_cast<float>(s_iMaxPlacementSteps))
    {
        fnReportTooMany(_roObject);
        return false;
    }
    // Rounding down stretches the spacing to fill the section: a length of 100 with distance 30
    // gives 3 copies about 33.3 apart. A section shorter than the distance gives 0 and no copy.
    const int n = static_cast<int>(fCopies);
    const float p0 = _roObject.ComputeSpacing(m_fSectionLength) + m_fSectionStart;
    // The line's position as counted on this side: with a spline of 1000 and a fraction of 0.3 it
    // is 300 on side 1 and 700 on side 2.
    const float fSprint = m_iSide == 1 ? m_fSprintFraction * m_fSplineLength : m_fSplineLength - m_fSprintFraction * m_fSplineLength;
    float p = p0;
    std::size_t uiEntry = 0;
    for (int k = 0;; ++k)
    {
        // Stops a chaotic object whose steps are too short. The copies laid up to here stay and
        // the function still returns true.
        if (k >= s_iMaxPlacementSteps)
        {
            fnReportTooMany(_roObject);
            break;
        }
        if (bUniform)
        {
            // Tested before the division below, which for n equal to 0 would be 0 by 0.
            if (k >= n)
                break;
            p = p0 + static_cast<float>(k) / static_cast<float>(n) * m_fSectionLength;
        }
        else
        {
            // The step is twice the draw over the density, so a draw of 0.5 with density 0.1 moves
            // on by 10. A step below the object's distance is lengthened to it, except when
            // starting from exactly 0.
            float q = p + 2.0f * fnRandom().m_fn_fGetFloat() / _roObject.m_fDensity;
            if (q - p < _roObject.m_fDistance && p != 0.0f)
                q = p + _roObject.m_fDistance;
            p = q;
        }
        if (p > fEnd)
            break;
        // Positions only grow during the walk, so the entry index can move forward with them
        // instead of being searched for each step.
        while (uiEntry + 1 < m_vecEntries.size() && p >= m_vecEntries[uiEntry + 1].m_fDistance)
            ++uiEntry;
        if (CollidesOnRank(_roObject, p, false, _roRank, _roFinish) || !IsEntryAccepted(_roObject, p, m_vecEntries[uiEntry], _iRank) ||
            (m_bSprint && std::fabs(p - fSprint) < s_fSprintClearance))
            continue;
        // The skin counter is the step number, rejected steps included, so an alternating object
        // can show the same skin twice running where a step between was dropped.
        if (RoadBorderObjectTemplate* poSkin = m_fn_poChooseSkin(_roObject, static_cast<unsigned>(k)))
            _roRank.emplace(p, RoadBorderPlacement{poSkin, false});
    }
    return true;
}

// --- Continuous objects --------------------------------------------------------------------------

bool RoadBorderBuilder::m_fn_bFindRun(const RoadBorderObject& _roObject, int _iRank, float _fFrom, float& _rfBegin, float& _rfEnd) const
{
    // Looks from _fFrom onwards for the next stretch of consecutive entries that accept the
    // object. An entry reaches to the start of the next one, the last to the section's end, and
    // both ends are clipped to the search start and the section. Returns false when no entry is
    // left or the stretch has no length.
    const float fSectionEnd = m_fSectionStart + m_fSectionLength;
    const auto fnEntryStart = [this, _fFrom](std::size_t _uiEntry) { return std::max(m_vecEntries[_uiEntry].m_fDistance, _fFrom); };
    const auto fnEntryEnd = [this, fSectionEnd](std::size_t _uiEntry) {
        return _uiEntry + 1 < m_vecEntries.size() ? std::min(m_vecEntries[_uiEntry + 1].m_fDistance, fSectionEnd) : fSectionEnd;
    };
    const auto fnAccepted = [&](std::size_t _uiEntry) {
        return IsEntryAccepted(_roObject, fnEntryStart(_uiEntry), m_vecEntries[_uiEntry], _iRank);
    };

    std::size_t uiEntry = m_fn_uiEntryAt(_fFrom);
    // Entries ending at or before the search start are passed over, so a caller that continues
    // from the previous run's end cannot get that run again.
    while (uiEntry < m_vecEntries.size() && (fnEntryEnd(uiEntry) <= _fFrom || !fnAccepted(uiEntry)))
        ++uiEntry;
    if (uiEntry >= m_vecEntries.size())
        return false;
    float fBegin = fnEntryStart(uiEntry);
    // With this policy a run that does not begin at the section's start is pushed back until the
    // gap before it has at least the threshold. If the run would begin at 30 with a threshold of
    // 20, the first accepted entry starting at 50 or later is taken.
    if (_roObject.m_eSmallGapPolicy == RoadBorderObject::eGap_Extend && fBegin > m_fSectionStart)
    {
        const float fFrom = fBegin + _roObject.m_fSmallGapThreshold;
        while (uiEntry < m_vecEntries.size() && (m_vecEntries[uiEntry].m_fDistance < fFrom || !fnAccepted(uiEntry)))
            ++uiEntry;
        if (uiEntry >= m_vecEntries.size())
            return false;
        fBegin = m_vecEntries[uiEntry].m_fDistance;
    }
    float fEnd = fnEntryEnd(uiEntry);
    // The maximum distance is held against an entry's start, not its end. From 0 with a maximum of
    // 100, entries starting at 60 and 100 still join and one at 130 ends the run, which is then
    // 130 long.
    for (++uiEntry; uiEntry < m_vecEntries.size(); ++uiEntry)
    {
        if (!fnAccepted(uiEntry) || m_vecEntries[uiEntry].m_fDistance - fBegin > _roObject.m_fDistanceMax)
            break;
        fEnd = fnEntryEnd(uiEntry);
    }
    _rfBegin = fBegin;
    _rfEnd = fEnd;
    return fEnd > fBegin;
}

// Lays gapless or evenly spaced rows, such as one run after another of the same piece, over the
// stretches found by m_fn_bFindRun. No copy is put through CollidesOnRank here, so the entries
// accepted are what keeps a row off a place.
bool RoadBorderBuilder::PlaceContinuous(const RoadBorderObject& _roObject, int _iRank, RoadBorderRankContainer& _roRank,
                                        const RoadBorderFinishContainer& /*_roFinish*/)
{
    if (m_vecEntries.empty())
        return false;
    const int iRank = _iRank;
    const float fSectionEnd = m_fSectionStart + m_fSectionLength;
    const bool bFinish = _roObject.HasConstraint(RoadBorderObject::eConstraint_FinishSection);
    float fCursor = m_fSectionStart;
    unsigned uiRuns = 0;
    for (int iGuard = 0; iGuard < s_iMaxPlacementSteps; ++iGuard)
    {
        float fBegin = 0.0f;
        float fEnd = 0.0f;
        if (!m_fn_bFindRun(_roObject, iRank, fCursor, fBegin, fEnd))
            break;
        // The next search starts where this run ended, even if the run's bounds are narrowed or
        // replaced below.
        fCursor = fEnd;
        // Here a small gap is closed by joining the next run. Runs 0 to 40 and 45 to 80 with a
        // threshold of 10 and a maximum of 100 become 0 to 80. A join that would exceed the
        // maximum is made only if it reaches the section's end.
        if (_roObject.m_eSmallGapPolicy == RoadBorderObject::eGap_Remove)
        {
            float fNextBegin = 0.0f;
            float fNextEnd = 0.0f;
            if (m_fn_bFindRun(_roObject, iRank, fEnd, fNextBegin, fNextEnd) && fNextBegin - fEnd < _roObject.m_fSmallGapThreshold &&
                (fNextEnd >= fSectionEnd || fNextEnd - fBegin <= _roObject.m_fDistanceMax))
            {
                fEnd = fNextEnd;
                fCursor = fEnd;
            }
        }
        // Negative offsets let a section reach past the ends of the spline; this constraint cuts
        // the run back to the real road.
        if (_roObject.HasConstraint(RoadBorderObject::eConstraint_RealSectionLength))
        {
            fBegin = std::max(fBegin, 0.0f);
            fEnd = std::min(fEnd, m_fSplineLength);
            if (fEnd <= fBegin)
                break;
        }
        // The run found only shows that the object is accepted somewhere; its bounds give way to
        // the zone around the line. With a spline of 1000, the line at 300, 50 towards the start
        // and 20 towards the end, side 1 gets 250 to 320 and side 2, counting from the other end,
        // 680 to 750.
        if (bFinish)
        {
            const float f = m_fSprintFraction * m_fSplineLength;
            float fTowardsStart = 0.0f;
            float fTowardsEnd = 0.0f;
            m_fn_vLineZone(_roObject, fTowardsStart, fTowardsEnd);
            fBegin = m_iSide == 1 ? f - fTowardsStart : m_fSplineLength - f - fTowardsEnd;
            fEnd = m_iSide == 1 ? f + fTowardsEnd : m_fSplineLength - f + fTowardsStart;
            fBegin = std::clamp(fBegin, 0.0f, m_fSplineLength);
            fEnd = std::clamp(fEnd, 0.0f, m_fSplineLength);
        }

        const float fRunLength = fEnd - fBegin;
        // For continuous objects m_fDistance is the shortest run worth laying; shorter ones stay
        // bare.
        if (fRunLength >= _roObject.m_fDistance && fRunLength > 0.0f)
        {
            // Chosen once per run, so a row keeps one skin throughout and alternation goes from
            // run to run.
            RoadBorderObjectTemplate* poSkin = m_fn_poChooseSkin(_roObject, uiRuns);
            if (poSkin == nullptr)
                return false;
            float fStep = _roObject.m_fSpace + _roObject.m_fLength;
            float p = _roObject.ComputeSpacing(fRunLength) + fBegin;
            // Instead of the fixed space, the gap is fitted to the run's length, and half of it is
            // left before the first copy.
            if (_roObject.m_eSpacePolicy == RoadBorderObject::eSpace_Extend)
            {
                const float fGap = _roObject.ComputeFittedSpacing(fRunLength);
                fStep = _roObject.m_fLength + fGap;
                p = fGap / 2.0f + fBegin + _roObject.GetHalfLength();
            }
            // Copies of no extent with no space between them would never reach the run's end.
            if (!VZ_CHECK(fStep > 0.0f, Basic_fnFormat("Border objects error: no spacing for the continuous object \"%s\"",
                                                      _roObject.m_strName.c_str())))
                return false;
            ++uiRuns;
            if (_roObject.m_bHasBeginObject && poSkin->m_spBeginModel != nullptr)
            {
                // The template is copied before its model is exchanged, because the skin is shared
                // with the selection and with the other copies of the row.
                Scene_TPointer<RoadBorderObjectTemplate> spBegin = new RoadBorderObjectTemplate(*poSkin);
                spBegin->m_spModel = poSkin->m_spBeginModel;
                _roRank.emplace(p, RoadBorderPlacement{spBegin, true});
                p += fStep;
            }
            // One step is held back at the end of the run for the closing piece.
            float fRunEnd = fEnd;
            if (_roObject.m_bHasEndObject)
                fRunEnd -= fStep;
            // How far a copy extends beyond its position: its full length when the pivot is at an
            // extremity, half of it otherwise. With length 4, step 5, a first position of 2 and a
            // run end of 20, half reach gives copies at 2, 7, 12 and 17; the next would end at 24.
            const float fReach = _roObject.m_ePivotPosition == RoadBorderObject::ePivot_Extremity ? _roObject.m_fLength
                                                                                                   : _roObject.m_fLength / 2.0f;
            if ((fRunEnd - p) / fStep > static_cast<float>(s_iMaxPlacementSteps))
            {
                fnReportTooMany(_roObject);
                return false;
            }
            // Bounded as well: a step lost in the rounding of a far position would not move on.
            for (int i = 0; i <= s_iMaxPlacementSteps && fRunEnd > p + fReach; ++i)
            {
                _roRank.emplace(p, RoadBorderPlacement{poSkin, false});
                p += fStep;
            }
            // p is now one step past the last copy, which is where the closing piece follows on.
            if (_roObject.m_bHasEndObject && poSkin->m_spEndModel != nullptr)
            {
                Scene_TPointer<RoadBorderObjectTemplate> spEnd = new RoadBorderObjectTemplate(*poSkin);
                spEnd->m_spModel = poSkin->m_spEndModel;
                _roRank.emplace(p, RoadBorderPlacement{spEnd, false});
            }
        }
        // The finish run is the same whichever run led to it: it is laid once.
        if (bFinish || fCursor >= fSectionEnd)
            break;
    }
    return true;
}

// --- Hard-turn signs -----------------------------------------------------------------------------

bool RoadBorderBuilder::PlaceTurnSign(const RoadBorderObject& _roObject, int _iRank, RoadBorderRankContainer& _roRank,
                                      const RoadBorderFinishContainer& _roFinish)
{
    // Puts one sign behind each hard bend that turns the way the sign is meant for, where a bend
    // is an unbroken series of entries of turn class 4.
    const bool bLeft = _roObject.m_ePlacement == RoadBorderObject::ePlacement_SignHardTurnLeft;
    const float fSectionEnd = m_fSectionStart + m_fSectionLength;
    const std::size_t uiCount = m_vecEntries.size();
    unsigned uiSigns = 0;
    std::size_t i = 0;
    while (i < uiCount)
    {
        while (i < uiCount && m_vecEntries[i].GetTurnClass() != 4)
            ++i;
        if (i >= uiCount)
            break;
        std::size_t j = i;
        float s = 0.0f;
        // The bend is judged by its sharpest turn, sampled 1 past each entry's start, so that a
        // weaker entry of the other sign does not decide the direction.
        for (; j < uiCount && m_vecEntries[j].GetTurnClass() == 4; ++j)
        {
            const float fTurn = GetTurn(m_vecEntries[j].m_fDistance + 1.0f);
            if (std::fabs(fTurn) > std::fabs(s))
                s = fTurn;
        }
        // Moved past the bend before the tests below, whose "continue" would otherwise find the
        // same bend for ever.
        i = j;
        // The sign of a turn is flipped on side 1, so the test below reads it as seen from the
        // side: a turn of 0.3 suits the left sign on side 1 and the right sign on side 2.
        if (m_iSide == 1)
            s = -s;
        if (bLeft ? s > 0.0f : s < 0.0f)
            continue;
        const float fAfter = j < uiCount ? m_vecEntries[j].m_fDistance : fSectionEnd;
        // A bend ending at 200 and a draw of 0.5 put the sign at 250.
        const float p = fAfter + 45.0f + 10.0f * fnRandom().m_fn_fGetFloat();
        if (p > fSectionEnd)
            break;
        // If another hard bend begins before the sign's position, the sign would stand in or
        // behind that bend, so it is dropped.
        bool bAnotherTurn = false;
        for (std::size_t k = j; k < uiCount && m_vecEntries[k].m_fDistance < p; ++k)
            bAnotherTurn = bAnotherTurn || m_vecEntries[k].GetTurnClass() == 4;
        if (bAnotherTurn)
            continue;
        if (CollidesOnRank(_roObject, p, false, _roRank, _roFinish) || !IsEntryAccepted(_roObject, p, m_vecEntries[m_fn_uiEntryAt(p)], _iRank))
            continue;
        if (RoadBorderObjectTemplate* poSkin = m_fn_poChooseSkin(_roObject, uiSigns))
        {
            _roRank.emplace(p, RoadBorderPlacement{poSkin, false});
            // Counts only signs really placed, so alternating skins follow each other without a
            // hole.
            ++uiSigns;
        }
    }
    return true;
}

// --- Finish area ---------------------------------------------------------------------------------

bool RoadBorderBuilder::PlaceFinishArea(const RoadBorderObject& _roObject, RoadBorderFinishContainer& _roFinish)
{
    // Without a line on this section there is no finish area to dress.
    if (!m_bSprint || m_vecEntries.empty())
        return true;
    if (!VZ_CHECK(_roObject.m_fDistance > 0.0f,
                  Basic_fnFormat("Border objects error: no distance for the finish-area object \"%s\"", _roObject.m_strName.c_str())))
        return false;
    const float L = m_fSplineLength;
    const float f = m_fSprintFraction * L;
    // The room one object takes up. Half of it is kept free at both ends of the spline: with a
    // spline of 1000 and a room of 6, no position lies beyond 997.
    const float c = _roObject.m_fSpace + _roObject.m_fSize;
    float fTowardsStart = 0.0f;
    float fTowardsEnd = 0.0f;
    m_fn_vLineZone(_roObject, fTowardsStart, fTowardsEnd);
    const float zs = std::max(f - fTowardsStart, c / 2.0f);
    const float ze = std::min(f + fTowardsEnd, L - c / 2.0f);
    // A zone of 40 with distance 10 gives 4, and since the loop stops only when i exceeds m, at
    // most 5 tries. An empty zone gives a value of 0 or less, and the test of z against ze ends
    // the loop. The clamp is done before the cast to keep the int in range.
    const int m = static_cast<int>(std::clamp((ze - zs) / _roObject.m_fDistance, -1.0f, static_cast<float>(s_iMaxPlacementSteps)));
    const bool bRandom = _roObject.m_ePlacement == RoadBorderObject::ePlacement_FinishAreaRandom;
    const bool bBefore = m_iSide == 2;
    // Starting up to one distance before the zone gives the even row a random phase, with its
    // first object less than a step inside.
    float z = zs - fnRandom().m_fn_fGetFloat() * _roObject.m_fDistance;
    for (int i = 0;; ++i)
    {
        // Random steps average one distance and may be as short as nothing; the maximum with zs
        // keeps the first ones from standing before the zone.
        if (bRandom)
            z = std::max(z + 2.0f * fnRandom().m_fn_fGetFloat() * _roObject.m_fDistance, zs);
        else
            z += _roObject.m_fDistance;
        if (z > ze || i > m)
            break;
        // z runs from the spline's start on both sides, while entries and placements count from
        // the side's own start, hence the mirroring on side 2.
        const float fPosition = m_iSide == 1 ? z : L - z;
        const RoadBorderSectionEntry& roEntry = m_vecEntries[m_fn_uiEntryAt(fPosition)];
        if (CollidesInFinishArea(_roObject, fPosition, bBefore, _roFinish) || roEntry.m_fSlopeAngle < _roObject.m_fSlopeMin ||
            roEntry.m_fSlopeAngle > _roObject.m_fSlopeMax)
            continue;
        RoadBorderObjectTemplate* poSkin = m_fn_poChooseSkin(_roObject, static_cast<unsigned>(i));
        if (poSkin == nullptr)
            return false;
        const Scene_CPoint3 oPoint = GetRoadPoint(fPosition, m_fLateralOffset + _roObject.m_fLateralOffset);
        const float h = GetTerrainHeight(oPoint);
        // An object is kept if the ground lies within 0.5 of the road point's height, or if no
        // ground height is known.
        if (h == FLT_MAX || std::fabs(h - oPoint.z) <= 0.5f)
            _roFinish.emplace(fPosition, RoadBorderFinishPlacement{_roObject.m_fLateralOffset, poSkin, bBefore});
    }
    return true;
}

// --- Spectators ----------------------------------------------------------------------------------

float RoadBorderBuilder::ComputeAudienceDensity(float _fSlice, float& _rfSignedSlope)
{
    constexpr float s_fTwoDegrees = 0.034906585f;
    constexpr float s_fSixDegrees = 0.10471976f;
    constexpr float s_fFourteenDegrees = 0.24434611f;
    constexpr float s_fTwelveDegrees = 0.20943953f;
    constexpr float s_fFourDegrees = 0.06981318f;

    // Samples the slice at 5 past its start, the middle of the 10 long slices of PlaceAudience.
    // The point is found as a fraction of the border spline and carried over to a length on the
    // axis, because the entries are laid out along the axis.
    const float fBorderLength = m_poBorderSpline->GetLength(0.0f, 1.0f);
    float u = fBorderLength > 0.0f ? std::min((_fSlice + 5.0f) / fBorderLength, 1.0f) : 0.0f;
    if (m_iSide == 2)
        u = 1.0f - u;
    Scene_CPoint3 oPoint;
    const float t = m_poBorderSpline->GetPointAtLength(u, oPoint);
    const float l = m_poAxisSpline->GetLength(0.0f, std::clamp(t, 0.0f, 1.0f));
    std::size_t uiEntry = 0;
    for (std::size_t i = 0; i < m_vecEntries.size() && m_vecEntries[i].m_fDistance < l; ++i)
        uiEntry = i;
    const RoadBorderSectionEntry oEntry = m_vecEntries.empty() ? RoadBorderSectionEntry() : m_vecEntries[uiEntry];

    const float fSlope = oEntry.m_fSlopeAngle;
    _rfSignedSlope = oEntry.IsDescending() ? -fSlope : fSlope;
    // Climbs draw more spectators and descents fewer. Up to 2 degrees the factor is 0.5; uphill it
    // grows to 6 at 14 degrees (8 degrees give 3.25), downhill it falls to 0.1 at 6 degrees (4
    // degrees give 0.3).
    float fFactor = 0.5f;
    if (!oEntry.IsDescending() && fSlope > s_fTwoDegrees)
        fFactor = fSlope > s_fFourteenDegrees ? 6.0f : 0.5f + 5.5f * (fSlope - s_fTwoDegrees) / s_fTwelveDegrees;
    else if (oEntry.IsDescending() && fSlope > s_fTwoDegrees)
        fFactor = fSlope > s_fSixDegrees ? 0.1f : 0.1f + 0.4f * (1.0f - (fSlope - s_fTwoDegrees) / s_fFourDegrees);

    float v = GetAudienceDensityAlongRace((m_bReversed ? m_fSplineLength - _fSlice : _fSlice) + 5.0f, fFactor);
    // Blends in 70 percent of the previous slice, so a density of 1 followed by 2 gives 1.3 and
    // the crowd does not thin out abruptly. A negative stored value means there is no previous
    // slice, and a density near zero is left alone so that empty stretches stay empty.
    if (m_fSmoothedDensity >= 0.0f && v > 0.0001f)
        v = 0.7f * m_fSmoothedDensity + 0.3f * v;
    m_fSmoothedDensity = v;

    // Bends shift the crowd to their outer side. A turn of pi/64 gives the cap of 2, which halves
    // the density inside and doubles it outside; up to pi/128 nothing changes. This comes after
    // the smoothed value is stored, so a bend does not affect the slices after it.
    const float w = std::min(std::fabs(oEntry.m_fTurnAngle) / (s_fPi / 128.0f), 2.0f);
    if (w <= 1.0f)
        return v;
    const bool bInner = m_iSide == 1 ? oEntry.m_fTurnAngle > 0.0f : oEntry.m_fTurnAngle < 0.0f;
    return bInner ? v / w : v * w;
}

bool RoadBorderBuilder::PlaceAudience(const RoadBorderObject& _roObject, const RoadBorderRankContainers& _roRanks,
                                      const RoadBorderFinishContainer& _roFinish)
{
    // Fills the side with spectators slice by slice. The ranks and finish area are only read, for
    // collisions, so spectators avoid what was placed before them but never block a later object
    // through these containers.
    const float L = m_fSplineLength;
    float fZoneStart = 0.0f;
    float fZoneEnd = 0.0f;
    if (m_bSprint && L > 0.0f)
    {
        const float f = m_fSprintFraction * L;
        float fTowardsStart = 0.0f;
        float fTowardsEnd = 0.0f;
        m_fn_vLineZone(_roObject, fTowardsStart, fTowardsEnd);
        // The zone is handed over as fractions of the spline, cut to 0..1; without a sprint line
        // both stay 0.
        fZoneStart = std::max(0.0f, f - fTowardsStart) / L;
        fZoneEnd = std::min(L, f + fTowardsEnd) / L;
    }
    RoadBorderObjectsField oField;
    if (!oField.InitForRoad(m_poBorderData, _roObject, L, m_poAxisSpline, m_poBorderSpline, m_poHeightSpline, m_iSide == 1 ? 1 : 2))
        return false;

    const bool bSidewalk = m_bCorner || m_iKind >= 3;
    const float fBorderLength = oField.GetBorderLength();
    // Marks that there is no previous slice, so one placement's density does not flow into the
    // next.
    m_fSmoothedDensity = -1.0f;
    for (float c = 0.0f; c < fBorderLength; c += 10.0f)
    {
        BuildSlice_fnYield();
        float fSignedSlope = 0.0f;
        // ComputeAudienceDensity has to run for each slice in order, even one PreCompute then
        // refuses, because the smoothing carries over from slice to slice.
        oField.SetLocalDensity(ComputeAudienceDensity(c, fSignedSlope));
        if (!oField.PreCompute(c, std::min(c + 10.0f, fBorderLength)))
            continue;
        oField.PrepareRows();
        Scene_CPoint3 oPosition;
        Scene_CMatrix3 oRotation;
        float t = 0.0f;
        float o = 0.0f;
        // The counter restarts with each slice and also counts rejected spots, so alternating
        // skins begin again with the first one every 10 units.
        for (unsigned uiSpot = 0; oField.GetNextCoord(oPosition, oRotation, t, o, fZoneStart, fZoneEnd); ++uiSpot)
        {
            if (!m_bCorner && m_iKind < 3 && o > -_roObject.m_fSpace)
            {
                const float h = GetTerrainHeight(oPosition);
                if (h != FLT_MAX)
                {
                    // On open ground the height may differ from the road by 0.4 per unit of
                    // outward offset: at an offset of 5, up to 2 either way. An accepted spot is
                    // then set on the ground itself.
                    const float dh = h - oPosition.z;
                    if (dh > 0.4f * o || dh < -0.4f * o)
                        continue;
                    oPosition.z = h;
                }
                else if (o > _roObject.m_fSpace)
                    continue;
            }
            const float fAlong = m_poAxisSpline->GetLength(0.0f, std::clamp(t, 0.0f, 1.0f));
            // Converted to the side's own count, in which the rank and finish containers hold
            // their positions.
            const float fRoadPosition = m_iSide == 1 ? fAlong : L - fAlong;
            if (CollidesAcrossRanks(_roObject, fRoadPosition, o, _roRanks, _roFinish))
                continue;
            if (bSidewalk && o >= 0.0f)
                oPosition.z += s_fSidewalkHeight;
            RoadBorderObjectTemplate* poSkin = m_fn_poChooseSkin(_roObject, uiSpot);
            if (poSkin == nullptr)
                return false;
            // The model id is stored in 8 bits, so ids must stay below 256. The slope limit of 0.1
            // is in radians, about 5.7 degrees uphill; descents are negative and always pass.
            m_poBorderData->AddAudienceRecord(RoadBorderAudienceRecord::Make(oPosition, oRotation,
                                                                             static_cast<std::uint8_t>(poSkin->m_uiAudienceModelId), m_iSide,
                                                                             o <= _roObject.m_fSpace, fSignedSlope < 0.1f, _roObject.m_fSpace));
        }
    }
    return true;
}

// --- Instantiation -------------------------------------------------------------------------------

bool RoadBorderBuilder::m_fn_bInstantiate(RoadBorderObjectTemplate& _roTemplate, float _fPosition, float _fLateral, bool _bTurn,
                                          float _fRankOffset)
{
    // Clones one template, bends it into place and attaches it. InstantiateObjects does not look
    // at the result, so a failed clone costs only that one object.
    BuildSlice_fnYield();
    Scene_TPointer<Scene_CObject> spClonedNode;
    if (_roTemplate.m_spModel != nullptr)
        spClonedNode = _roTemplate.m_spModel->Clone();
    if (!VZ_CHECK(spClonedNode != nullptr, "Border objects error: Cloning failed."))
        return false;
    // The deformer bends the clone's vertices: they must not be the template's.
    GFScene::DeepCopyGeometryData(spClonedNode.get());
    if (_bTurn)
    {
        // Faces the object either way at random, then swings it by up to an eighth of pi, 22.5
        // degrees, to each side.
        const float fFlip = fnRandom().m_fn_fGetFloat() > 0.5f ? s_fPi : 0.0f;
        const float fAngle = fFlip + (fnRandom().m_fn_fGetFloat() - 0.5f) * s_fPi / 4.0f;
        spClonedNode->SetRotate(spClonedNode->GetRotate() * Scene_CMatrix3::s_fn_oRotationZ(fAngle));
    }
    if (Scene_CNode* poNode = spClonedNode->AsNode())
    {
        BlocDeformer oDeformer;
        oDeformer.InitObject(GetParameter(_fPosition), m_iSide == 2, *m_poHeightSpline, *m_poAxisSpline, *m_poBorderSpline,
                             *m_poFourthSpline, m_fn_fRoadWidth(), _fLateral, EDeformType_OBJECT);
        oDeformer.ProcessInstances(*poNode);
    }
    // Tested with the offset from the border alone, not with _fLateral, which also contains the
    // section's own offset. Objects with a negative offset stand on the road's side and are not
    // raised.
    if ((m_bCorner || m_iKind >= 3) && _fRankOffset >= 0.0f)
        spClonedNode->SetTranslate(spClonedNode->GetTranslate() + Scene_CPoint3(0.0f, 0.0f, s_fSidewalkHeight));

    RoadBorder_fnAttachClone(spClonedNode.get(), m_spNode.get());
    return true;
}

void RoadBorder_fnAttachClone(Scene_CObject* _poClone, Scene_CNode* _poParent)
{
    if (_poClone == nullptr || _poParent == nullptr)
        return;
    // The clone's children go to the parent directly, placed by the clone; attached after the
    // walk, as attaching takes a child out of the clone's slots.
    CCollectVisitor oVisitor;
    StageBuilder_VisitChildren(oVisitor, _poClone);
    for (const Scene_TPointer<Scene_CObject>& spObject : oVisitor.m_vecObjects)
        _poParent->AttachChild(spObject.get());
}

bool RoadBorderBuilder::InstantiateObjects(const RoadBorderRankContainers& _roRanks, const RoadBorderFinishContainer& _roFinish)
{
    if (m_spNode == nullptr)
        return false;
    // The rank's offset is passed twice: added to the section's offset for the deformer, and alone
    // for the sidewalk test.
    for (int r = 0; r < RoadBorderObject::s_iNumRanks; ++r)
        for (const auto& [fPosition, oPlacement] : _roRanks[r])
            if (oPlacement.m_spTemplate != nullptr)
                m_fn_bInstantiate(*oPlacement.m_spTemplate, fPosition, m_fLateralOffset + s_afRankOffsets[r], false, s_afRankOffsets[r]);
    for (const auto& [fPosition, oPlacement] : _roFinish)
        if (oPlacement.m_spTemplate != nullptr)
        {
            const float y = oPlacement.m_fLateralOffset;
            // Only finish-area objects between 4 and 7 from the border, both excluded, get the
            // random turn.
            m_fn_bInstantiate(*oPlacement.m_spTemplate, fPosition, m_fLateralOffset + y, y > 4.0f && y < 7.0f, y);
        }

    // The world bound read below is valid only after the newly attached objects have been updated.
    m_spNode->Update(0.0f);
    m_spNode->UpdateProperties();
    if (auto* poLOD = dynamic_cast<Scene_CLODNode*>(m_spNode->GetParent()))
    {
        const Scene_CBound& roBound = m_spNode->GetWorldBound();
        poLOD->SetCenter(roBound.GetCenter());
        // The level of detail is centred on the objects really built and reaches 100 beyond their
        // bound: a radius of 80 gives a range of 180.
        poLOD->SetRange(0, 0.0f, roBound.GetRadius() + 100.0f);
    }
    return true;
}

// --- Geometry ------------------------------------------------------------------------------------

float RoadBorderBuilder::m_fn_fRoadWidth() const
{
    // IsValid does not test the road type, so an unknown one is reported here and treated as the
    // first width instead of reading past the table.
    if (!VZ_CHECK(m_iRoadType >= 0 && m_iRoadType < static_cast<int>(std::size(s_afRoadWidths)),
                  Basic_fnFormat("Border objects error: unknown road type %d", m_iRoadType)))
        return s_afRoadWidths[0];
    return s_afRoadWidths[m_iRoadType];
}

float RoadBorderBuilder::GetParameter(float _fPosition) const
{
    if (m_fSplineLength <= 0.0f)
        return 0.0f;
    return m_iSide == 2 ? 1.0f - _fPosition / m_fSplineLength : _fPosition / m_fSplineLength;
}

Scene_CPoint3 RoadBorderBuilder::GetRoadPoint(float _fPosition, float _fLateralOffset) const
{
    // Uses the same deformer set-up as m_fn_bInstantiate, so PlaceFinishArea tests the ground
    // against the place the object will really take.
    BlocDeformer oDeformer;
    oDeformer.InitObject(GetParameter(_fPosition), m_iSide == 2, *m_poHeightSpline, *m_poAxisSpline, *m_poBorderSpline, *m_poFourthSpline,
                         m_fn_fRoadWidth(), _fLateralOffset, EDeformType_OBJECT);
    Scene_CPoint3 oPoint;
    oDeformer.Deform(oPoint);
    return oPoint;
}

float RoadBorderBuilder::GetTerrainHeight(const Scene_CPoint3& _roPoint) const
{
    // FLT_MAX stands for "no height"; callers must compare with it before calculating with the
    // result.
    return m_poLandscape != nullptr ? m_poLandscape->PickHeight(_roPoint) : FLT_MAX;
}
