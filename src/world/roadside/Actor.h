// An animated character (Actor) and a spectator (AudienceActor): one scene node with one
// tri-shape that shows baked frames of an AnimSet, an animation clock with a cross-fade to a
// target animation, a clothing variant, a straight-line motion, and the behaviour (AI) that
// drives it. What touches the behaviour itself (its ownership, the behaviour of each audience
// type) is defined with the behaviours, in AI.cpp.
#pragma once

#include "scene/Node.h"

#include <cstdint>

class AI;
class AnimSet;

class Actor
{
public:
    explicit Actor(AnimSet* _poAnimSet);
    virtual ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // Binds a set and shows frame 0 of animation 0; animation state back to its start.
    void SetAnimSet(AnimSet* _poAnimSet);
    // Aims at an animation: with _bFinishNow the current loop ends at once (the cross-fade
    // starts), with _bRestart the animation starts over at once; else the current loop ends
    // first. A bad index is reported and changes nothing.
    void SetAnim(int _iAnim, bool _bFinishNow, bool _bRestart);
    // Advances the clock by dt (times the speed factor) and shows the frame.
    void Animate(float _fDeltaTime);
    // Advances both clocks by dt (times the speed factor) and shows the frame.
    void AddAnimTime(float _fDeltaTime);
    // Moves along the direction, only for 0 < dt < 1.
    void Move(float _fDeltaTime);
    void SetTextureIndex(int _iIndex);
    int GetTextureIndex() const { return m_iTextureIndex; }

    // Takes the behaviour (deleting the one before).
    void SetAI(AI* _poAI);
    AI* GetAI() const { return m_poAI; }
    AnimSet* GetAnimSet() const { return m_poAnimSet; }
    Scene_CNode* GetNode() const { return m_spNode.get(); }
    Scene_CPoint3 GetTranslate() const { return m_spNode->GetTranslate(); }
    void SetTranslate(const Scene_CPoint3& _roTranslate) { m_spNode->SetTranslate(_roTranslate); }
    Scene_CMatrix3 GetRotate() const { return m_spNode->GetRotate(); }
    void SetRotate(const Scene_CMatrix3& _roRotate) { m_spNode->SetRotate(_roRotate); }
    float DistanceTo(const Scene_CPoint3& _roPoint) const { return (GetTranslate() - _roPoint).Length(); }
    void SetAnimSpeed(float _fSpeed) { m_fAnimSpeed = _fSpeed; }
    float GetAnimSpeed() const { return m_fAnimSpeed; }
    void SetMoveSpeed(float _fSpeed) { m_fMoveSpeed = _fSpeed; }
    float GetMoveSpeed() const { return m_fMoveSpeed; }
    // Stores the direction made unit; false, the old one kept, for a zero vector.
    bool SetMoveDirection(const Scene_CPoint3& _roDirection);
    const Scene_CPoint3& GetMoveDirection() const { return m_oMoveDirection; }

    int GetCurrentAnim() const { return m_iCurrentAnim; }
    int GetTargetAnim() const { return m_iTargetAnim; }
    float GetAnimTime() const { return m_fAnimTime; }
    float GetTotalTime() const { return m_fTotalTime; }

private:
    AI* m_poAI = nullptr; // owned
    AnimSet* m_poAnimSet = nullptr;
    Scene_TPointer<Scene_CNode> m_spNode;
    int m_iCurrentAnim = 0;
    int m_iTargetAnim = 0;
    float m_fTotalTime = 0.0f;
    float m_fAnimTime = 0.0f;
    float m_fAnimSpeed = 1.0f;
    int m_iTextureIndex = 0;
    float m_fLodDistance = 0.0f;
    bool m_bFinishNow = false;
    bool m_bRestart = false;
    Scene_CPoint3 m_oMoveDirection{1.0f, 0.0f, 0.0f};
    float m_fMoveSpeed = 0.0f;
};

// Audience types: what a spectator does, and the list of sets it takes its look from.
enum AudienceActor_EType
{
    AudienceActor_eStatic = 0,
    AudienceActor_eWiding = 1,
    AudienceActor_eRunning = 2,
    AudienceActor_eRunningDiablo = 3,
    AudienceActor_eNumTypes = 4,
};

class AudienceActor : public Actor
{
public:
    // A spectator of a set and type on a road side (0 or 1) with the space byte of its spot; it
    // draws a clothing variant from the audience generator.
    AudienceActor(AnimSet* _poAnimSet, int _iType, std::uint8_t _ucSide, std::int8_t _cSpaceByte);

    // Gives the type and a new behaviour for it; a type past the last is reported and keeps the
    // behaviour.
    void SetAudienceType(int _iType);
    int GetAudienceType() const { return m_iType; }
    // Another set, and a new clothing variant.
    void Reset(AnimSet* _poAnimSet);
    std::uint8_t GetRoadSide() const { return m_ucSide; }
    void SetRoadSide(std::uint8_t _ucSide) { m_ucSide = _ucSide; }
    std::int8_t GetSpaceByte() const { return m_cSpaceByte; }
    // Turns to look along -dir (the model faces its -x); side 0 is mirrored, a diablo turned a
    // quarter more.
    void FaceDirection(const Scene_CPoint3& _roDirection);
    // Faces the race path's direction at a sample.
    void FaceSplinePoint(int _iSample);

private:
    void m_fn_vDrawTexture();

    int m_iType = AudienceActor_eStatic;
    std::uint8_t m_ucSide = 1;
    std::int8_t m_cSpaceByte = 0;
};
