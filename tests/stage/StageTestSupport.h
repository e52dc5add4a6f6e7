// Test support of the stage tests: the reports the code under test raises, XML texts parsed in
// memory, and a small stage layout (waypoints, road network, scale) for the road model.
#pragma once

#include "core/xml/XmlDocument.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "stage/StageLayout.h"
#include "stage/Waypoint.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The run log of one test: which reports were raised, and how many.
class CReports
{
public:
    // Reports raised so far, counted by their "ASSERT !" lines.
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }
    std::size_t m_fn_uiCount(const std::string& _strMessage) const { return m_oLog.m_fn_uiCount("ASSERT ! " + _strMessage); }
    std::string m_fn_strText() const { return m_oLog.m_fn_strText(); }

private:
    LogCapture m_oLog;
};

// The path of a sample stage of tests/stage/fixtures (STAGE_FIXTURES_DIR, set by the build).
inline std::string fnFixturePath(const std::string& _strName)
{
#ifdef STAGE_FIXTURES_DIR
    return std::string(STAGE_FIXTURES_DIR) + "/" + _strName;
#else
    return "fixtures/" + _strName;
#endif
}

inline void fnWriteTextFile(const std::string& _strPath, const std::string& _strText)
{
    const std::filesystem::path oParent = std::filesystem::path(_strPath).parent_path();
    if (!oParent.empty())
        std::filesystem::create_directories(oParent);
    std::ofstream(_strPath, std::ios::binary) << _strText;
}

inline std::string fnReadTextFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// A stage read from a text written to a file of that name; the test fails when it does not load.
inline Scene_TPointer<CStageData> fnLoadStageText(const std::string& _strText, const std::string& _strFile = "stage.xml")
{
    fnWriteTextFile(_strFile, _strText);
    Scene_TPointer<CStageData> spStage = new CStageData();
    EXPECT_FALSE(spStage->fnLoadXml(_strFile.c_str())) << _strText;
    return spStage;
}

// A document parsed from a text; the test fails when it does not parse.
inline std::unique_ptr<TiXmlDocument> fnParse(const std::string& _strText)
{
    auto poDocument = std::make_unique<TiXmlDocument>();
    EXPECT_TRUE(poDocument->Parse(_strText.c_str())) << poDocument->ErrorDesc() << "\n" << _strText;
    return poDocument;
}

// The text of a document made of one root element filled by _fnFill.
template <class F>
std::string fnWriteElement(const char* _szRoot, F _fnFill)
{
    TiXmlDocument oDocument;
    TiXmlElement oRoot = oDocument.InsertNewChildElement(_szRoot);
    _fnFill(oRoot);
    return oDocument.m_fn_strPrint();
}

// A stage as the road model sees it.
class CFakeStage : public IStageLayout
{
public:
    float fnGetWaypointsLength() const override { return m_fWaypointsLength; }
    float GetProfileLength() const override { return m_fProfileLength; }
    int fnGetIndexFromID(int _iWaypointID) const override
    {
        for (std::size_t i = 0; i < m_vecWaypoints.size(); ++i)
            if (m_vecWaypoints[i]->fnGetID() == _iWaypointID)
                return static_cast<int>(i);
        return 0;
    }
    int fnGetNumWaypoints() const override { return static_cast<int>(m_vecWaypoints.size()); }
    CWaypoint* fnGetWaypoint(int _iIndex) const override { return m_vecWaypoints[static_cast<std::size_t>(_iIndex)].get(); }
    std::vector<CRoad*> fnGetRoads() const override
    {
        std::vector<CRoad*> vecRoads;
        for (const Scene_TPointer<CRoad>& rpoRoad : m_oNetwork.fnGetRoads())
            vecRoads.push_back(rpoRoad.get());
        return vecRoads;
    }

    CWaypoint* fnAddWaypoint(float _fX, float _fY)
    {
        CWaypoint* poWaypoint = new CWaypoint();
        poWaypoint->fnTakeNextFreeID();
        poWaypoint->fnSetPosition({_fX, _fY, 0.0f});
        m_vecWaypoints.emplace_back(poWaypoint);
        return poWaypoint;
    }

    // A road of points at the given places, with fresh ids, in the network.
    CRoad* fnAddRoad(const std::vector<Scene_CPoint3>& _vecPoints, int _iType = 0)
    {
        CRoad* poRoad = m_oNetwork.fnNewRoad();
        poRoad->fnTakeNextFreeID();
        poRoad->fnSetRoadType(_iType);
        for (const Scene_CPoint3& roPoint : _vecPoints)
        {
            CRoadPoint* poPoint = new CRoadPoint();
            poPoint->fnTakeNextFreeID();
            poPoint->fnSetPosition(roPoint);
            poRoad->fnAddPoint(poPoint);
        }
        return poRoad;
    }

    std::vector<Scene_TPointer<CWaypoint>> m_vecWaypoints;
    CRoadNetwork m_oNetwork;
    float m_fWaypointsLength = 0.0f;
    float m_fProfileLength = 0.0f;
};

// Expects two points to lie within _fTolerance of each other, coordinate by coordinate.
inline void fnExpectNear(const Scene_CPoint3& _roActual, const Scene_CPoint3& _roExpected, float _fTolerance)
{
    EXPECT_NEAR(_roActual.x, _roExpected.x, _fTolerance);
    EXPECT_NEAR(_roActual.y, _roExpected.y, _fTolerance);
    EXPECT_NEAR(_roActual.z, _roExpected.z, _fTolerance);
}
