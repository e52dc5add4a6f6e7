// What the section's blocs share: the sides, the clones, the slopes and the hanging of a bent
// clone's parts.
#include "world/roads/RoadBuilderScene.h"

#include "core/basic/Assert.h"
#include "scene/GFScene.h"
#include "stage/route/BuildTimers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The right side is walked from the section's end, so edges and free lengths change places. With a
// centre length of 100 and offsets 10 and 20, both sides have 70 to fill; the left starts at
// fraction 0.1, the right at 0.8. The spline pointers refer to the builder's own splines.
RoadBuilderScene::SSide RoadBuilderScene::m_fn_oSide(const RoadBuilder& _roBuilder, float _fStartOffset, float _fEndOffset,
                                                     int _iSide)
{
    SSide oSide{};
    const bool bLeft = _iSide == 0;
    oSide.m_poNear = &_roBuilder.GetSpline(bLeft ? RoadBuilder::eSpline_Left : RoadBuilder::eSpline_Right);
    oSide.m_poFar = &_roBuilder.GetSpline(bLeft ? RoadBuilder::eSpline_Right : RoadBuilder::eSpline_Left);
    oSide.m_fStartOffset = bLeft ? _fStartOffset : _fEndOffset;
    oSide.m_fEndOffset = bLeft ? _fEndOffset : _fStartOffset;
    oSide.m_fLength = _roBuilder.m_fCentreLength - _fStartOffset - _fEndOffset;
    oSide.m_fCentreLength = _roBuilder.m_fCentreLength;
    oSide.m_bRight = !bLeft;
    return oSide;
}

Scene_TPointer<Scene_CNode> RoadBuilderScene::m_fn_spClone(const Scene_CNode& _roBloc)
{
    StageBuilder_ScopedTimer oTimer(1);
    Scene_TPointer<Scene_CObject> spClone;
    GFScene::Clone(spClone, &_roBloc);
    // A clone that is not a node also gives null.
    return spClone ? spClone->AsNode() : nullptr;
}

float RoadBuilderScene::fnGetSlope(const RoadBuilder& _roBuilder, float _u)
{
    const TQ_Spline& roProfile = _roBuilder.GetSpline(RoadBuilder::eSpline_Profile);
    const float fProfileLength = roProfile.GetLength(0.0f, 1.0f);
    if (fProfileLength <= 0.0f)
        return 0.0f;
    const Scene_CPoint3 oDerivative = roProfile.GetDerivative(_u);
    // The profile runs along its own distance; the centre's run may differ from it a little.
    const float fRun = oDerivative.y * (_roBuilder.m_fCentreLength / fProfileLength);
    // The sign is kept, so a descent is negative. With a climb of 5, a y of 100 and a centre half
    // as long as the profile, the run is 50 and the slope 0.1.
    return fRun != 0.0f ? oDerivative.z / fRun : 0.0f;
}

void RoadBuilderScene::m_fn_vSlopes(const RoadBuilder& _roBuilder, int _iPieces, float& _rfLargest, float& _rfSmallest)
{
    _rfLargest = 0.0f;
    _rfSmallest = FLT_MAX;
    for (int i = 0; i < _iPieces; ++i)
    {
        // Four pieces are sampled at 0.125, 0.375, 0.625 and 0.875. Without pieces the results
        // stay at 0 and FLT_MAX.
        const float fSlope = std::fabs(fnGetSlope(_roBuilder, (static_cast<float>(i) + 0.5f) / static_cast<float>(_iPieces)));
        _rfLargest = std::max(_rfLargest, fSlope);
        _rfSmallest = std::min(_rfSmallest, fSlope);
    }
}

void RoadBuilderScene::fnAttachParts(Scene_CNode& _roParent, Scene_CNode& _roClone)
{
    // The children are gathered first because detaching changes the list being walked, and these
    // pointers hold each part while it has no parent.
    std::vector<Scene_TPointer<Scene_CObject>> vecParts;
    for (int i = 0; i < _roClone.GetChildCount(); ++i)
        if (Scene_CObject* poChild = _roClone.GetAt(i))
            vecParts.emplace_back(poChild);
    const Scene_CPoint3 oTranslate = _roClone.GetTranslate();
    const Scene_CMatrix3 oRotate = _roClone.GetRotate();
    const float fScale = _roClone.GetScale();
    for (const Scene_TPointer<Scene_CObject>& rspPart : vecParts)
    {
        _roClone.DetachChild(rspPart.get());
        // With the clone at (10, 0, 0), unrotated and at scale 2, a part at (1, 0, 0) moves to
        // (12, 0, 0) and so stays where it was seen.
        rspPart->SetTranslate(oTranslate + (oRotate * rspPart->GetTranslate()) * fScale);
        rspPart->SetRotate(oRotate * rspPart->GetRotate());
        rspPart->SetScale(fScale * rspPart->GetScale());
        _roParent.AttachChild(rspPart.get());
    }
}
