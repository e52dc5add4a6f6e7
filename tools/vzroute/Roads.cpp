// The roads of a stage file: the race road through every waypoint, its towns and villages, and
// the Nationale it may cross at a village.
#include "Roads.h"

#include "core/tools/Random.h"
#include "stage/Monument.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Top-view units: a tenth of a metre... of the profile's, so 100 a kilometre.
constexpr double s_dKm = 100.0;
// The room a village keeps from the waypoints around it, and the reach of a crossing road on
// either side of its village.
constexpr double s_dVillageRoom = 3.0 * s_dKm;
constexpr double s_dCrossingReach = 3.0 * s_dKm;
// The finish town's map reaches back as far as the town's size along the road (10 km for a
// large city): villages keep clear of it, with the room of their own map.
constexpr double s_dVillageEndRoom = 12.0 * s_dKm;
// The size of a town of each kind (none, locality, village, small, medium, large) along the
// road, as the stage build takes it, and the road it appends past the finish.
constexpr std::array<double, 6> s_adCitySize = {0.0, 100.0, 200.0, 400.0, 600.0, 1000.0};
constexpr double s_dRunOut = 200.0;
// How far a circuit's closing leg runs on past its corners.
constexpr double s_dCircuitSideRoad = 0.3 * s_dKm;
// The road a start or finish town's streets leave before the line's next waypoint.
constexpr double s_dEndTownRoom = 0.5 * s_dKm;
// The share of a town's size the stage build keeps clear of plain road points past its middle.
constexpr double s_dTownClearance = 0.7;
// How far past a circuit town's room a waypoint next to it is moved, as a share of the room.
constexpr double s_dCircuitPush = 1.1;
// Road types of the stage file.
constexpr int s_iNationale = 0;
constexpr int s_iLocale = 2;

double fnGrid(double _dValue) { return std::floor(_dValue / 0.005 + 0.5) * 0.005; }

std::string fnCoordinates(double _dX, double _dY)
{
    char acText[96];
    std::snprintf(acText, sizeof(acText), "x=\"%.3f\" y=\"%.3f\"", _dX, _dY);
    return acText;
}

// A waypoint of the stage, and the town it holds.
struct SWaypoint
{
    double m_dX = 0.0;
    double m_dY = 0.0;
    bool m_bCorner = false; // a bend of the top view's line
    int m_iKind = 0;
    std::string m_strMap;
    std::string m_strName;
    bool m_bRoundabout = false;
    int m_iMonument = 0;
};

// A map of that kind drawn from the table; empty when the kind has none.
std::string fnDrawMap(const Vzr_SCityMaps& _roMaps, int _iKind, CRandomUnique& _roRandom)
{
    const std::vector<Vzr_SCityMap>& rvMaps = _roMaps.m_avKinds[static_cast<std::size_t>(_iKind)];
    if (rvMaps.empty())
        return std::string();
    return rvMaps[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(0, static_cast<int>(rvMaps.size()) - 1))].m_strName + ".xml";
}

// The shortest map of that kind (the first of them), for a stage with little room.
std::string fnShortestMap(const Vzr_SCityMaps& _roMaps, int _iKind)
{
    const std::vector<Vzr_SCityMap>& rvMaps = _roMaps.m_avKinds[static_cast<std::size_t>(_iKind)];
    const auto itShortest = std::min_element(rvMaps.begin(), rvMaps.end(),
                                             [](const Vzr_SCityMap& a, const Vzr_SCityMap& b) { return a.m_iLength < b.m_iLength; });
    return itShortest == rvMaps.end() ? std::string() : itShortest->m_strName + ".xml";
}

// How far along the road from its end waypoint a start or finish town's streets reach: the
// stage build lays the town's middle half the town's size into the road (no further than a
// quarter of the stage with the 200 of road past its finish), its through road on either
// side of it.
double fnEndTownReach(const SWaypoint& _roTown, double _dStageLength, const Vzr_SCityMaps& _roMaps)
{
    const double dSize = _roTown.m_iKind >= 0 && static_cast<std::size_t>(_roTown.m_iKind) < s_adCitySize.size()
                             ? s_adCitySize[static_cast<std::size_t>(_roTown.m_iKind)]
                             : 0.0;
    const double dMiddle = std::min(dSize * 0.5, (_dStageLength + s_dRunOut) * 0.25);
    double dHalfMap = 0.0;
    if (_roTown.m_iKind > 0 && static_cast<std::size_t>(_roTown.m_iKind) < _roMaps.m_avKinds.size())
        for (const Vzr_SCityMap& roMap : _roMaps.m_avKinds[static_cast<std::size_t>(_roTown.m_iKind)])
            if (roMap.m_strName + ".xml" == _roTown.m_strMap)
                dHalfMap = roMap.m_iLength / 10.0 * 0.5;
    return dMiddle + dHalfMap;
}

// How far from its end waypoint a start or finish town keeps the road's plain points: the stage
// build checks that they stand more than 0.7 of the town's size from every point of the town,
// and the town's map puts such points along the road as far as its streets reach (a plain point
// nearer than that to any of them is reported as too close to the town).
double fnEndTownClearance(const SWaypoint& _roTown, double _dStageLength, const Vzr_SCityMaps& _roMaps)
{
    const double dSize = _roTown.m_iKind >= 0 && static_cast<std::size_t>(_roTown.m_iKind) < s_adCitySize.size()
                             ? s_adCitySize[static_cast<std::size_t>(_roTown.m_iKind)]
                             : 0.0;
    return fnEndTownReach(_roTown, _dStageLength, _roMaps) + dSize * s_dTownClearance;
}

// The room a plain waypoint keeps from an end town: out of its streets and of the clearance the
// stage build checks, with the room the road needs to leave them.
double fnEndTownRoom(const SWaypoint& _roTown, double _dStageLength, const Vzr_SCityMaps& _roMaps)
{
    return fnEndTownClearance(_roTown, _dStageLength, _roMaps) + s_dEndTownRoom;
}

// A plain waypoint within an end town's reach, or short of the room the road needs to leave
// it, would stand in the town's streets or on their last point and bend the road back on
// itself: such waypoints go (on a short time trial the line runs straighter between its towns).
void fnClearEndTowns(std::vector<SWaypoint>& _rvWaypoints, double _dLength, const Vzr_SCityMaps& _roMaps)
{
    if (_rvWaypoints.size() < 3)
        return;
    const double dStartReach = fnEndTownRoom(_rvWaypoints.front(), _dLength, _roMaps);
    const double dFinishReach = fnEndTownRoom(_rvWaypoints.back(), _dLength, _roMaps);
    std::vector<SWaypoint> vKept{_rvWaypoints.front()};
    double dAlong = 0.0;
    for (std::size_t i = 1; i + 1 < _rvWaypoints.size(); ++i)
    {
        const SWaypoint& a = _rvWaypoints[i - 1];
        const SWaypoint& b = _rvWaypoints[i];
        dAlong += std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY);
        if (b.m_iKind != 0 || (dAlong > dStartReach && _dLength - dAlong > dFinishReach))
            vKept.push_back(b);
    }
    vKept.push_back(_rvWaypoints.back());
    _rvWaypoints = std::move(vKept);
}

// A circuit's town is its start and its finish. The stage build measures the loop in the lap's
// length, so the room a plain waypoint keeps from the town is the lap's room scaled by the loop's
// length over the lap's: the plain waypoint nearest the town along the loop, either way, goes
// while one is within that room and the loop keeps three waypoints; one still within it then
// moves away from the town.
void fnClearCircuitTown(std::vector<SWaypoint>& _rvWaypoints, const Vzr_SCityMaps& _roMaps)
{
    const auto fnLoop = [](const std::vector<SWaypoint>& _rvPoints) {
        std::vector<double> vAlong = {0.0};
        for (std::size_t i = 1; i <= _rvPoints.size(); ++i)
        {
            const SWaypoint& a = _rvPoints[i - 1];
            const SWaypoint& b = _rvPoints[i % _rvPoints.size()];
            vAlong.push_back(vAlong.back() + std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY));
        }
        return vAlong;
    };
    if (_rvWaypoints.size() < 3)
        return;
    const double dLap = fnLoop(_rvWaypoints).back();
    const double dLapRoom = fnEndTownRoom(_rvWaypoints.front(), dLap, _roMaps);
    for (;;)
    {
        const std::vector<double> vAlong = fnLoop(_rvWaypoints);
        const double dLoop = vAlong.back();
        const double dRoom = dLapRoom * dLoop / dLap;
        std::size_t uiNearest = 0;
        double dNearest = dRoom;
        for (std::size_t i = 1; i < _rvWaypoints.size(); ++i)
        {
            const double dAway = std::min(vAlong[i], dLoop - vAlong[i]);
            if (_rvWaypoints[i].m_iKind == 0 && dAway < dNearest)
            {
                uiNearest = i;
                dNearest = dAway;
            }
        }
        if (uiNearest == 0)
            return;
        if (_rvWaypoints.size() <= 3)
            break;
        _rvWaypoints.erase(_rvWaypoints.begin() + static_cast<std::ptrdiff_t>(uiNearest));
    }
    const std::size_t n = _rvWaypoints.size();
    const double dRoom = dLapRoom * fnLoop(_rvWaypoints).back() / dLap;
    const SWaypoint& roTown = _rvWaypoints.front();
    for (const std::size_t i : {std::size_t{1}, n - 1})
    {
        SWaypoint& roPoint = _rvWaypoints[i];
        const double dDistance = std::hypot(roPoint.m_dX - roTown.m_dX, roPoint.m_dY - roTown.m_dY);
        if (roPoint.m_iKind != 0 || dDistance <= 0.0 || dDistance > dRoom)
            continue;
        const double dScale = dRoom * s_dCircuitPush / dDistance;
        roPoint.m_dX = fnGrid(roTown.m_dX + (roPoint.m_dX - roTown.m_dX) * dScale);
        roPoint.m_dY = fnGrid(roTown.m_dY + (roPoint.m_dY - roTown.m_dY) * dScale);
    }
}

// The villages along the line, one every 15 to 40 km: a corner near the place draws the
// village onto it, else it becomes a waypoint of its own where it has room.
void fnPlaceVillages(std::vector<SWaypoint>& _rvWaypoints, const Vzr_SCityMaps& _roMaps, CRandomUnique& _roRandom)
{
    std::vector<double> vDistances = {0.0};
    for (std::size_t i = 1; i < _rvWaypoints.size(); ++i)
        vDistances.push_back(vDistances.back() + std::hypot(_rvWaypoints[i].m_dX - _rvWaypoints[i - 1].m_dX,
                                                            _rvWaypoints[i].m_dY - _rvWaypoints[i - 1].m_dY));
    const double dTotal = vDistances.back();
    std::vector<SWaypoint> vOut = _rvWaypoints;
    // (index in the line, village) for new waypoints, inserted once all are drawn.
    std::vector<std::pair<std::size_t, SWaypoint>> vNew;
    for (double s = _roRandom.m_fn_iGetIntRange(15, 40) * s_dKm; s < dTotal - s_dVillageEndRoom; s += _roRandom.m_fn_iGetIntRange(15, 40) * s_dKm)
    {
        const int iKind = _roRandom.m_fn_iGetIntRange(1, 2);
        std::size_t i = 0;
        while (i + 2 < vDistances.size() && vDistances[i + 1] <= s)
            ++i;
        SWaypoint oVillage;
        oVillage.m_iKind = iKind;
        oVillage.m_strMap = fnDrawMap(_roMaps, iKind, _roRandom);
        // A corner of the line near the place (never the start or the finish).
        std::size_t uiCorner = 0;
        for (std::size_t c = 1; c + 1 < vDistances.size(); ++c)
            if (std::fabs(vDistances[c] - s) < s_dVillageRoom && vDistances[c] < dTotal - s_dVillageEndRoom)
                uiCorner = c;
        if (uiCorner != 0)
        {
            if (vOut[uiCorner].m_iKind == 0)
            {
                oVillage.m_dX = vOut[uiCorner].m_dX;
                oVillage.m_dY = vOut[uiCorner].m_dY;
                oVillage.m_bCorner = true;
                vOut[uiCorner] = oVillage;
            }
            continue;
        }
        if (s - vDistances[i] < s_dVillageRoom || vDistances[i + 1] - s < s_dVillageRoom)
            continue;
        const double t = (s - vDistances[i]) / (vDistances[i + 1] - vDistances[i]);
        oVillage.m_dX = fnGrid(_rvWaypoints[i].m_dX + (_rvWaypoints[i + 1].m_dX - _rvWaypoints[i].m_dX) * t);
        oVillage.m_dY = fnGrid(_rvWaypoints[i].m_dY + (_rvWaypoints[i + 1].m_dY - _rvWaypoints[i].m_dY) * t);
        vNew.emplace_back(i + 1, oVillage);
    }
    // From the end, so that the indices before stay true.
    for (auto it = vNew.rbegin(); it != vNew.rend(); ++it)
        vOut.insert(vOut.begin() + static_cast<std::ptrdiff_t>(it->first), it->second);
    _rvWaypoints = std::move(vOut);
}

std::string fnPointText(const SWaypoint& _roPoint, int _iID, int _iWaypoint, int _iIntersection)
{
    std::string strText = "            <point " + fnCoordinates(_roPoint.m_dX, _roPoint.m_dY) + " ID=\"" + std::to_string(_iID) + "\"";
    if (_iWaypoint != 0)
        strText += " waypoint=\"" + std::to_string(_iWaypoint) + "\"";
    if (_roPoint.m_iKind != 0)
    {
        strText += " city=\"" + std::to_string(_roPoint.m_iKind) + "\"";
        if (!_roPoint.m_strMap.empty())
            strText += " city_xml=\"" + _roPoint.m_strMap + "\"";
        if (!_roPoint.m_strName.empty())
            strText += " city_name=\"" + Vzr_fnXmlText(_roPoint.m_strName) + "\"";
    }
    if (_roPoint.m_bRoundabout)
        strText += " roundabout=\"1\"";
    if (_iIntersection != 0)
        strText += " intersect_road=\"" + std::to_string(_iIntersection) + "\"";
    if (_roPoint.m_iMonument != 0)
        strText += " monument=\"" + std::to_string(_roPoint.m_iMonument) + "\"";
    return strText + "/>\n";
}

SWaypoint fnPlain(double _dX, double _dY)
{
    SWaypoint oPoint;
    oPoint.m_dX = fnGrid(_dX);
    oPoint.m_dY = fnGrid(_dY);
    return oPoint;
}

// The roads of a circuit: the race road round the lap from the far end of the closing leg to
// its near end, then the closing leg, which runs on past both corners (a side road the race
// leaves there): the race road's two ends meet it between its ends, as a road that ends on
// another meets it, never end to end.
std::string fnCircuitRoads(const std::vector<SWaypoint>& _vWaypoints, int _iType)
{
    const std::size_t n = _vWaypoints.size();
    auto fnLegLength = [&](std::size_t _i) {
        const SWaypoint& a = _vWaypoints[_i];
        const SWaypoint& b = _vWaypoints[(_i + 1) % n];
        return std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY);
    };
    // Never a leg of the start town; one between two plain waypoints when there is one.
    std::size_t uiLeg = 1;
    bool bPlain = false;
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        const bool bThisPlain = _vWaypoints[i].m_iKind == 0 && _vWaypoints[i + 1].m_iKind == 0;
        if ((bThisPlain && !bPlain) || (bThisPlain == bPlain && fnLegLength(i) > fnLegLength(uiLeg)))
        {
            uiLeg = i;
            bPlain = bThisPlain;
        }
    }
    const int iRaceRoadFirst = 1;
    const int iRaceRoadLast = static_cast<int>(n);
    // The closing leg's first point is its side road's far end.
    const int iLegFirst = iRaceRoadLast + 2;
    const int iLegLast = iLegFirst + 1;
    std::string strRoads = "    <roads>\n        <road ID=\"1\" type=\"" + std::to_string(_iType) + "\">\n";
    int iNextID = 1;
    for (std::size_t k = 0; k < n; ++k)
    {
        const std::size_t i = (uiLeg + 1 + k) % n;
        const int iID = iNextID++;
        const int iMeets = iID == iRaceRoadFirst ? iLegLast : (iID == iRaceRoadLast ? iLegFirst : 0);
        strRoads += fnPointText(_vWaypoints[i], iID, static_cast<int>(i) + 1, iMeets);
    }
    strRoads += "        </road>\n        <road ID=\"2\" type=\"" + std::to_string(_iType) + "\">\n";
    const SWaypoint& roFrom = _vWaypoints[uiLeg];
    const SWaypoint& roTo = _vWaypoints[uiLeg + 1];
    const double dLeg = std::max(fnLegLength(uiLeg), 1.0);
    const double dUx = (roTo.m_dX - roFrom.m_dX) / dLeg;
    const double dUy = (roTo.m_dY - roFrom.m_dY) / dLeg;
    strRoads += fnPointText(fnPlain(roFrom.m_dX - dUx * s_dCircuitSideRoad, roFrom.m_dY - dUy * s_dCircuitSideRoad), iNextID++, 0, 0);
    strRoads += fnPointText(fnPlain(roFrom.m_dX, roFrom.m_dY), iNextID++, static_cast<int>(uiLeg) + 1, iRaceRoadLast);
    strRoads += fnPointText(fnPlain(roTo.m_dX, roTo.m_dY), iNextID++, static_cast<int>(uiLeg) + 2, iRaceRoadFirst);
    strRoads += fnPointText(fnPlain(roTo.m_dX + dUx * s_dCircuitSideRoad, roTo.m_dY + dUy * s_dCircuitSideRoad), iNextID++, 0, 0);
    return strRoads + "        </road>\n";
}

} // namespace

std::string Vzr_fnXmlText(const std::string& _strText)
{
    std::string strOut;
    for (char c : _strText)
    {
        switch (c)
        {
        case '&': strOut += "&amp;"; break;
        case '<': strOut += "&lt;"; break;
        case '>': strOut += "&gt;"; break;
        case '"': strOut += "&quot;"; break;
        default: strOut += c;
        }
    }
    return strOut;
}

std::string Vzr_fnTopAndRoads(const std::vector<std::pair<double, double>>& _vLine, bool _bCircuit, const Vzr_SStageTowns& _roTowns,
                              const Vzr_SCityMaps& _roMaps, CRandomUnique& _roRandom)
{
    std::vector<SWaypoint> vWaypoints;
    for (const auto& [dX, dY] : _vLine)
        vWaypoints.push_back(fnPlain(dX, dY));
    fnPlaceVillages(vWaypoints, _roMaps, _roRandom);
    std::size_t n = vWaypoints.size();

    // The towns at the ends: the bigger ones only where the stage has the room.
    double dLength = 0.0;
    for (std::size_t i = 1; i < n; ++i)
        dLength += std::hypot(vWaypoints[i].m_dX - vWaypoints[i - 1].m_dX, vWaypoints[i].m_dY - vWaypoints[i - 1].m_dY);
    const int iLargest = dLength < 40.0 * s_dKm ? 3 : 5;
    auto fnTown = [&](SWaypoint& _roTown, const std::string& _strName) {
        _roTown.m_iKind = _roRandom.m_fn_iGetIntRange(3, iLargest);
        _roTown.m_strMap = fnDrawMap(_roMaps, _roTown.m_iKind, _roRandom);
        // A short time trial keeps its two towns apart.
        if (dLength < 20.0 * s_dKm)
            _roTown.m_strMap = fnShortestMap(_roMaps, _roTown.m_iKind);
        _roTown.m_strName = _strName;
    };
    fnTown(vWaypoints.front(), _roTowns.m_strStart);
    if (!_bCircuit)
    {
        fnTown(vWaypoints.back(), _roTowns.m_strFinish);
        fnClearEndTowns(vWaypoints, dLength, _roMaps);
    }
    else
        fnClearCircuitTown(vWaypoints, _roMaps);
    n = vWaypoints.size();

    // A crossing at one of the villages, about one stage in three. The crossing road's plain ends
    // lie as far as its reach from the village, in any direction: a village nearer an end town
    // than that and the town's room would put them among the town's streets or within the
    // clearance the stage build checks, and crosses no road.
    std::vector<std::size_t> vVillages;
    const auto fnClearOf = [&](const SWaypoint& _roVillage, const SWaypoint& _roTown) {
        return std::hypot(_roVillage.m_dX - _roTown.m_dX, _roVillage.m_dY - _roTown.m_dY) >
               fnEndTownRoom(_roTown, dLength, _roMaps) + s_dCrossingReach;
    };
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (vWaypoints[i].m_iKind != 0 && fnClearOf(vWaypoints[i], vWaypoints.front()) && fnClearOf(vWaypoints[i], vWaypoints.back()))
            vVillages.push_back(i);
    std::size_t uiCrossing = 0;
    if (!_bCircuit && !vVillages.empty() && _roRandom.m_fn_iGetIntRange(0, 2) == 0)
    {
        uiCrossing = vVillages[static_cast<std::size_t>(_roRandom.m_fn_iGetIntRange(0, static_cast<int>(vVillages.size()) - 1))];
        SWaypoint& roVillage = vWaypoints[uiCrossing];
        roVillage.m_iKind = 2;
        roVillage.m_strMap = fnDrawMap(_roMaps, 2, _roRandom);
        // The race turns into the crossing road at a corner, over a roundabout.
        roVillage.m_bRoundabout = roVillage.m_bCorner;
    }
    const bool bTurn = uiCrossing != 0 && vWaypoints[uiCrossing].m_bCorner;
    const bool bMonument = !_bCircuit && _roTowns.m_iFinishMonument > 0 && _roTowns.m_iFinishMonument < STAGE_NUM_MONUMENTS;
    if (bMonument)
    {
        // The monument is the finish's scenery: the finish point is no town of its own (the
        // town is drawn all the same, so that the stages after draw as before).
        SWaypoint& roFinish = vWaypoints.back();
        roFinish.m_iMonument = _roTowns.m_iFinishMonument;
        roFinish.m_iKind = 0;
        roFinish.m_strMap.clear();
    }
    const bool bStartMonument = !_bCircuit && _roTowns.m_iStartMonument > 0 && _roTowns.m_iStartMonument < STAGE_NUM_MONUMENTS;
    if (bStartMonument)
    {
        // So is the start's: the race leaves from the monument, the town drawn all the same.
        SWaypoint& roStart = vWaypoints.front();
        roStart.m_iMonument = _roTowns.m_iStartMonument;
        roStart.m_iKind = 0;
        roStart.m_strMap.clear();
    }
    const int iRaceRoad = _roTowns.m_bLocale ? s_iLocale : s_iNationale;
    const int iFinishRoad = bMonument ? g_aiMonumentRoadTypes[_roTowns.m_iFinishMonument] : -1;
    // The road the race leaves on is of the start monument's type, the one it finishes on of
    // the finish monument's (the outline keeps them alike when one road holds both).
    const int iFirstRoad = bStartMonument ? g_aiMonumentRoadTypes[_roTowns.m_iStartMonument] : !bTurn && bMonument ? iFinishRoad : iRaceRoad;

    std::string strTop = "    <top>\n";
    for (std::size_t i = 0; i < n; ++i)
        strTop += "        <point " + fnCoordinates(vWaypoints[i].m_dX, vWaypoints[i].m_dY) + " waypoint=\"" + std::to_string(i + 1) + "\"/>\n";
    strTop += "    </top>\n";

    // A circuit's road closes on itself, which one road cannot do: the race road goes round
    // from the end of one leg to its start, and a road of its own rides that leg and runs on
    // past it, the race road's two ends meeting it between its ends. The leg is the longest
    // between two waypoints without a town.
    if (_bCircuit && n >= 3)
        return strTop + fnCircuitRoads(vWaypoints, _roTowns.m_bLocale ? s_iLocale : s_iNationale) + "    </roads>\n";

    // The race road holds every waypoint, or those up to the turn and then goes on straight;
    // the crossing road's middle point meets the village's.
    int iNextID = 1;
    const std::size_t uiLast = bTurn ? uiCrossing : n - 1;
    const int iVillageID = static_cast<int>(uiCrossing) + 1;
    const int iCrossingID = static_cast<int>(uiLast) + 2 + (bTurn ? 1 : 0) + 1;
    std::string strRoads = "    <roads>\n        <road ID=\"1\" type=\"" + std::to_string(iFirstRoad) + "\">\n";
    for (std::size_t i = 0; i <= uiLast; ++i)
        strRoads += fnPointText(vWaypoints[i], iNextID++, static_cast<int>(i) + 1, uiCrossing != 0 && i == uiCrossing ? iCrossingID : 0);
    if (bTurn)
    {
        const SWaypoint& a = vWaypoints[uiCrossing - 1];
        const SWaypoint& c = vWaypoints[uiCrossing];
        const double dIn = std::hypot(c.m_dX - a.m_dX, c.m_dY - a.m_dY);
        strRoads += fnPointText(fnPlain(c.m_dX + (c.m_dX - a.m_dX) / dIn * s_dCrossingReach, c.m_dY + (c.m_dY - a.m_dY) / dIn * s_dCrossingReach),
                                iNextID++, 0, 0);
    }
    strRoads += "        </road>\n";
    if (uiCrossing != 0)
    {
        const SWaypoint& c = vWaypoints[uiCrossing];
        const SWaypoint& b = vWaypoints[uiCrossing + 1];
        const SWaypoint& a = vWaypoints[uiCrossing - 1];
        strRoads += "        <road ID=\"2\" type=\"" + std::to_string(bTurn && bMonument ? iFinishRoad : s_iNationale) + "\">\n";
        SWaypoint oMiddle = fnPlain(c.m_dX, c.m_dY);
        if (bTurn)
        {
            // From behind the corner, then on with the race.
            const double dOut = std::hypot(b.m_dX - c.m_dX, b.m_dY - c.m_dY);
            strRoads += fnPointText(fnPlain(c.m_dX - (b.m_dX - c.m_dX) / dOut * s_dCrossingReach, c.m_dY - (b.m_dY - c.m_dY) / dOut * s_dCrossingReach),
                                    iNextID++, 0, 0);
            strRoads += fnPointText(oMiddle, iNextID++, static_cast<int>(uiCrossing) + 1, iVillageID);
            for (std::size_t i = uiCrossing + 1; i < n; ++i)
                strRoads += fnPointText(vWaypoints[i], iNextID++, static_cast<int>(i) + 1, 0);
        }
        else
        {
            // Across the race road, square to it.
            const double dX = b.m_dX - a.m_dX;
            const double dY = b.m_dY - a.m_dY;
            const double d = std::hypot(dX, dY);
            strRoads += fnPointText(fnPlain(c.m_dX + dY / d * s_dCrossingReach, c.m_dY - dX / d * s_dCrossingReach), iNextID++, 0, 0);
            strRoads += fnPointText(oMiddle, iNextID++, static_cast<int>(uiCrossing) + 1, iVillageID);
            strRoads += fnPointText(fnPlain(c.m_dX - dY / d * s_dCrossingReach, c.m_dY + dX / d * s_dCrossingReach), iNextID++, 0, 0);
        }
        strRoads += "        </road>\n";
    }
    return strTop + strRoads + "    </roads>\n";
}
