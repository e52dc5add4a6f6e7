// Test support of the bloc library: small libraries written with the scene stream into the test's
// own folder (the stage builder's data folder), and the reports raised.
#pragma once

#include "scene/AlphaProperty.h"
#include "scene/MaterialProperty.h"
#include "scene/Stream.h"
#include "scene/TexturingProperty.h"
#include "scene/TriShape.h"
#include "stage/StageBuilder.h"
#include "support/LogCapture.h"
#include "support/StageDataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class SceneryReports
{
public:
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }
    bool m_fn_bLogged(const std::string& _strText) const { return m_oLog.m_fn_bContains(_strText); }
    std::string m_fn_strText() const { return m_oLog.m_fn_strText(); }

private:
    LogCapture m_oLog;
};

// A one-triangle shape of that name at a place.
inline Scene_CTriShape* fnTriangle(const std::string& _strName, const Scene_CPoint3& _roAt = {})
{
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    poData->SetTriangles({{0, 1, 2}});
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName(_strName);
    poShape->SetTranslate(_roAt);
    return poShape;
}

// A bloc: a node holding one triangle.
inline Scene_CNode* fnBloc(const std::string& _strName)
{
    auto* poBloc = new Scene_CNode();
    poBloc->SetName(_strName);
    poBloc->AttachChild(fnTriangle(_strName + "_shape"));
    return poBloc;
}

// A library root holding blocs of those names, saved below the data folder.
inline void fnWriteLibrary(const std::string& _strRelative, const std::vector<std::string>& _vecBlocs)
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    for (const std::string& rstrName : _vecBlocs)
        spRoot->AttachChild(fnBloc(rstrName));
    std::filesystem::create_directories((std::filesystem::current_path() / _strRelative).parent_path());
    Scene_CStream oStream;
    oStream.InsertObject(spRoot.get());
    ASSERT_TRUE(oStream.Save((std::filesystem::current_path() / _strRelative).string().c_str()));
}

inline void fnWriteLibraryRoot(const std::string& _strRelative, Scene_CNode* _poRoot)
{
    std::filesystem::create_directories((std::filesystem::current_path() / _strRelative).parent_path());
    Scene_CStream oStream;
    oStream.InsertObject(_poRoot);
    ASSERT_TRUE(oStream.Save((std::filesystem::current_path() / _strRelative).string().c_str()));
}
