// Test support of the audience: small skinned characters written as set files (model, actor
// file, one key-frame file per sequence, clothing textures) below the test's own folder, a stage
// with a straight race path, and the reports raised.
#pragma once

#include "core/basic/Format.h"
#include "scene/ControllerSequence.h"
#include "scene/KeyframeData.h"
#include "scene/Node.h"
#include "scene/SkinInstance.h"
#include "scene/Stream.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "support/LogCapture.h"
#include "support/StageDataFolder.h"
#include "world/roadside/AudienceContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class CrowdReports
{
public:
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }
    bool m_fn_bLogged(const std::string& _strText) const { return m_oLog.m_fn_bContains(_strText); }

private:
    LogCapture m_oLog;
};

// A character: a figure of two bones ("Bip01" at the feet, "Bip01 Spine" one unit up) and a
// mesh of four vertices, two on each bone; sequence i slides the upper bone sideways, from x = 0
// at its start to x = i + 1 at its end (or holds it at x = i with m_bStill).
struct CrowdCharacter
{
    std::string m_strFolder = "Chars/";
    std::string m_strTitle = "Fan";
    int m_iNumLods = 3;                  // 0: no "_LOD" objects, the mesh under the root's first child
    std::vector<float> m_vecLengths = {1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<int> m_vecTextures = {1, 2};
    bool m_bStill = false;
    bool m_bSkin = true;
    bool m_bFinger = false;
};

inline Scene_CTriShape* fnCrowdMesh(Scene_CNode* _poRoot, Scene_CNode* _poFeet, Scene_CNode* _poSpine, bool _bSkin)
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{-0.2f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}, {-0.2f, 0.0f, 1.5f}, {0.2f, 0.0f, 1.5f}},
                        {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}}, {}, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}});
    poData->SetTriangles({{0, 1, 2}, {1, 3, 2}});
    auto* poMesh = new Scene_CTriShape(poData);
    poMesh->SetName("Body");
    if (_bSkin)
    {
        Scene_CSkinData::SBone oFeet;
        oFeet.m_vecWeights = {{0, 1.0f}, {1, 1.0f}};
        Scene_CSkinData::SBone oSpine;
        oSpine.m_oSkinToBone.m_oTranslate = {0.0f, 0.0f, -1.0f};
        oSpine.m_vecWeights = {{2, 1.0f}, {3, 1.0f}};
        poMesh->SetSkinInstance(new Scene_CSkinInstance(new Scene_CSkinData(Scene_CTransform(), {oFeet, oSpine}), _poRoot, {_poFeet, _poSpine}));
    }
    return poMesh;
}

// Writes the character's files; the set's name (absolute, without extension).
inline std::string fnWriteCrowdCharacter(const CrowdCharacter& _roChar)
{
    const std::filesystem::path oFolder = std::filesystem::current_path() / _roChar.m_strFolder;
    std::filesystem::create_directories(oFolder);
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName(_roChar.m_strTitle);
    auto* poFeet = new Scene_CNode();
    poFeet->SetName("Bip01");
    auto* poSpine = new Scene_CNode();
    poSpine->SetName("Bip01 Spine");
    poSpine->SetTranslate({0.0f, 0.0f, 1.0f});
    poFeet->AttachChild(poSpine);
    if (_roChar.m_bFinger)
    {
        auto* poFinger = new Scene_CNode();
        poFinger->SetName("Bip01 R Finger0");
        poFinger->SetTranslate({0.0f, 0.5f, 0.0f});
        poSpine->AttachChild(poFinger);
    }
    if (_roChar.m_iNumLods == 0)
    {
        auto* poHolder = new Scene_CNode();
        poHolder->SetName("Mesh");
        poHolder->AttachChild(fnCrowdMesh(spRoot.get(), poFeet, poSpine, _roChar.m_bSkin));
        spRoot->AttachChild(poHolder);
    }
    for (int l = 1; l <= _roChar.m_iNumLods; ++l)
    {
        auto* poLod = new Scene_CNode();
        poLod->SetName(Basic_fnFormat("%s_LOD%d", _roChar.m_strTitle.c_str(), l));
        poLod->AttachChild(fnCrowdMesh(spRoot.get(), poFeet, poSpine, _roChar.m_bSkin));
        spRoot->AttachChild(poLod);
    }
    spRoot->AttachChild(poFeet);
    const std::string strName = (oFolder / _roChar.m_strTitle).string();
    {
        Scene_CStream oStream;
        oStream.InsertObject(spRoot.get());
        EXPECT_TRUE(oStream.Save((strName + ".nif").c_str())) << oStream.GetLastError();
    }
    std::string strActor = "<Actor model=\"" + _roChar.m_strTitle + ".nif\">\n";
    for (std::size_t i = 0; i < _roChar.m_vecLengths.size(); ++i)
    {
        const float fLength = _roChar.m_vecLengths[i];
        const auto fX = static_cast<float>(i);
        auto* poKeys = new Scene_CKeyframeData();
        if (_roChar.m_bStill)
            poKeys->m_vecTranslate = {{0.0f, {fX, 0.0f, 1.0f}}};
        else
            poKeys->m_vecTranslate = {{0.0f, {0.0f, 0.0f, 1.0f}}, {fLength, {fX + 1.0f, 0.0f, 1.0f}}};
        Scene_TPointer<Scene_CControllerSequence> spSequence = new Scene_CControllerSequence();
        spSequence->SetId(static_cast<std::uint32_t>(i));
        spSequence->SetName(Basic_fnFormat("Anim%d", static_cast<int>(i)));
        spSequence->SetLength(fLength);
        spSequence->SetCycle(Scene_eCycleLoop);
        spSequence->AddTrack("Bip01 Spine", poKeys);
        const std::string strKf = Basic_fnFormat("%s_%d.kf", _roChar.m_strTitle.c_str(), static_cast<int>(i));
        Scene_CStream oStream;
        oStream.InsertSequence(spSequence.get());
        EXPECT_TRUE(oStream.Save((oFolder / strKf).string().c_str()));
        strActor += Basic_fnFormat("  <Sequence id=\"%d\" name=\"Anim%d\" file=\"%s\"/>\n", static_cast<int>(i), static_cast<int>(i), strKf.c_str());
    }
    strActor += "</Actor>\n";
    std::ofstream(strName + ".kfm", std::ios::binary) << strActor;
    for (int iTexture : _roChar.m_vecTextures)
        std::ofstream(Basic_fnFormat("%s_%d.dds", strName.c_str(), iTexture), std::ios::binary) << "DDS ";
    return strName;
}

// A stage with a straight race path along x: sample i at x = 2 i, its first border at y = 4
// (side 1), its second at y = -4.
inline void fnCrowdStraightPath(CStageData& _roStage, int _iNumSamples)
{
    std::vector<CSplineSample> vecSpline;
    for (int i = 0; i < _iNumSamples; ++i)
        vecSpline.push_back({{2.0f * static_cast<float>(i), 4.0f, 0.0f}, {2.0f * static_cast<float>(i), -4.0f, 0.0f}});
    _roStage.fnSetSpline(std::move(vecSpline));
}

// Each test: the working folder as the data folder, a fresh audience context.
class CrowdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fnUseWorkingFolderAsData();
        AudienceContext_fnReset();
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Audience, 5);
        StageBuilder_SetDebugOption(StageBuilder_eDebug_DebugAudience, 0);
    }
    void TearDown() override { AudienceContext_fnReset(); }

    CrowdReports m_oReports;
};
