// The outlines a deformer set up for one bloc gives the road builders: the border pairs of a
// road module and the ground footprint of a building.
#include "world/scenery/BlocDeformer.h"

#include "core/basic/Assert.h"
#include "stage/StageBuilder.h"

#include <array>

namespace {

// The widening of a town side's border pairs by town kind 0 to 5.
constexpr std::array<float, 6> s_afSidewalkWidening = {0.0f, 3.0f, 3.0f, 10.0f, 10.0f, 10.0f};

float fnSidewalkWidening(int _iTownKind)
{
    if (StageBuilder_GetGenerateOption(StageBuilder_eGenerate_City) == 0)
        return 0.0f;
    if (!VZ_CHECK(_iTownKind >= 0 && _iTownKind < static_cast<int>(s_afSidewalkWidening.size()), "bad town kind"))
        return 0.0f;
    return s_afSidewalkWidening[static_cast<std::size_t>(_iTownKind)];
}

} // namespace

void BlocDeformer::fnMakeBorderPairs(std::vector<std::pair<Scene_CPoint3, Scene_CPoint3>>& _rvecPairs, int _iCount,
                                     bool _bFirst, bool _bLast, bool _bLeftTown, bool _bRightTown, int _iTownKind) const
{
    if (!VZ_CHECK(_iCount > 0, "no border pair"))
        return;
    const int k = _bLast ? _iCount + 1 : _iCount;
    const float fWidening = fnSidewalkWidening(_iTownKind);
    const float W = m_fWidth;
    const float L = m_fLength;
    for (int i = 0; i < k; ++i)
    {
        // The chain's two ends meet intersections and transitions at the road's own width.
        const float e = (i == 0 && _bFirst) || (i == k - 1 && _bLast) ? 0.0f : fWidening;
        const float y = L * static_cast<float>(i) / static_cast<float>(_iCount) - L * 0.5f;
        Scene_CPoint3 oLeft(-(W + (_bLeftTown ? e : 0.0f)) * 0.5f, y, 0.0f);
        Scene_CPoint3 oRight((W + (_bRightTown ? e : 0.0f)) * 0.5f, y, 0.0f);
        Deform(oLeft);
        Deform(oRight);
        _rvecPairs.emplace_back(oLeft, oRight);
    }
}

void BlocDeformer::fnMakeFootprintQuads(std::vector<Scene_CPoint3>& _rvecList, float _fFrontage, float _fDepth,
                                        std::vector<Scene_CPoint3>& _rvecQuads) const
{
    const float a = _fFrontage;
    const float b = _fDepth;
    for (int j = 0; static_cast<float>(j) < a / 4.0f; ++j)
    {
        const float y0 = 4.0f * static_cast<float>(j) - a / 2.0f;
        const float y1 = 4.0f * static_cast<float>(j + 1) - a / 2.0f;
        for (Scene_CPoint3 oCorner : {Scene_CPoint3(-b, y0, 0.0f), Scene_CPoint3(0.0f, y0, 0.0f), Scene_CPoint3(0.0f, y1, 0.0f),
                                      Scene_CPoint3(-b, y1, 0.0f)})
        {
            Deform(oCorner);
            _rvecList.push_back(oCorner);
            _rvecQuads.push_back(oCorner);
        }
    }
}
