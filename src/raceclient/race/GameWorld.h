// What the race client needs of the program's 3D world host, which the game implements: the
// root its race world hangs under, the spectators of the stage built there, the podium's flag,
// and the followed rider's place and the camera manager that the host's views and journal
// pictures read.
#pragma once

class IRC2_CCameraManager;
class RoadBorderAudienceControler;
class Scene_CNode;
class Scene_CPoint3;

class IRC2_CGameWorld
{
public:
    virtual ~IRC2_CGameWorld() = default;
    // Whether the program's root scene node exists.
    virtual bool m_fn_bHasRoot() const = 0;
    // The program's root scene node (the built stage and the sun hang under it), null when none.
    virtual Scene_CNode* m_fn_poGetRoot() const { return nullptr; }
    // The followed rider's place in the world (zero when the race goes away).
    virtual void m_fn_vSetRiderPosition(const Scene_CPoint3& _roPosition) = 0;
    // The race's camera manager; null when the race goes away.
    virtual void m_fn_vSetCameraManager(IRC2_CCameraManager* _poManager) = 0;
    // 1 while the race shows its podium, 0 otherwise.
    virtual void m_fn_vSetPodiumFlag(int /*_bShown*/) {}
    // The spectators of the stage built under the root (their controller), null when none;
    // the host keeps them while the stage is shown.
    virtual RoadBorderAudienceControler* m_fn_poGetAudience() const { return nullptr; }
};
