// Test support of the landscape tests: the reports raised, the stage builder's data folder set to
// the test's own scratch folder, and the settings of the season's fixture stage.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "render/GFContext.h"
#include "render/HardDriveCache.h"
#include "stage/StageBuilder.h"
#include "support/LogCapture.h"
#include "support/StageDataFolder.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "world/landscape/Landscape.h"
#include "world/testkit/HandSetLandscape.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class LandscapeReports
{
public:
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }
    std::size_t m_fn_uiRaised(const std::string& _strMessage) const { return m_oLog.m_fn_uiCount("ASSERT ! " + _strMessage); }
    bool m_fn_bLogged(const std::string& _strText) const { return m_oLog.m_fn_bContains(_strText); }

private:
    LogCapture m_oLog;
};

// The progress reports (step, count, text) while it lives.
class CProgressRecord
{
public:
    CProgressRecord()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CProgressRecord::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    int m_fn_iUpdate(int _iStep, int _iCount, float, float, const char* _szText)
    {
        m_vecSteps.push_back(std::to_string(_iStep) + "/" + std::to_string(_iCount) + " " + _szText);
        return 0;
    }
    std::vector<std::string> m_vecSteps;

private:
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};

// The triangles of every shape below an object.
inline int fnCountShapeTriangles(Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return 0;
    if (auto* poShape = dynamic_cast<Scene_CTriShape*>(_poObject))
        return poShape->GetTriData()->GetTriangleCount();
    int iCount = 0;
    if (Scene_CNode* poNode = _poObject->AsNode())
        for (int iChild = 0; iChild < poNode->GetChildCount(); ++iChild)
            iCount += fnCountShapeTriangles(poNode->GetAt(iChild));
    return iCount;
}

// While it lives, the build options and the card's settings of the season's fixture stage (the
// landscape, forests 3, clouds, the card's "ps_2_0" profile with grass) and the disk cache of
// built scenes in the test's folder; what was there before comes back when it goes.
class CStageFixtureSettings
{
public:
    CStageFixtureSettings()
    {
        for (int iOption = 0; iOption < StageBuilder_eNumGenerateOptions; ++iOption)
            m_aiOptions[iOption] = StageBuilder_GetGenerateOption(iOption);
        m_iProfile = GFContext::GetInstance().m_iPixelShaderProfile;
        m_ucGrass = GFContext::GetInstance().m_ucGrass;
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Landscape, 1);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Forests, 3);
        StageBuilder_SetGenerateOption(StageBuilder_eGenerate_Clouds, 1);
        GFContext::GetInstance().m_iPixelShaderProfile = GFContext::GetPixelProfileIndex("ps_2_0");
        GFContext::GetInstance().m_ucGrass = 1;
        auto* poCache = new GFHardDriveCache((std::filesystem::current_path() / "cache").string(), "cache", 256u << 20);
        EXPECT_TRUE(poCache->Initialize());
        GFHardDriveCache_fnSet(poCache, &GFHardDriveCache::s_fn_vDelete);
    }
    ~CStageFixtureSettings()
    {
        GFHardDriveCache_fnDelete();
        for (int iOption = 0; iOption < StageBuilder_eNumGenerateOptions; ++iOption)
            StageBuilder_SetGenerateOption(iOption, m_aiOptions[iOption]);
        GFContext::GetInstance().m_iPixelShaderProfile = m_iProfile;
        GFContext::GetInstance().m_ucGrass = m_ucGrass;
        StageBuilder_SetCurrentStageFile("");
        CLandscape::s_pForestsNode = nullptr;
    }
    CStageFixtureSettings(const CStageFixtureSettings&) = delete;
    CStageFixtureSettings& operator=(const CStageFixtureSettings&) = delete;

private:
    int m_aiOptions[StageBuilder_eNumGenerateOptions] = {};
    int m_iProfile = 0;
    std::uint8_t m_ucGrass = 0;
};
