// Animation instances: an animation of a buffer drawn at a place, a time and a level of detail.
#include "gui/draw3d/AnimInstance.h"

#include "gui/draw/Device.h"
#include "gui/draw3d/Anim.h"
#include "gui/draw3d/AnimBuffer.h"
#include "gui/draw3d/Report.h"

#include <cmath>

namespace
{
constexpr std::int32_t MAX_LOD_OFFSET = 32;
// At or below this size m_fn_vSelectLodBySize takes the last level directly, which also keeps its
// division away from zero.
constexpr float SMALLEST_PROJECTED_SIZE = 0.05f;
} // namespace

// Runs when the device reaches the second node of the draw list. Levels belong to the buffer, so
// instances that share one must each set its frame just before their own module list is executed.
void Draw3D_CAnimInstance::CFrameSelection::m_fn_vCallback()
{
    if (m_poLod != nullptr)
        m_poLod->m_fn_vSelectFrame(m_fTime);
}

Draw3D_CAnimInstance::Draw3D_CAnimInstance(Draw3D_CAnimBuffer* _poAnimBuffer) : m_poAnimBuffer(_poAnimBuffer)
{
    Draw3D_fnHolds(_poAnimBuffer != nullptr, "_poAnimBuffer", "Bad parameter.");
    m_oWorldMatrix.m_fn_vSetIdentity();
    // The nodes hold the addresses of this object's own members, so the instance must stay where
    // it is while the list is in use.
    m_aoDrawList[0].m_fn_vSet(MultiAPI_ECommand_SetWorldMatrix, &m_oWorldMatrix, &m_aoDrawList[1]);
    m_aoDrawList[1].m_fn_vSet(MultiAPI_ECommand_Callback, static_cast<MultiAPI_CCallback*>(&m_oFrameSelection), &m_aoDrawList[2]);
    // Executes nothing until m_fn_vMakeLodCurrent puts a level's list here.
    m_aoDrawList[2].m_fn_vSet(MultiAPI_ECommand_Execute, nullptr, nullptr);
}

Draw3D_CAnim* Draw3D_CAnimInstance::m_fn_poGetAnim() const
{
    if (m_poAnimBuffer == nullptr || m_iAnim < 0 || m_iAnim >= m_poAnimBuffer->m_fn_iGetNumAnims())
        return nullptr;
    return m_poAnimBuffer->m_fn_poGetAnim(m_iAnim);
}

Draw3D_CLod* Draw3D_CAnimInstance::m_fn_poGetFirstLod() const
{
    Draw3D_CAnim* poAnim = m_fn_poGetAnim();
    return poAnim != nullptr && poAnim->m_fn_iGetNumLOD() > 0 ? poAnim->m_fn_poGetLOD(0) : nullptr;
}

void Draw3D_CAnimInstance::m_fn_vSetTime(float _fTime)
{
    const Draw3D_CAnim* poAnim = m_fn_poGetAnim();
    const float fDuration = poAnim != nullptr ? poAnim->m_fn_fGetDuration() : 0.0f;
    // With a duration of 2, a time of 5 becomes 1 and a time of exactly 2 becomes 0. An infinite
    // time is kept as it is, since fmod would turn it into NaN.
    if (fDuration > 0.0f && std::isfinite(_fTime) && _fTime >= fDuration)
        _fTime = std::fmod(_fTime, fDuration);
    m_oFrameSelection.m_fTime = _fTime;
}

void Draw3D_CAnimInstance::m_fn_vSetAnim(std::int32_t _iAnim, float _fTime)
{
    const std::int32_t iNumAnims = m_poAnimBuffer != nullptr ? m_poAnimBuffer->m_fn_iGetNumAnims() : 0;
    if (!Draw3D_fnHolds(_iAnim >= 0 && _iAnim < iNumAnims, "_iAnim>=0&&_iAnim<m_poAnimBuffer->m_fn_iGetNumAnim()", "Bad parameter"))
        return;
    // The index goes first because m_fn_vSetTime wraps by the duration of the current animation.
    // The draw list keeps its former level until one of the new animation is picked.
    m_iAnim = _iAnim;
    m_fn_vSetTime(_fTime);
}

// The index, the callback's level and the list node change together, so that the frame is selected
// on the same level that is drawn.
void Draw3D_CAnimInstance::m_fn_vMakeLodCurrent(std::int32_t _iLod)
{
    Draw3D_CAnim* poAnim = m_fn_poGetAnim();
    Draw3D_CLod* poLod = poAnim != nullptr ? poAnim->m_fn_poGetLOD(_iLod) : nullptr;
    if (poLod == nullptr)
        return;
    m_iLod = _iLod;
    m_oFrameSelection.m_poLod = poLod;
    // The level's list from its second node: the instance's world matrix stays in force.
    m_aoDrawList[2].m_fn_vSet(MultiAPI_ECommand_Execute, &poLod->m_fn_poGetDrawList()[1], nullptr);
}

void Draw3D_CAnimInstance::m_fn_vSetLod(std::int32_t _iLod)
{
    const Draw3D_CAnim* poAnim = m_fn_poGetAnim();
    const std::int32_t iNumLods = poAnim != nullptr ? poAnim->m_fn_iGetNumLOD() : 0;
    if (!Draw3D_fnHolds(_iLod >= 0 && _iLod < iNumLods, "_iLOD>=0&&_iLOD<m_poAnimBuffer->m_fn_poGetAnim(m_iAnim)->m_fn_iGetNumLOD()",
                        "Bad parameter."))
        return;
    m_fn_vMakeLodCurrent(_iLod);
}

void Draw3D_CAnimInstance::m_fn_vSetLodOffset(std::int32_t _iLodOffset)
{
    if (!Draw3D_fnHolds(_iLodOffset >= 0 && _iLodOffset < MAX_LOD_OFFSET, "_iLODOffset>=0&&_iLODOffset<32", "Bad parameter"))
        return;
    m_iLodOffset = _iLodOffset;
}

// Call it after moving the world matrix and before m_fn_iIsVisible, which tests the stored sphere
// as it is. A scale in the matrix does not change the radius.
void Draw3D_CAnimInstance::m_fn_vUpdateSphere()
{
    m_oSphere.m_oCenter = m_oWorldMatrix.m_fn_oGetRow(3);
    const Draw3D_CLod* poLod = m_fn_poGetFirstLod();
    Draw3D_fnHolds(poLod != nullptr, "_iMin<=_iMax", "Bad parameter.");
    m_oSphere.m_fRadius = poLod != nullptr ? poLod->m_fn_fGetRadius() : 0.0f;
}

// The size test is written as a negation so that a NaN size also falls to the last level. With a
// single level the offset plays no part.
void Draw3D_CAnimInstance::m_fn_vSelectLodBySize(float _fProjectedSize)
{
    const Draw3D_CAnim* poAnim = m_fn_poGetAnim();
    const std::int32_t n = poAnim != nullptr ? poAnim->m_fn_iGetNumLOD() : 0;
    if (n <= 0)
        return;
    std::int32_t iLod = 0;
    if (n == 1)
        iLod = 0;
    else if (!(_fProjectedSize > SMALLEST_PROJECTED_SIZE))
        iLod = n - 1;
    else
    {
        // With 4 levels, a size of 0.5 gives trunc(3 / 2) = 1, and an offset of 1 makes it 2. A
        // size of 1 gives trunc(0.75) = 0, the first level.
        const double dLevel = std::trunc(static_cast<double>(n - 1) / (static_cast<double>(_fProjectedSize) * n)) + m_iLodOffset;
        iLod = dLevel < static_cast<double>(n - 1) ? static_cast<std::int32_t>(dLevel) : n - 1;
    }
    m_fn_vMakeLodCurrent(iLod);
}

// A culled instance returns before the selection and so keeps its former level.
std::int32_t Draw3D_CAnimInstance::m_fn_iIsVisible(const Draw3D_CProjection& _roProjection)
{
    float fProjectedSize = 0.0f;
    if (_roProjection.m_fn_iIsSphereVisible(&m_oSphere, &fProjectedSize) == 0)
        return 0;
    m_fn_vSelectLodBySize(fProjectedSize);
    return 1;
}

// The sphere is refreshed before the test that reads it, and the test picks the level before the
// list is executed. With a null device the level is still picked and the result is still 1.
std::int32_t Draw3D_CAnimInstance::m_fn_iDraw(MultiAPI_CDevice* _poDevice, const Draw3D_CProjection& _roProjection)
{
    if (!Draw3D_fnHolds(m_fn_poGetAnim() != nullptr, "m_iAnim<m_poAnimBuffer->m_fn_iGetNumAnim()", "3DEngine: Error on animation index."))
        return 0;
    m_fn_vUpdateSphere();
    if (m_fn_iIsVisible(_roProjection) == 0)
        return 0;
    if (_poDevice != nullptr)
        _poDevice->m_fn_vExecute(m_aoDrawList);
    return 1;
}

// Time left over at the end carries into the next animation: at 1.5 of 2, a step of 1 gives 2.5,
// so the next one starts at 0.5, or at 0.1 if it lasts 0.4. An animation without a length does not
// end, and its time simply grows.
void Draw3D_CAnimInstance::m_fn_vAdvance(std::int32_t _iNextAnim, float _fDt)
{
    const std::int32_t iNumAnims = m_poAnimBuffer != nullptr ? m_poAnimBuffer->m_fn_iGetNumAnims() : 0;
    if (!Draw3D_fnHolds(_iNextAnim >= 0 && _iNextAnim < iNumAnims, "_iAnim>=0&&_iAnim<m_poAnimBuffer->m_fn_iGetNumAnim()", "Bad parameter") ||
        !Draw3D_fnHolds(m_iAnim >= 0 && m_iAnim < iNumAnims, "m_iAnim>=0&&m_iAnim<m_poAnimBuffer->m_fn_iGetNumAnim()",
                        "Animation not initialized: you should call SetAnim."))
        return;
    float fTime = m_oFrameSelection.m_fTime + _fDt;
    const float fDuration = m_poAnimBuffer->m_fn_poGetAnim(m_iAnim)->m_fn_fGetDuration();
    if (fDuration > 0.0f && std::isfinite(fTime) && fTime >= fDuration)
    {
        fTime = std::fmod(fTime, fDuration);
        // The current animation's duration has been used by now; the wrap below needs that of the
        // follow-up.
        m_iAnim = _iNextAnim;
        const float fNextDuration = m_poAnimBuffer->m_fn_poGetAnim(m_iAnim)->m_fn_fGetDuration();
        // A follow-up without a length holds its first frame.
        if (fNextDuration > 0.0f)
            fTime = std::fmod(fTime, fNextDuration);
        else
            fTime = 0.0f;
    }
    m_oFrameSelection.m_fTime = fTime;
}

// This and the two counts below describe the first level, whichever level is being drawn, and give
// 0 without one.
std::int32_t Draw3D_CAnimInstance::m_fn_iGetNumElements() const
{
    const Draw3D_CLod* poLod = m_fn_poGetFirstLod();
    return poLod != nullptr ? poLod->m_fn_iGetNumElements() : 0;
}

std::int32_t Draw3D_CAnimInstance::m_fn_iGetNumFaces() const
{
    const Draw3D_CLod* poLod = m_fn_poGetFirstLod();
    return poLod != nullptr ? poLod->m_fn_iGetNumFaces() : 0;
}

std::int32_t Draw3D_CAnimInstance::m_fn_iGetNumWedges() const
{
    const Draw3D_CLod* poLod = m_fn_poGetFirstLod();
    return poLod != nullptr ? poLod->m_fn_iGetNumWedges() : 0;
}
