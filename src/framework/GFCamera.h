// GFCamera: the framework's camera object. It holds a scene camera, answers the camera query
// (GFGetCamera) and, once per update, brings the camera's placement up to date and tells the
// camera-updated signal. Its owner binds the update slot to the frame signal it moves with
// (the game world to GFOnFrame2, the debug overlay to GFOnDebugFrame2).
#pragma once

#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "scene/Camera.h"

class GFCamera
{
public:
    // The camera-updated signal: (camera), answers 0, the last handler's answer kept.
    using tdOnUpdated = Reg_CEvent<int(Scene_CCamera*)>;

    GFCamera();
    virtual ~GFCamera();
    GFCamera(const GFCamera&) = delete;
    GFCamera& operator=(const GFCamera&) = delete;

    // The object the camera serves (not held).
    virtual void SetParent(void* _poParent) { m_poParent = _poParent; }
    void* GetParent() const { return m_poParent; }
    // Connects the end of frame and the camera query, each under its signal's lock.
    virtual void ConnectSignals();
    // Updates the camera's placement and controllers to the time and fires the camera-updated
    // signal; without a camera, reports "pas de camera". 0.
    virtual int Update(float _fTime);
    // Disconnects the two, each under its signal's lock.
    virtual void DisconnectSignals();

    Scene_CCamera* GetCamera() const { return m_spCamera.get(); }
    void SetCamera(Scene_CCamera* _poCamera) { m_spCamera = _poCamera; }
    tdOnUpdated& GetOnUpdated() { return m_oOnUpdated; }
    // The slot that runs Update: the owner binds it to its frame signal.
    Reg_CSlot<int(float)>& GetUpdateSlot() { return m_oUpdateSlot; }
    const Reg_CSlot<int(float)>& GetUpdateSlot() const { return m_oUpdateSlot; }

private:
    // Our cameras keep no frame state to swap at the end of a frame: the handler only marks the
    // connection the framework expects.
    int OnFrameEnd() { return 0; }
    Scene_CCamera* OnGetCamera() { return m_spCamera.get(); }

    void* m_poParent = nullptr;
    tdOnUpdated m_oOnUpdated;
    Reg_CSlot<int()> m_oFrameEndSlot;
    Reg_CSlot<Scene_CCamera*()> m_oGetCameraSlot;
    Reg_CSlot<int(float)> m_oUpdateSlot;
    Scene_TPointer<Scene_CCamera> m_spCamera;
};
