// The race world's test doubles: the object dictionary, answering a fresh model for every file
// (vehicles with their four wheels) and remembering what was asked, and the game's 3D world
// with its root, the built stage, the sun and the main viewport's camera.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/Slot.h"
#include "raceclient/race/GameWorld.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "signals/FrameworkSignals.h"

#include <set>
#include <string>
#include <vector>

// The object dictionary of the test: a fresh model for every file it knows, vehicles with their
// four wheels, the riders' wheel model with its shape (a triangle, with tangent frames when asked);
// it remembers what was asked.
class CTestModels
{
public:
    CTestModels()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CTestModels::m_fn_iGetObject);
        Reg_fnConnect(GFGetObject(), &m_oSlot);
    }
    int m_fn_iGetObject(GFObjectRef* _pspObject, const char* _szFile)
    {
        const std::string strFile = _szFile;
        m_vecAsked.push_back(strFile);
        if (m_setMissing.count(strFile) != 0)
            return 0;
        Scene_TPointer<Scene_CNode> spModel = new Scene_CNode;
        spModel->SetName(strFile);
        spModel->SetTranslate({0.0f, 0.0f, 0.5f});
        if (strFile.find("/Motos/") != std::string::npos || strFile.find("/Cars/") != std::string::npos)
            for (int i = 1; i <= 4; ++i)
            {
                auto* poWheel = new Scene_CNode;
                poWheel->SetName("wheel0" + std::to_string(i));
                poWheel->SetTranslate({static_cast<float>(i), 0.0f, 0.3f});
                spModel->AttachChild(poWheel);
            }
        if (strFile.find("roue2.nif") != std::string::npos)
        {
            Scene_TPointer<Scene_CTriShapeData> spData = new Scene_CTriShapeData;
            spData->SetVertices({{0, 0, 0}, {0, 0.3f, 0}, {0, 0, 0.3f}}, {}, {}, {{{0, 0}, {1, 0}, {0, 1}}});
            spData->SetTriangles({{0, 1, 2}});
            if (m_bWheelFrames)
            {
                spData->m_vecBinormals.assign(3, Scene_CPoint3(0, 1, 0));
                spData->m_vecTangents.assign(3, Scene_CPoint3(0, 0, 1));
            }
            auto* poShape = new Scene_CTriShape(spData.get());
            poShape->SetName("Roue_av_LOD3");
            spModel->AttachChild(poShape);
        }
        *_pspObject = spModel.get();
        return 1;
    }

    std::set<std::string> m_setMissing;
    std::vector<std::string> m_vecAsked;
    bool m_bWheelFrames = false;

private:
    Reg_CSlot<int(GFObjectRef*, const char*)> m_oSlot;
};

// The game's 3D world: a root holding the built stage and the sun, and the viewport camera.
class CTestGameWorld : public IRC2_CGameWorld
{
public:
    CTestGameWorld()
    {
        m_spRoot = new Scene_CNode;
        auto* poStage = new Scene_CNode;
        poStage->SetName("stage");
        m_spRoot->AttachChild(poStage);
        m_spSun = new Scene_CLight(Scene_CLight::eDirectional);
        m_spSun->SetName("Sun");
        m_spRoot->AttachChild(m_spSun.get());
        m_spCamera = new Scene_CCamera;
        m_spCamera->LookAtWorldPoint({10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        m_spCamera->Update(0.0f);
        m_oCameraSlot.m_fn_vSetDelegate(this, &CTestGameWorld::m_fn_poGetCamera);
        Reg_fnConnect(GetViewportCamera(), &m_oCameraSlot);
    }
    bool m_fn_bHasRoot() const override { return true; }
    Scene_CNode* m_fn_poGetRoot() const override { return m_spRoot.get(); }
    void m_fn_vSetRiderPosition(const Scene_CPoint3&) override {}
    void m_fn_vSetCameraManager(IRC2_CCameraManager*) override {}
    void m_fn_vSetPodiumFlag(int _bShown) override { m_iPodiumFlag = _bShown; }
    Scene_CCamera* m_fn_poGetCamera(int) { return m_bCamera ? m_spCamera.get() : nullptr; }

    Scene_TPointer<Scene_CNode> m_spRoot;
    Scene_TPointer<Scene_CLight> m_spSun;
    Scene_TPointer<Scene_CCamera> m_spCamera;
    bool m_bCamera = true;
    int m_iPodiumFlag = -1;

private:
    Reg_CSlot<Scene_CCamera*(int)> m_oCameraSlot;
};
