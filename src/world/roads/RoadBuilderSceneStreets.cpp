// The street pieces along one side of a town section: a first piece, repeated middle pieces and
// a last piece, cut into equal modules and bent along the road.
#include "world/roads/RoadBuilderScene.h"

#include "core/basic/Assert.h"
#include "stage/StageBuilder.h"
#include "stage/route/BuildTimers.h"
#include "stage/route/RoadTables.h"
#include "world/roads/RoadBlocLibrary.h"
#include "world/scenery/BlocDeformer.h"

#include <array>

// Divides the side into n equal modules and bends one street piece over each, in the same way as
// the town buildings but without gaps or draws.
void RoadBuilderScene::fnBuildStreetBlocs(RoadBuilder& _roBuilder, Scene_CNode* _poParent, int _iTownKind,
                                          RoadBlocLibrary& _roLibrary, int _iModuleIndex, float _fLateralOffset,
                                          float _fStartOffset, float _fEndOffset, int _iSide, bool _bSidewalk)
{
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City) == 0)
        return;
    if (!VZ_CHECK(_roBuilder.HasSplines() && _poParent != nullptr, "section without splines"))
        return;
    const SSide oSide = m_fn_oSide(_roBuilder, _fStartOffset, _fEndOffset, _iSide);
    const float M = RoadTables_fnGetModuleWidth(_iModuleIndex);
    // The half makes the cut below round to nearest: 100 / 6 + 0.5 is 17.17, so 17 modules. A
    // negative length gives 0 and nothing is built.
    const float fModules = oSide.m_fLength / M + 0.5f;
    const int n = fModules > 0.0f ? static_cast<int>(fModules) : 0;
    if (n <= 0)
        return;
    const float w = oSide.m_fLength / static_cast<float>(n);

    // First, middle and last pieces.
    std::array<Scene_CNode*, 3> apPieces{};
    for (int i = 0; i < 3; ++i)
        apPieces[static_cast<std::size_t>(i)] = _roLibrary.GetStreetBloc(_iTownKind, i);
    VZ_ASSERT(apPieces[1] != nullptr, "street bloc not found");

    // Scales the road width and the lateral offset alike, so a sidewalk keeps its place in
    // proportion to the road it is fitted to.
    const float f = _bSidewalk ? RoadTables_fnGetSidewalkFactor(_iTownKind) : 1.0f;
    const float fWidth = _roBuilder.GetRoadWidth();
    for (int i = 0; i < n; ++i)
    {
        // The first piece wins over the last: a single module gets only the first piece, two get
        // first and last, and the middle piece appears from three on.
        const std::size_t uiPiece = i == 0 ? 0 : (i == n - 1 ? 2 : 1);
        Scene_CNode* poPiece = apPieces[uiPiece];
        // A missing piece leaves its own modules empty; the others keep their places because the
        // position comes from i.
        if (!VZ_CHECK(poPiece != nullptr, "street piece not found"))
            continue;
        Scene_TPointer<Scene_CNode> spClone = m_fn_spClone(*poPiece);
        if (!spClone)
            continue;
        StageBuilder_ScopedTimer oTimer(2);
        const float t0 = oSide.fnFraction(static_cast<float>(i) * w);
        const float t1 = oSide.fnFraction(static_cast<float>(i + 1) * w);
        BlocDeformer oDeformer;
        // M is the width the piece is modelled for, t0 to t1 the real span of w, so the piece is
        // stretched to close the rounding difference.
        oDeformer.InitAlongRoad(t0, t1, M, _roBuilder.GetSpline(RoadBuilder::eSpline_Profile),
                                _roBuilder.GetSpline(RoadBuilder::eSpline_Centre), *oSide.m_poNear, *oSide.m_poFar, fWidth * f,
                                _fLateralOffset * f, EDeformType_ROAD);
        oDeformer.ProcessInstances(*spClone);
        _poParent->AttachChild(spClone.get());
    }
    _poParent->Update(0.0f);
    _poParent->UpdateProperties();
    StageBuilder_ResetTimer(StageBuilder_iAllTimers);
}
