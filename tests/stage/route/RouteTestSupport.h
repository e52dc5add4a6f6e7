// Test support of the section geometry: builders of straight, cornered and curved sections and
// the reports raised.
#pragma once

#include "stage/route/RoadBuilder.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

class RouteReports
{
public:
    bool m_fn_bRaised(const std::string& _strMessage) const { return m_oLog.m_fn_bContains("ASSERT ! " + _strMessage); }
    std::size_t m_fn_uiCount() const { return m_oLog.m_fn_uiCount("ASSERT ! "); }

private:
    LogCapture m_oLog;
};

// A profile of that length climbing _fSlope: (0, distance, altitude) every 10 units.
inline std::vector<Scene_CPoint3> fnProfile(float _fLength, float _fSlope = 0.0f)
{
    std::vector<Scene_CPoint3> vecProfile;
    const int iSteps = std::max(1, static_cast<int>(_fLength / 10.0f));
    for (int i = 0; i <= iSteps; ++i)
    {
        const float d = _fLength * static_cast<float>(i) / static_cast<float>(iSteps);
        vecProfile.push_back({0.0f, d, d * _fSlope});
    }
    return vecProfile;
}

// Points on an arc of that radius turning _fDegrees from the origin, heading +x, turning left.
inline std::vector<Scene_CPoint3> fnArc(float _fRadius, float _fDegrees, int _iPoints)
{
    std::vector<Scene_CPoint3> vecPoints;
    const float fTurn = _fDegrees * std::numbers::pi_v<float> / 180.0f;
    for (int i = 0; i < _iPoints; ++i)
    {
        const float a = fTurn * static_cast<float>(i) / static_cast<float>(_iPoints - 1);
        vecPoints.push_back({_fRadius * std::sin(a), _fRadius * (1.0f - std::cos(a)), 0.0f});
    }
    return vecPoints;
}

// A section of that road type with its splines built over the control points (none: along x)
// and the profile.
inline Scene_TPointer<RoadBuilder> fnSection(int _iRoadType, const std::vector<Scene_CPoint3>& _vecControls,
                                             const std::vector<Scene_CPoint3>& _vecProfile)
{
    Scene_TPointer<RoadBuilder> spBuilder = new RoadBuilder();
    spBuilder->m_iRoadType = _iRoadType;
    spBuilder->fnSetControlPoints(_vecControls);
    spBuilder->fnSetProfile(_vecProfile, false, false, 0, 0, 0, 0, 0);
    spBuilder->fnBuildSplines();
    return spBuilder;
}

// The plan distance between two points.
inline float fnPlanDistance(const Scene_CPoint3& _roA, const Scene_CPoint3& _roB)
{
    return std::hypot(_roA.x - _roB.x, _roA.y - _roB.y);
}
