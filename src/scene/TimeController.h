// Something that animates an object over time (a key-frame track, a flickering light, the
// audience of a road border): run by its target's update when controllers are updated.
#pragma once

#include "scene/RefObject.h"

class Scene_CObject;

class Scene_CTimeController : public Scene_CRefObject
{
public:
    // Brings the target to _fTime.
    virtual void Update(float _fTime, Scene_CObject* _poTarget);
    // Called for each visible target before it is drawn; nothing by default.
    virtual void OnPreDisplay() {}
    // A copy of the controller for a cloned target (the target is set by the clone).
    virtual Scene_CTimeController* CreateClone() const { return new Scene_CTimeController(*this); }
    // Whether the controller changes its geometry's vertices (a morpher): such geometry stays
    // mutable for the renderer.
    virtual bool MorphsGeometry() const { return false; }
    // Whether the controller can drive that object; every object by default.
    virtual bool TargetIsRequiredType(const Scene_CObject* _poTarget) const { return _poTarget != nullptr; }

    // The object the controller drives (not held: the target holds its controllers). A
    // controller that hangs data on its target finds or makes it here.
    Scene_CObject* GetTarget() const { return m_poTarget; }
    virtual void SetTarget(Scene_CObject* _poTarget) { m_poTarget = _poTarget; }

    int GetNumUpdates() const { return m_iNumUpdates; }
    float GetLastTime() const { return m_fLastTime; }

private:
    Scene_CObject* m_poTarget = nullptr;
    int m_iNumUpdates = 0;
    float m_fLastTime = 0.0f;
};
