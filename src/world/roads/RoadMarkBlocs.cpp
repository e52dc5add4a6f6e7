// The banners of a road section at their fractions along it.
#include "world/roads/RoadMarkBlocs.h"

#include "scene/GFScene.h"
#include "stage/StageData.h"
#include "stage/StageSprint.h"
#include "world/roads/RoadBlocLibrary.h"

#include <cmath>

namespace {

// How far a "mountain" banner reaches beyond the road, over the width it was modelled for.
constexpr float s_fMountainBannerStretch = 1.12f / 10.0f;

} // namespace

// Stops at the first match in list order, which need not be the one nearest the start. Without a
// match _rfFraction keeps the caller's value, so it may be read only after true.
bool RoadMarkBlocs::fnHasSprintBloc(const RoadBuilder& _roBuilder, RoadBlocLibrary& _roLibrary, float& _rfFraction)
{
    for (const Scene_TPointer<CStageSprint>& rspSprint : _roBuilder.m_vecSprints)
        if (_roLibrary.IsDefaultBloc(rspSprint->fnGetType()))
        {
            _rfFraction = rspSprint->fnGetProfileDistance();
            return true;
        }
    return false;
}

void RoadMarkBlocs::fnPlaceSprintBlocs(const RoadBuilder& _roBuilder, const CStageData& _roStage, RoadBlocLibrary& _roLibrary,
                                       Scene_CNode* _poSprintNode)
{
    if ((_roBuilder.m_vecSprints.empty() && _roBuilder.m_vecMarks.empty()) || _poSprintNode == nullptr)
        return;
    // A section sprint keeps its fraction where the profile distance was.
    for (const Scene_TPointer<CStageSprint>& rspSprint : _roBuilder.m_vecSprints)
        fnPlaceSprintBloc(_roBuilder, _roStage, _roLibrary, *_poSprintNode, rspSprint->fnGetProfileDistance(), rspSprint->fnGetType());
    for (const RoadBuilder::SMark& roMark : _roBuilder.m_vecMarks)
        fnPlaceSprintBloc(_roBuilder, _roStage, _roLibrary, *_poSprintNode, roMark.m_fFraction, roMark.m_strBloc);
}

// Position and direction come from two splines: the centre line gives x, y and the heading, the
// profile gives the height and the slope.
void RoadMarkBlocs::fnPlaceSprintBloc(const RoadBuilder& _roBuilder, const CStageData& _roStage, RoadBlocLibrary& _roLibrary,
                                      Scene_CNode& _roParent, float _fFraction, const std::string& _strName)
{
    // A finish monument carries the finish line itself.
    if (_roStage.fnGetFinishMonument() != 0 && StageSprint_fnBeginsWith(_strName, "finish_"))
        return;
    if (!_roBuilder.HasSplines())
        return;
    Scene_CPoint3 oCentre;
    const TQ_Spline& roCentre = _roBuilder.GetSpline(RoadBuilder::eSpline_Centre);
    // GetPointAtLength does two jobs: it fills in the point and returns the spline position that
    // GetTangent needs.
    const Scene_CPoint3 oTangent = roCentre.GetTangent(roCentre.GetPointAtLength(_fFraction, oCentre));
    Scene_CPoint3 oProfile;
    const TQ_Spline& roProfile = _roBuilder.GetSpline(RoadBuilder::eSpline_Profile);
    const Scene_CPoint3 oClimb = roProfile.GetTangent(roProfile.GetPointAtLength(_fFraction, oProfile));

    Scene_CNode* poBloc = _roLibrary.GetRoadBloc(_strName, _roBuilder.m_iRoadType);
    if (poBloc == nullptr)
        return;
    Scene_TPointer<Scene_CObject> spObject;
    // The library's bloc stays as it is; the same banner can be placed several times with
    // different headings.
    GFScene::Clone(spObject, poBloc);
    Scene_TPointer<Scene_CNode> spClone = spObject ? spObject->AsNode() : nullptr;
    if (!spClone)
        return;

    // The banner's length axis (y) along the road, its painted line along the slope.
    const Scene_CMatrix3 oHeading = Scene_CMatrix3::s_fn_oRotationZ(-std::atan2(oTangent.x, oTangent.y));
    // The profile's tangent has its run in y and its climb in z: 1 up over 10 along tilts the line
    // by about 5.7 degrees about x.
    const Scene_CMatrix3 oSlope = Scene_CMatrix3::s_fn_oRotation(std::atan2(oClimb.z, oClimb.y), {1.0f, 0.0f, 0.0f});
    Scene_CMatrix3 oStretch;
    if (StageSprint_fnBeginsWith(_strName, "mountain"))
    {
        // The banner is modelled for a road 10 wide and reaches 12 percent beyond it: a road of 10
        // gives a factor of 1.12, one of 8 gives 0.896. Only x, across the road, is stretched.
        const float fStretch = _roBuilder.GetRoadWidth() * s_fMountainBannerStretch;
        oStretch = Scene_CMatrix3({fStretch, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    }
    // Only the painted line takes the slope, and the banner itself stays upright. As a child, the
    // line also gets the banner's heading from its parent. A banner without this child is placed
    // all the same.
    if (Scene_CObject* poLine = spClone->GetChildByName("ligne"))
        poLine->SetRotate(oSlope);
    // The stretch stands on the right so that it acts on the banner's own x axis before the
    // heading turns it; the other way round it would distort a banner on a diagonal road.
    spClone->SetRotate(oHeading * oStretch);
    spClone->SetTranslate({oCentre.x, oCentre.y, oProfile.z});
    _roParent.AttachChild(spClone.get());
    spClone->UpdateProperties();
}
