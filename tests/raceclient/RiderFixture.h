// Test support for the riders' models: the game's rider written into the test's folder (or built
// in memory), small skinned models made by hand, and an answer to the game's options.
#pragma once

#include "RiderModel.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "scene/ActorManager.h"
#include "scene/Node.h"
#include "scene/SkinInstance.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "ArtDescription.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Answers the options signal: option 3 (animation blending) and 5 (rider detail).
class CRiderOptions
{
public:
    CRiderOptions(float _fBlending, float _fDetail) : m_fBlending(_fBlending), m_fDetail(_fDetail)
    {
        m_oSlot.m_fn_vSetDelegate(this, &CRiderOptions::m_fn_fAnswer);
        Reg_fnConnect(GetOption(), &m_oSlot);
    }
    float m_fBlending;
    float m_fDetail;

private:
    float m_fn_fAnswer(int _iOption) { return _iOption == 3 ? m_fBlending : _iOption == 5 ? m_fDetail : 0.0f; }
    Reg_CSlot<float(int)> m_oSlot;
};

// The game's rider description.
inline Vzrider_SDescription fnRiderDescription()
{
    std::string strText;
    std::string strError;
    Vzrider_SDescription oDescription;
    EXPECT_TRUE(Vzart_fnReadText(RIDER_DESCRIPTION, &strText));
    EXPECT_TRUE(Vzrider_fnParseDescription(strText, RIDER_DESCRIPTION, &oDescription, &strError)) << strError;
    return oDescription;
}

// A triangle shape of the given vertices (two triangles a quad of four, one per three else).
inline Scene_CTriShape* fnShape(const std::string& _strName, std::vector<Scene_CPoint3> _vecPositions, std::vector<Scene_CTexCoord> _vecUVs = {})
{
    const std::size_t uiCount = _vecPositions.size();
    std::vector<Scene_CPoint3> vecNormals(uiCount, Scene_CPoint3(1.0f, 0.0f, 0.0f));
    if (_vecUVs.empty())
        _vecUVs.assign(uiCount, Scene_CTexCoord());
    std::vector<std::array<std::uint16_t, 3>> vecTriangles;
    for (std::size_t i = 0; i + 2 < uiCount; i += 3)
        vecTriangles.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 2)});
    auto* poData = new Scene_CTriShapeData;
    poData->SetVertices(std::move(_vecPositions), std::move(vecNormals), {}, {std::move(_vecUVs)});
    poData->SetTriangles(std::move(vecTriangles));
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName);
    return poShape;
}

// A node under a parent.
inline Scene_CNode* fnNode(Scene_CNode* _poParent, const std::string& _strName, const Scene_CPoint3& _roAt = Scene_CPoint3())
{
    auto* poNode = new Scene_CNode;
    poNode->SetName(_strName);
    poNode->SetTranslate(_roAt);
    _poParent->AttachChild(poNode);
    return poNode;
}

// The two-bone model: "B0" at the origin, "B1" one up; the body "LODGroup01" / "cycliste_LOD1"
// has three vertices on B1 at (1, 0, 1), (0, 1, 1), (0, 0, 2) with normals (1, 0, 0); the crank
// "Pedalier" carries a one-triangle piece. Sequences (id, length, B1's turn about z at the
// length): the caller's.
struct STwoBoneSequence
{
    int m_iId;
    float m_fLength;
    float m_fAngle;
};
inline Scene_CActorManager* fnTwoBoneActor(const std::vector<STwoBoneSequence>& _vecSequences)
{
    auto* poRoot = new Scene_CNode;
    poRoot->SetName("model");
    Scene_CNode* poB0 = fnNode(poRoot, "B0");
    Scene_CNode* poB1 = fnNode(poB0, "B1", {0.0f, 0.0f, 1.0f});
    Scene_CNode* poLods = fnNode(poRoot, "LODGroup01");
    Scene_CTriShape* poBody = fnShape("cycliste_LOD1", {{1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 2.0f}});
    std::vector<Scene_CSkinData::SBone> vecBones(2);
    vecBones[1].m_oSkinToBone.m_oTranslate = Scene_CPoint3(0.0f, 0.0f, -1.0f);
    vecBones[1].m_vecWeights = {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}};
    poBody->SetSkinInstance(new Scene_CSkinInstance(new Scene_CSkinData(Scene_CTransform(), vecBones), poRoot, {poB0, poB1}));
    poLods->AttachChild(poBody);
    Scene_CNode* poCrank = fnNode(poRoot, "Pedalier", {0.0f, 0.0f, 0.3f});
    poCrank->AttachChild(fnShape("Editable Poly", {{0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.0f}}));
    fnNode(poRoot, "RourAvDummy", {0.0f, 0.5f, 0.34f});
    fnNode(poRoot, "RoueArDummy", {0.0f, -0.5f, 0.34f});
    fnNode(poB1, "Bip01 Head", {0.0f, 0.0f, 0.5f});
    std::vector<Scene_TPointer<Scene_CControllerSequence>> vecSequences;
    for (const STwoBoneSequence& roSequence : _vecSequences)
    {
        auto* poSequence = new Scene_CControllerSequence;
        poSequence->SetId(static_cast<std::uint32_t>(roSequence.m_iId));
        poSequence->SetName("s" + std::to_string(roSequence.m_iId));
        poSequence->SetLength(roSequence.m_fLength);
        auto* poKeys = new Scene_CKeyframeData;
        poKeys->m_vecRotate = {{0.0f, Scene_CQuaternion()},
                               {roSequence.m_fLength, Scene_CQuaternion::s_fn_oFromAngleAxis(roSequence.m_fAngle, {0.0f, 0.0f, 1.0f})}};
        poSequence->AddTrack("B1", poKeys);
        vecSequences.emplace_back(poSequence);
    }
    Scene_CActorManager* poActor = Scene_CActorManager::Create(poRoot, std::move(vecSequences));
    return poActor;
}
