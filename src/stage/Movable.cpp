// Positions, grid snapping and listeners of the stage items.
#include "stage/Movable.h"

#include <cmath>

// Snaps coordinates to the grid, stores positions and passes changes on to the listeners. Setting
// a position stores it before the position list is walked, so listeners read the new place. The
// removal and addition lists are walked on request, by containers that lose or gain a child.
float Stage_fnRoundToGrid(float _fValue)
{
    // Adding a half and taking the floor rounds to the nearest step: 0.013 is 2.6 steps, 3.1 after
    // the half, so 3 steps or 0.015.
    const float fRounded = std::floor(_fValue / STAGE_GRID_STEP + 0.5f) * STAGE_GRID_STEP;
    // Values so large that the division overflows are on the grid already.
    return std::isfinite(fRounded) ? fRounded : _fValue;
}

const CStageRTTI* IMovable::GetRTTI() const
{
    static const CStageRTTI s_oRTTI{"IMovable"};
    return &s_oRTTI;
}

void IMovable::fnSetPosition(const Scene_CPoint3& _roPosition)
{
    m_oPosition = _roPosition;
    fnNotifyListeners1();
}

void IMovable::fnRoundPosition()
{
    m_oPosition.x = Stage_fnRoundToGrid(m_oPosition.x);
    m_oPosition.y = Stage_fnRoundToGrid(m_oPosition.y);
}

void IMovable::fnNotifyListeners1()
{
    for (IMovableListener* poListener : m_vecPositionListeners)
        poListener->fnNotify(this);
}

void IMovable::fnNotifyListeners2(IMovable* _poRemovedChild)
{
    for (IMovableListener* poListener : m_vecRemovalListeners)
        poListener->fnNotify(_poRemovedChild);
}

void IMovable::fnNotifyListeners3(IMovable* _poAddedChild)
{
    for (IMovableListener* poListener : m_vecAdditionListeners)
        poListener->fnNotify(_poAddedChild);
}
