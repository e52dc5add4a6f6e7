// GFDebugCamera: the free-flying camera of debug mode. The arrow keys move it along its
// direction and right vector, Page Up and Page Down up and down, the numeric keypad along the
// world's axes (five times slower with the right Control key), and the mouse turns it. One
// instance serves the program; the debug overlay binds it while debug mode is on.
#pragma once

#include "framework/GFCamera.h"

class GFDebugCamera : public GFCamera
{
public:
    // Units a key moves the camera per step of one second, and radians per pixel of mouse.
    static constexpr float s_fMoveUnits = 5.0f;
    static constexpr float s_fFastSpeed = 5.0f;
    static constexpr float s_fSlowSpeed = 1.0f;
    static constexpr float s_fRadiansPerPixel = 0.01f;

    // The program's debug camera, made on first use and kept to the end of the run.
    static GFDebugCamera& GetInstance();
    GFDebugCamera();

    // GFCamera's connections, then the mouse.
    void ConnectSignals() override;
    // Moves by the keys held, then updates with the default step (the time given is not read).
    int Update(float _fTime) override;
    // The mouse first, then GFCamera's.
    void DisconnectSignals() override;

    // Turns by a mouse move: yaw about the world's vertical, pitch about the camera's right.
    int OnMouseDelta(float _fDx, float _fDy);
    // Takes the world placement and the viewport of another camera (a camera of its own is
    // made the first time).
    void CopyFrom(const Scene_CCamera& _roCamera);

private:
    Reg_CSlot<int(float, float)> m_oMouseDeltaSlot;
};
