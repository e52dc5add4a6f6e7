// A spectator: his type, his picture drawn among his set's, and where he faces.
#include "world/roadside/Actor.h"

#include "stage/StageData.h"
#include "world/roadside/AnimSet.h"
#include "world/roadside/AudienceContext.h"

#include <numbers>

// The type must be set before the picture is drawn, because m_fn_vDrawTexture does nothing while
// the actor has no behaviour.
AudienceActor::AudienceActor(AnimSet* _poAnimSet, int _iType, std::uint8_t _ucSide, std::int8_t _cSpaceByte) : Actor(_poAnimSet)
{
    SetAudienceType(_iType);
    m_ucSide = _ucSide;
    m_cSpaceByte = _cSpaceByte;
    m_fn_vDrawTexture();
}

void AudienceActor::m_fn_vDrawTexture()
{
    if (GetAnimSet() == nullptr || GetAI() == nullptr || GetAnimSet()->GetNumTextures() == 0)
        return;
    SetTextureIndex(AudienceContext_fnGet().m_oRandom.m_fn_iGetIntRange(0, GetAnimSet()->GetNumTextures() - 1));
}

void AudienceActor::Reset(AnimSet* _poAnimSet)
{
    SetAnimSet(_poAnimSet);
    m_fn_vDrawTexture();
}

void AudienceActor::FaceDirection(const Scene_CPoint3& _roDirection)
{
    Scene_CPoint3 oDirection = _roDirection;
    // A zero direction has no heading to turn to, so the rotation stays as it was.
    if (oDirection.Unitize() == 0.0f)
        return;
    Scene_CPoint3 oSide = Scene_CPoint3(0.0f, 0.0f, 1.0f).Cross(oDirection);
    oSide.Unitize();
    // For direction (1, 0, 0) the side is (0, 1, 0) and the vectors (-1, 0, 0), (0, 1, 0), (0, 0,
    // 1) have determinant -1, a mirror image. Side 0 negates the second axis and gets a proper
    // rotation; other sides stay mirrored.
    Scene_CMatrix3 oRotation(-oDirection, oSide, {0.0f, 0.0f, 1.0f});
    if (m_ucSide == 0)
        oRotation = oRotation * Scene_CMatrix3({1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    if (m_iType == AudienceActor_eRunningDiablo)
        oRotation = oRotation * Scene_CMatrix3::s_fn_oRotationZ(-std::numbers::pi_v<float> / 2.0f);
    SetRotate(oRotation);
}

void AudienceActor::FaceSplinePoint(int _iSample)
{
    AnimSet* poSet = GetAnimSet();
    CStageData* poStage = poSet != nullptr ? poSet->GetStageData() : nullptr;
    // Without a set, or with a set bound to no stage, the actor keeps its rotation.
    if (poStage != nullptr)
        FaceDirection(poStage->fnGetSplineAlong(_iSample));
}
