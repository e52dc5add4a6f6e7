// Test support of the landscape tests: the reports raised, and the stage builder's data folder
// set to the test's own scratch folder.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "stage/StageBuilder.h"
#include "support/LogCapture.h"
#include "support/StageDataFolder.h"
#include "scene/TriShape.h"
#include "scene/TriShapeData.h"
#include "world/testkit/HandSetLandscape.h"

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
