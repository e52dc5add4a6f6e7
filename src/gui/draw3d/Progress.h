// Draw3D_CProgress: what a caller gives an animation buffer to follow its building. The scene
// steps it while it loads (Msh_CProgress); the buffer splits its range into a loading half and a
// building half; the material kit counts one step per texture, and its lists step the observer
// as the device loads each texture (the device calls the observer like any callback) and the
// second observer as it releases them.
#pragma once

#include "gui/draw/Command.h"
#include "mesh/Progress.h"

class Draw3D_CProgress : public Msh_CProgress, public MultiAPI_CCallback
{
public:
    // Back to nothing done.
    virtual void Reset() = 0;
    // count more steps to come.
    virtual void AddToTotal(int _iCount) = 0;
    // The part of the whole this observer's steps fill.
    virtual void SetRangeEnd(float _fEnd) = 0;
    virtual void SetRangeStart(float _fStart) = 0;

    // One step as the device reaches the observer in a list.
    void m_fn_vCallback() override { Step(); }

    float m_fRangeStart = 0.0f;
    float m_fRangeEnd = 1.0f;
    // Stepped by the release lists; may be null.
    Draw3D_CProgress* m_poSecond = nullptr;
};
