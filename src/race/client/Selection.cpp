// The drag rectangle's riders and the depth in view.
#include "race/client/Selection.h"

#include "race/client/Cyclist.h"
#include "scene/Camera.h"
#include "stage/RaceSpline.h"

#include <algorithm>

// Each rider is tested by a single road point, built from its displayed position and line, so a
// rectangle that misses that point misses the rider.
void IRC2_fn_vSelectCyclistsInWindow(const Scene_CCamera& _roCamera, const CRaceSpline& _roSpline,
                                     const std::vector<IRC2_CCyclist*>& _roCyclists, int _iLeft, int _iTop, int _iRight,
                                     int _iBottom, int _iWidth, int _iHeight, std::set<IRC2_CCyclist*>& _rsetSelection)
{
    _rsetSelection.clear();
    if (_iWidth <= 0 || _iHeight <= 0)
        return;
    const float fWidth = static_cast<float>(_iWidth);
    const float fHeight = static_cast<float>(_iHeight);
    for (IRC2_CCyclist* poCyclist : _roCyclists)
    {
        if (!poCyclist)
            continue;
        Scene_CPoint3 oRight;
        Scene_CPoint3 oLeft;
        _roSpline.fnGetBorders(poCyclist->m_fn_fGetDisplayedPosition(), &oRight, &oLeft, true);
        const Scene_CPoint3 oPosition = oLeft + (oRight - oLeft) * poCyclist->m_fn_fGetDisplayedLine();
        float x = 0.0f;
        float y = 0.0f;
        if (!_roCamera.WorldPtToScreenPt(oPosition, x, y))
            continue;
        // The projected y is compared as a fraction growing upwards, so pixel rows are flipped:
        // with height 600, top 150 and bottom 300 accept y from 0.5 to 0.75. Edges count as
        // inside, but swapped corners match nobody.
        if (static_cast<float>(_iLeft) / fWidth <= x && x <= static_cast<float>(_iRight) / fWidth &&
            1.0f - static_cast<float>(_iBottom) / fHeight <= y && y <= 1.0f - static_cast<float>(_iTop) / fHeight)
            _rsetSelection.insert(poCyclist);
    }
}

float IRC2_fn_fGetDepthInView(const Scene_CPoint3& _roPoint, const Scene_CCamera& _roCamera)
{
    float afMatrix[4][4];
    _roCamera.GetWorldToCameraMatrix(afMatrix);
    // The translation sits in column 3, with the point's w taken as 1.
    auto fnRow = [&](int _iRow) {
        return afMatrix[_iRow][0] * _roPoint.x + afMatrix[_iRow][1] * _roPoint.y + afMatrix[_iRow][2] * _roPoint.z + afMatrix[_iRow][3];
    };
    const float fW = fnRow(3);
    // A zero w skips the perspective divide and keeps the undivided depth.
    const float fDepth = fW != 0.0f ? fnRow(2) / fW : fnRow(2);
    return std::clamp(fDepth, 0.0f, 1.0f);
}
