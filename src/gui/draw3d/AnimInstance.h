// Draw3D_CAnimInstance: one placed, animated copy of an animation of an animation buffer: a
// world matrix, a time and a level of detail, and a three-node list that draws the animation
// so through the draw device: {35, world matrix} → {103, frame selection} → {106, the level's
// module list}.
#pragma once

#include "gui/draw/Command.h"
#include "gui/draw3d/Camera.h"

#include "core/tools/Basic3D.h"

#include <cstdint>

class Draw3D_CAnim;
class Draw3D_CAnimBuffer;
class Draw3D_CLod;
class MultiAPI_CDevice;

class Draw3D_CAnimInstance
{
public:
    // A null buffer is reported ("Bad parameter."); such an instance draws nothing.
    explicit Draw3D_CAnimInstance(Draw3D_CAnimBuffer* _poAnimBuffer);
    Draw3D_CAnimInstance(const Draw3D_CAnimInstance&) = delete;
    Draw3D_CAnimInstance& operator=(const Draw3D_CAnimInstance&) = delete;

    // The time, brought into one period of the animation (a negative time is kept).
    void m_fn_vSetTime(float _fTime);
    // Shows an animation of the buffer from a time; an index outside them is reported and
    // changes nothing.
    void m_fn_vSetAnim(std::int32_t _iAnim, float _fTime);
    // Draws a level of the animation; one outside its levels is reported and changes nothing.
    void m_fn_vSetLod(std::int32_t _iLod);

    float m_fn_fGetTime() const { return m_oFrameSelection.m_fTime; }
    std::int32_t m_fn_iGetAnimIndex() const { return m_iAnim; }
    std::int32_t m_fn_iGetLod() const { return m_iLod; }
    Draw3D_CAnimBuffer* m_fn_poGetAnimBuffer() const { return m_poAnimBuffer; }
    // The animation shown, null before one is set.
    Draw3D_CAnim* m_fn_poGetAnim() const;
    Draw3D_CLod* m_fn_poGetCurrentLod() const { return m_oFrameSelection.m_poLod; }
    Basic_CMatrix* m_fn_poGetWorldMatrix() { return &m_oWorldMatrix; }
    const Basic_CMatrix& m_fn_roGetWorldMatrix() const { return m_oWorldMatrix; }
    MultiAPI_CCommand* m_fn_poGetDrawList() { return m_aoDrawList; }

    // ---- Operations for the owners that cull and pick levels themselves ----
    // Added to the level picked by projected size: 0 to 31 ("Bad parameter" otherwise).
    void m_fn_vSetLodOffset(std::int32_t _iLodOffset);
    std::int32_t m_fn_iGetLodOffset() const { return m_iLodOffset; }
    // The sphere: the world matrix's translation, the first level's radius.
    void m_fn_vUpdateSphere();
    const Draw3D_CSphere& m_fn_roGetSphere() const { return m_oSphere; }
    // Picks the level for a projected size: the last one for 0.05 or less, else
    // min(last, trunc((n - 1) / (size × n)) + offset).
    void m_fn_vSelectLodBySize(float _fProjectedSize);
    // 1, with the level picked by projected size, when the sphere may be seen; else 0.
    std::int32_t m_fn_iIsVisible(const Draw3D_CProjection& _roProjection);
    // The sphere updated and tested; when it may be seen, the level picked and the list drawn
    // (1); else nothing drawn (0).
    std::int32_t m_fn_iDraw(MultiAPI_CDevice* _poDevice, const Draw3D_CProjection& _roProjection);
    // Moves the time on by _fDt; past the end of the animation it goes on into _iNextAnim.
    void m_fn_vAdvance(std::int32_t _iNextAnim, float _fDt);

    // Elements per frame, faces and wedges of the first level of the animation.
    std::int32_t m_fn_iGetNumElements() const;
    std::int32_t m_fn_iGetNumFaces() const;
    std::int32_t m_fn_iGetNumWedges() const;

private:
    // The frame selection the device calls: every module of the level takes the frame of the time.
    class CFrameSelection : public MultiAPI_CCallback
    {
    public:
        void m_fn_vCallback() override;
        float m_fTime = -1.0f;
        Draw3D_CLod* m_poLod = nullptr;
    };

    // The first level of the animation shown, null without one.
    Draw3D_CLod* m_fn_poGetFirstLod() const;
    // Makes a level of the animation current, without checks.
    void m_fn_vMakeLodCurrent(std::int32_t _iLod);

    MultiAPI_CCommand m_aoDrawList[3];
    Basic_CMatrix m_oWorldMatrix;
    std::int32_t m_iAnim = -1;
    std::int32_t m_iLod = 0;
    std::int32_t m_iLodOffset = 0;
    Draw3D_CAnimBuffer* m_poAnimBuffer;
    CFrameSelection m_oFrameSelection;
    Draw3D_CSphere m_oSphere;
};
