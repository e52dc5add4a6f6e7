// IMovable: the base of every stage item with a place on the stage map (the stage itself, its
// waypoints, roads and their points, rivers, ridges, buildings, constraints and the containers
// of roads, rivers and ridges): a position, snapping to the 0.005 grid, and three lists of
// listeners told when the item moves, loses a child or gains one.
#pragma once

#include "scene/Point3.h"

#include <vector>

// The type record of a stage class: its name ("IMovable", "CRiver", ...).
struct CStageRTTI
{
    const char* m_szName;
    const char* GetName() const { return m_szName; }
};

class IMovable;

// Anything that wants to hear of an item: told with the item that moved, or with the child
// that was removed or added.
class IMovableListener
{
public:
    virtual ~IMovableListener() = default;
    virtual void fnNotify(IMovable* _poItem) = 0;
};

// The grid every top-view position is snapped to, in single precision.
constexpr float STAGE_GRID_STEP = 0.005f;
// v rounded to the nearest multiple of the grid step.
float Stage_fnRoundToGrid(float _fValue);

class IMovable
{
public:
    IMovable() = default;
    // A copy has the same position and the same listeners.
    IMovable(const IMovable&) = default;
    IMovable& operator=(const IMovable&) = default;
    virtual ~IMovable() = default;

    virtual const CStageRTTI* GetRTTI() const;

    virtual const Scene_CPoint3& fnGetPosition() const { return m_oPosition; }
    // Stores the position, then tells the position listeners.
    virtual void fnSetPosition(const Scene_CPoint3& _roPosition);
    // Snaps x and y to the grid, z stays; containers snap their children instead. Nobody is told.
    virtual void fnRoundPosition();

    // The listeners are neither owned nor released; a listener must not change the list that
    // is being walked.
    void fnAddListener1(IMovableListener* _poListener) { m_vecPositionListeners.push_back(_poListener); }
    const std::vector<IMovableListener*>& fnGetListeners1() const { return m_vecPositionListeners; }
    void fnNotifyListeners1();
    void fnAddListener2(IMovableListener* _poListener) { m_vecRemovalListeners.push_back(_poListener); }
    const std::vector<IMovableListener*>& fnGetListeners2() const { return m_vecRemovalListeners; }
    void fnNotifyListeners2(IMovable* _poRemovedChild);
    void fnAddListener3(IMovableListener* _poListener) { m_vecAdditionListeners.push_back(_poListener); }
    const std::vector<IMovableListener*>& fnGetListeners3() const { return m_vecAdditionListeners; }
    void fnNotifyListeners3(IMovable* _poAddedChild);

protected:
    // Sets the position without telling anyone (readers and snapping).
    void m_fn_vStorePosition(const Scene_CPoint3& _roPosition) { m_oPosition = _roPosition; }

private:
    Scene_CPoint3 m_oPosition;
    std::vector<IMovableListener*> m_vecPositionListeners;
    std::vector<IMovableListener*> m_vecRemovalListeners;
    std::vector<IMovableListener*> m_vecAdditionListeners;
};

// The type record of a class, for its GetRTTI.
#define STAGE_DECLARE_RTTI const CStageRTTI* GetRTTI() const override;
#define STAGE_IMPLEMENT_RTTI(Class)                                                                                   \
    const CStageRTTI* Class::GetRTTI() const                                                                          \
    {                                                                                                                 \
        static const CStageRTTI s_oRTTI{#Class};                                                                      \
        return &s_oRTTI;                                                                                              \
    }
