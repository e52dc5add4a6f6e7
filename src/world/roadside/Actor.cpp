/*
 * Plays baked animation on one scene node and slides that node along a straight line. SetAnim
 * stores a target and two flags, then calls Animate with no time, so a request takes effect at
 * once. Animate moves the clock and, from where it stands against the current loop's length, shows
 * the loop, the cross-fade or the target through the AnimSet, which fills the node. Motion is
 * separate: Move touches the node's translation and no clock.
 */
#include "world/roadside/Actor.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/StageData.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceContext.h"
#include "world/scenery/BlocManager.h"
#include "scene/TriShape.h"

#include <cmath>
#include <numbers>

Actor::Actor(AnimSet* _poAnimSet) : m_spNode(new Scene_CNode())
{
    VZ_ASSERT(_poAnimSet != nullptr, "Character has no anim ?");
    // The shape has to be child 0 before SetAnimSet runs, because AnimSet::SampleFrame puts the
    // baked mesh into the node's first child.
    m_spNode->AttachChild(new Scene_CTriShape());
    SetAnimSet(_poAnimSet);
}

void Actor::SetAnimSet(AnimSet* _poAnimSet)
{
    VZ_ASSERT(_poAnimSet != nullptr, "Character has no anim ?");
    m_poAnimSet = _poAnimSet;
    if (m_poAnimSet != nullptr)
    {
        // The frame comes first since it brings the baked properties onto the node, and the shader
        // calls after it work on that same node.
        m_poAnimSet->GetAnimNode(m_spNode.get(), 0, 0.0f, 0, 0.0f);
        CBlocManager::AttachFixedFunctionShaders(m_spNode.get());
        CBlocManager::ApplyShaderMaps(m_spNode.get());
    }
    m_iCurrentAnim = 0;
    m_iTargetAnim = 0;
    m_fTotalTime = 0.0f;
    m_fAnimTime = 0.0f;
    m_fAnimSpeed = 1.0f;
    m_bFinishNow = false;
    m_bRestart = false;
    m_iTextureIndex = 0;
    m_fLodDistance = 0.0f;
}

void Actor::SetAnim(int _iAnim, bool _bFinishNow, bool _bRestart)
{
    if (!VZ_CHECK(m_poAnimSet != nullptr && _iAnim >= 0 && _iAnim < m_poAnimSet->GetNumAnims(),
                  Basic_fnFormat("Bad anim index for %s", m_poAnimSet != nullptr ? m_poAnimSet->GetName().c_str() : "")))
        return;
    m_iTargetAnim = _iAnim;
    m_bFinishNow = _bFinishNow;
    m_bRestart = _bRestart;
    Animate(0.0f);
}

void Actor::Animate(float _fDeltaTime)
{
    const float fStep = m_fAnimSpeed * _fDeltaTime;
    // A restart wins when both flags are set, and clears both.
    if (m_bRestart)
    {
        m_fAnimTime = 0.0f;
        m_fTotalTime = 0.0f;
        m_iCurrentAnim = m_iTargetAnim;
        m_bRestart = false;
        m_bFinishNow = false;
    }
    else if (m_bFinishNow)
    {
        // Putting the clock at the loop's end makes the code below start the cross-fade at its
        // first frame.
        m_fAnimTime = m_poAnimSet != nullptr ? m_poAnimSet->GetAnimLength(m_iCurrentAnim) : 0.0f;
        m_bFinishNow = false;
    }
    else
    {
        m_fTotalTime += fStep;
        m_fAnimTime += fStep;
    }
    if (m_poAnimSet == nullptr)
        return;
    const int iTexture = m_iTextureIndex;
    if (m_iCurrentAnim == m_iTargetAnim)
    {
        const float fLength = m_poAnimSet->GetAnimLength(m_iCurrentAnim);
        if (fLength > 0.0f)
            m_fAnimTime = std::fmod(m_fAnimTime, fLength);
        m_poAnimSet->GetAnimNode(m_spNode.get(), m_iCurrentAnim, m_fAnimTime, iTexture, m_fLodDistance);
        return;
    }
    const float fCurrent = m_poAnimSet->GetAnimLength(m_iCurrentAnim);
    // A cross-fade not baked lasts no time.
    const float fTransition = std::max(0.0f, m_poAnimSet->GetAnimLength(m_iCurrentAnim, m_iTargetAnim));
    if (m_fAnimTime < fCurrent)
        m_poAnimSet->GetAnimNode(m_spNode.get(), m_iCurrentAnim, m_fAnimTime, iTexture, m_fLodDistance);
    else if (m_fAnimTime < fCurrent + fTransition)
        m_poAnimSet->GetFrameAtTime(m_spNode.get(), m_iCurrentAnim, m_iTargetAnim, m_fAnimTime - fCurrent, iTexture, m_fLodDistance);
    else
    {
        const float fTarget = m_poAnimSet->GetAnimLength(m_iTargetAnim);
        // The clock keeps the time spent in the fade: with a loop of 2.0, a fade of 0.5 and a
        // clock at 2.6, the target starts at 0.6, not 0.1. Fade frames are baked with both
        // sequences at the transition time, so the target carries on from there.
        m_fAnimTime = fTarget > 0.0f ? std::fmod(m_fAnimTime - fCurrent, fTarget) : 0.0f;
        m_fTotalTime = m_fAnimTime;
        m_poAnimSet->GetAnimNode(m_spNode.get(), m_iTargetAnim, m_fAnimTime, iTexture, m_fLodDistance);
        m_iCurrentAnim = m_iTargetAnim;
    }
}

void Actor::AddAnimTime(float _fDeltaTime)
{
    if (m_poAnimSet == nullptr)
        return;
    m_fTotalTime += m_fAnimSpeed * _fDeltaTime;
    m_fAnimTime += m_fAnimSpeed * _fDeltaTime;
    Animate(0.0f);
}

void Actor::Move(float _fDeltaTime)
{
    // A step of one second or more is dropped whole, not shortened.
    if (_fDeltaTime <= 0.0f || _fDeltaTime >= 1.0f || m_fMoveSpeed == 0.0f)
        return;
    m_spNode->SetTranslate(m_spNode->GetTranslate() + m_oMoveDirection * (m_fMoveSpeed * _fDeltaTime));
}

void Actor::SetTextureIndex(int _iIndex)
{
    if (m_poAnimSet == nullptr)
        return;
    // A bad index keeps the old variant; a good one shows at the next frame drawn.
    if (VZ_CHECK(_iIndex >= 0 && _iIndex < m_poAnimSet->GetNumTextures(), Basic_fnFormat("Bad texture index for %s", m_poAnimSet->GetName().c_str())))
        m_iTextureIndex = _iIndex;
}

bool Actor::SetMoveDirection(const Scene_CPoint3& _roDirection)
{
    const float fLength = _roDirection.Length();
    if (fLength == 0.0f)
        return false;
    m_oMoveDirection = _roDirection / fLength;
    return true;
}
