// City maps from their tables: reading "<kind>.tsv" and writing each map as a small stage file
// (version 3): a profile as long as its waypoint line, the waypoints the race follows through
// the town, road 0 the through road from side to side, road 1 the crossing road of a crossing
// map, then the side streets. Positions are in top-view units of ten metres.
#include "CityMaps.h"

#include "TableLines.h"
#include "ToolOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

const char* const s_aszKinds[] = {"", "Locality", "Village", "Small", "Medium", "Large"};
const char* const s_aszCorners[] = {"left0", "right0", "left1", "right1"};
// Where side streets may leave the through road, in metres. The road builder keeps 200 m of
// road clear on each side of a junction before it bends into the crossing: a street keeps more
// than twice that from the road's ends, and is itself longer than that, or the stretch between
// would have no length left; the margins leave room for the stage build's rescaling of the map.
constexpr int s_iStreetEndRoom = 450;
constexpr int s_iStreetShortest = 250;
constexpr int s_iStreetLongest = 1000;
// Between two junctions (the crossing at a crossing map's middle among them) the race rides
// what is left of the stretch and the bends that join it to the next: 600 m keep it a road.
constexpr int s_iStreetGap = 600;
// In localities and villages the road also runs flat into a square corner for up to 620 m on
// each side of it, so that two junctions of their through road would need more than a
// kilometre and a quarter between them: they have one side street at most, and none where the
// through road crosses another road.
constexpr std::size_t s_uiVillageStreets = 1;
bool fnIsVillage(int _iKind) { return _iKind <= 2; }

bool fnParseInt(const std::string& _strText, int* _piValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_piValue);
    return !_strText.empty() && oResult.ec == std::errc() && oResult.ptr == szEnd;
}

std::vector<std::string> fnSplit(const std::string& _strText, char _cSeparator)
{
    std::vector<std::string> vParts;
    std::size_t uiStart = 0;
    for (;;)
    {
        const std::size_t uiEnd = _strText.find(_cSeparator, uiStart);
        vParts.push_back(_strText.substr(uiStart, uiEnd - uiStart));
        if (uiEnd == std::string::npos)
            return vParts;
        uiStart = uiEnd + 1;
    }
}

bool fnFail(const Vzr_STableLine& _roLine, const std::string& _strReason, std::string* _pstrError)
{
    *_pstrError = _roLine.m_strFile + ":" + std::to_string(_roLine.m_iLine) + ": " + _strReason;
    return false;
}

bool fnReadStreets(const Vzr_STableLine& _roLine, const std::string& _strText, int _iKind, Vzr_SCityMap* _poMap, std::string* _pstrError)
{
    if (_strText == "-")
        return true;
    const int iHalf = _poMap->m_iLength / 2;
    for (const std::string& strStreet : fnSplit(_strText, ','))
    {
        const std::vector<std::string> vParts = fnSplit(strStreet, ':');
        Vzr_SSideStreet oStreet;
        if (vParts.size() != 4 || !fnParseInt(vParts[0], &oStreet.m_iOffset) || (vParts[1] != "left" && vParts[1] != "right") ||
            !fnParseInt(vParts[2], &oStreet.m_iLength) || !fnParseInt(vParts[3], &oStreet.m_iAngle))
            return fnFail(_roLine, "a street reads offset:left|right:length:angle, not \"" + strStreet + "\"", _pstrError);
        oStreet.m_bLeft = vParts[1] == "left";
        if (std::abs(oStreet.m_iOffset) < s_iStreetGap || std::abs(oStreet.m_iOffset) > iHalf - s_iStreetEndRoom)
            return fnFail(_roLine, "a street leaves " + std::to_string(s_iStreetGap) + " m at least from the middle and " +
                                       std::to_string(s_iStreetEndRoom) + " m from the ends", _pstrError);
        if (oStreet.m_iLength < s_iStreetShortest || oStreet.m_iLength > s_iStreetLongest)
            return fnFail(_roLine, "a street is " + std::to_string(s_iStreetShortest) + " to " + std::to_string(s_iStreetLongest) + " m long",
                          _pstrError);
        if (oStreet.m_iAngle < 20 || oStreet.m_iAngle > 160)
            return fnFail(_roLine, "a street leaves at 20 to 160 degrees", _pstrError);
        for (const Vzr_SSideStreet& roOther : _poMap->m_vStreets)
            if (std::abs(roOther.m_iOffset - oStreet.m_iOffset) < s_iStreetGap)
                return fnFail(_roLine, "two streets leave " + std::to_string(s_iStreetGap) + " m apart at least", _pstrError);
        _poMap->m_vStreets.push_back(oStreet);
        if (fnIsVillage(_iKind) && _poMap->m_vStreets.size() > s_uiVillageStreets)
            return fnFail(_roLine, "a locality or a village has one side street at most", _pstrError);
    }
    return true;
}

bool fnReadLine(const Vzr_STableLine& _roLine, int _iKind, Vzr_SCityMap* _poMap, std::string* _pstrError)
{
    const std::vector<std::string>& v = _roLine.m_vFields;
    if (v.size() != 5)
        return fnFail(_roLine, "a line holds a name, a length, streets, corners and a side", _pstrError);
    _poMap->m_strName = v[0];
    if (v[0].empty() || !std::all_of(v[0].begin(), v[0].end(), [](char _c) {
            return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_';
        }))
        return fnFail(_roLine, "a map is named by letters, digits and '_'", _pstrError);
    if (!fnParseInt(v[1], &_poMap->m_iLength) || _poMap->m_iLength < 200 || _poMap->m_iLength > 10000)
        return fnFail(_roLine, "a through road is 200 to 10000 m long", _pstrError);
    if (!fnReadStreets(_roLine, v[2], _iKind, _poMap, _pstrError))
        return false;
    // A town's junctions take the town library's own corners, which have no kind: the corner
    // buildings are a locality's or a village's.
    if (v[3] != "-" && !fnIsVillage(_iKind))
        return fnFail(_roLine, "a town takes its own corners: corner buildings are a locality's or a village's", _pstrError);
    if (v[3] != "-")
        for (const std::string& strCorner : fnSplit(v[3], ','))
        {
            const auto itCorner = std::find(std::begin(s_aszCorners), std::end(s_aszCorners), strCorner);
            if (itCorner == std::end(s_aszCorners))
                return fnFail(_roLine, "a corner is left0, right0, left1 or right1, not \"" + strCorner + "\"", _pstrError);
            _poMap->m_abCorners[static_cast<std::size_t>(itCorner - std::begin(s_aszCorners))] = true;
        }
    if (v[4] != "both" && v[4] != "left" && v[4] != "right")
        return fnFail(_roLine, "a side is both, left or right", _pstrError);
    _poMap->m_strSide = v[4] == "both" ? std::string() : v[4];
    return true;
}

// A coordinate in top-view units (ten metres) on the stage grid.
std::string fnCoordinate(double _dMetres)
{
    const double dValue = std::floor(_dMetres / 10.0 / 0.005 + 0.5) * 0.005;
    char acText[32];
    std::snprintf(acText, sizeof(acText), "%.3f", dValue == 0.0 ? 0.0 : dValue);
    return acText;
}

// What one map file is made of: the through road's layout with or without a crossing, for the
// race going straight on or turning left into the crossing road, whole or as a finish.
enum EShape
{
    eShape_Plain,
    eShape_CrossingStraight,
    eShape_CrossingTurn,
    eShape_Finish,
};

struct SPoint
{
    double m_dX = 0.0;
    double m_dY = 0.0;
    std::string m_strAttributes;
};

std::string fnRoadText(int _iType, const std::vector<SPoint>& _vPoints, int& _riNextID)
{
    std::string strText = "        <road type=\"" + std::to_string(_iType) + "\">\n";
    for (const SPoint& roPoint : _vPoints)
        strText += "            <point x=\"" + fnCoordinate(roPoint.m_dX) + "\" y=\"" + fnCoordinate(roPoint.m_dY) + "\" ID=\"" +
                   std::to_string(_riNextID++) + "\"" + roPoint.m_strAttributes + "/>\n";
    return strText + "        </road>\n";
}

std::string fnMapText(const Vzr_SCityMap& _roMap, int _iKind, EShape _eShape)
{
    const bool bCrossing = _eShape == eShape_CrossingStraight || _eShape == eShape_CrossingTurn;
    const bool bTurn = _eShape == eShape_CrossingTurn;
    const double dHalf = _roMap.m_iLength / 2.0;
    // The streets of the map: a finish keeps its last stretch clear, a crossing the streets
    // that would meet the crossing road.
    std::vector<const Vzr_SSideStreet*> vStreets;
    for (const Vzr_SSideStreet& roStreet : _roMap.m_vStreets)
    {
        const double dEndX = roStreet.m_iOffset + roStreet.m_iLength * std::cos(roStreet.m_iAngle * M_PI / 180.0);
        if (_eShape == eShape_Finish && roStreet.m_iOffset > 0)
            continue;
        if (bCrossing && (fnIsVillage(_iKind) || dEndX * roStreet.m_iOffset <= 0.0 || std::fabs(dEndX) < 30.0))
            continue;
        vStreets.push_back(&roStreet);
    }
    std::sort(vStreets.begin(), vStreets.end(), [](const Vzr_SSideStreet* a, const Vzr_SSideStreet* b) { return a->m_iOffset < b->m_iOffset; });

    // Waypoints in race order: along the through road, or into the crossing road at the middle,
    // with one at every junction the race passes, so that a street finds the height of the
    // race where it leaves.
    std::vector<std::pair<double, double>> vWaypoints = {{-dHalf, 0.0}};
    for (const Vzr_SSideStreet* poStreet : vStreets)
        if (!bTurn || poStreet->m_iOffset < 0)
            vWaypoints.emplace_back(poStreet->m_iOffset, 0.0);
    if (bCrossing)
        vWaypoints.emplace_back(0.0, 0.0);
    std::sort(vWaypoints.begin(), vWaypoints.end());
    vWaypoints.emplace_back(bTurn ? 0.0 : dHalf, bTurn ? dHalf : 0.0);
    auto fnWaypoint = [&](double _dX, double _dY) {
        for (std::size_t i = 0; i < vWaypoints.size(); ++i)
            if (vWaypoints[i].first == _dX && vWaypoints[i].second == _dY)
                return " waypoint=\"" + std::to_string(i + 1) + "\"";
        return std::string();
    };
    std::string strCorners;
    for (std::size_t c = 0; c < 4; ++c)
        if (_roMap.m_abCorners[c])
            strCorners += std::string(" corner_building_") + s_aszCorners[c] + "=\"1\"";
    const std::string strSide = _roMap.m_strSide.empty() ? std::string() : " city_side=\"" + _roMap.m_strSide + "\"";

    // Ids: road 0's points first, then road 1's, then the streets'.
    std::vector<SPoint> vRoad0;
    std::vector<double> vXs = {-dHalf, dHalf};
    for (const Vzr_SSideStreet* poStreet : vStreets)
        vXs.push_back(poStreet->m_iOffset);
    if (bCrossing)
        vXs.push_back(0.0);
    std::sort(vXs.begin(), vXs.end());
    int iCentre0 = 0;
    for (const double dX : vXs)
    {
        SPoint oPoint{dX, 0.0, fnWaypoint(dX, 0.0) + strSide};
        const bool bJunction = dX != -dHalf && dX != dHalf && dX != 0.0;
        if (bJunction)
            oPoint.m_strAttributes += strCorners;
        if (bCrossing && dX == 0.0)
            iCentre0 = static_cast<int>(vRoad0.size()) + 1;
        vRoad0.push_back(oPoint);
    }
    const int iCentre1 = static_cast<int>(vRoad0.size()) + 2;
    if (bCrossing)
        vRoad0[static_cast<std::size_t>(iCentre0 - 1)].m_strAttributes += " intersect_road=\"" + std::to_string(iCentre1) + "\"";

    std::string strRoads = "    <roads>\n";
    int iNextID = 1;
    strRoads += fnRoadText(0, vRoad0, iNextID);
    if (bCrossing)
    {
        const std::vector<SPoint> vRoad1 = {{0.0, -dHalf, fnWaypoint(0.0, -dHalf)},
                                            {0.0, 0.0, fnWaypoint(0.0, 0.0) + " intersect_road=\"" + std::to_string(iCentre0) + "\""},
                                            {0.0, dHalf, fnWaypoint(0.0, dHalf)}};
        strRoads += fnRoadText(0, vRoad1, iNextID);
    }
    for (const Vzr_SSideStreet* poStreet : vStreets)
    {
        const double dAngle = poStreet->m_iAngle * M_PI / 180.0;
        const double dSide = poStreet->m_bLeft ? 1.0 : -1.0;
        const std::vector<SPoint> vStreet = {
            {static_cast<double>(poStreet->m_iOffset), 0.0, ""},
            {poStreet->m_iOffset + poStreet->m_iLength * std::cos(dAngle), dSide * poStreet->m_iLength * std::sin(dAngle), ""}};
        strRoads += fnRoadText(2, vStreet, iNextID);
    }
    strRoads += "    </roads>\n";

    double dLine = 0.0;
    for (std::size_t i = 1; i < vWaypoints.size(); ++i)
        dLine += std::hypot(vWaypoints[i].first - vWaypoints[i - 1].first, vWaypoints[i].second - vWaypoints[i - 1].second);
    char acSection[96];
    std::snprintf(acSection, sizeof(acSection), "        <section length=\"%.3f\" slope=\"0\"/>\n", dLine / 1000.0);
    std::string strTop = "    <top>\n";
    for (std::size_t i = 0; i < vWaypoints.size(); ++i)
        strTop += "        <point x=\"" + fnCoordinate(vWaypoints[i].first) + "\" y=\"" + fnCoordinate(vWaypoints[i].second) +
                  "\" waypoint=\"" + std::to_string(i + 1) + "\"/>\n";
    strTop += "    </top>\n";
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<stage>\n    <version name=\"3\"/>\n    <profile>\n" +
           std::string(acSection) + "    </profile>\n" + strTop + strRoads + "</stage>\n";
}

bool fnWriteFile(const std::filesystem::path& _oPath, const std::string& _strText, std::string* _pstrError)
{
    std::error_code oError;
    std::filesystem::create_directories(_oPath.parent_path(), oError);
    std::ofstream oFile(_oPath, std::ios::binary | std::ios::trunc);
    if (!oFile || !(oFile << _strText) || !oFile.flush())
    {
        *_pstrError = _oPath.string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace

const char* Vzr_fnCityKindName(int _iKind) { return _iKind >= 1 && _iKind <= 5 ? s_aszKinds[_iKind] : ""; }

bool Vzr_fnReadCityMaps(const std::string& _strFolder, Vzr_SCityMaps* _poMaps, std::string* _pstrError)
{
    Vzr_SCityMaps oMaps;
    for (int k = 1; k <= 5; ++k)
    {
        const std::string strPath = _strFolder + "/" + s_aszKinds[k] + ".tsv";
        std::vector<Vzr_STableLine> vLines;
        if (!Vzr_fnReadTableLines(strPath, "name\tlength\tstreets\tcorners\tside", &vLines, _pstrError))
            return false;
        std::set<std::string> oNames;
        for (const Vzr_STableLine& roLine : vLines)
        {
            Vzr_SCityMap oMap;
            if (!fnReadLine(roLine, k, &oMap, _pstrError))
                return false;
            if (!oNames.insert(oMap.m_strName).second)
                return fnFail(roLine, "the map " + oMap.m_strName + " is given twice", _pstrError);
            oMaps.m_avKinds[static_cast<std::size_t>(k)].push_back(std::move(oMap));
        }
        if (oNames.size() < 3)
        {
            *_pstrError = strPath + ": a town kind has three maps at least";
            return false;
        }
    }
    *_poMaps = std::move(oMaps);
    return true;
}

bool Vzr_fnWriteCityMaps(const Vzr_SCityMaps& _roMaps, const std::string& _strFolder, std::string* _pstrError)
{
    const std::filesystem::path oFolder(_strFolder);
    for (int k = 1; k <= 5; ++k)
        for (const Vzr_SCityMap& roMap : _roMaps.m_avKinds[static_cast<std::size_t>(k)])
        {
            const std::string strFile = std::string(s_aszKinds[k]) + "/" + roMap.m_strName + ".xml";
            if (!fnWriteFile(oFolder / strFile, fnMapText(roMap, k, eShape_Plain), _pstrError) ||
                !fnWriteFile(oFolder / "CityMap_Intersect_N" / strFile, fnMapText(roMap, k, eShape_CrossingStraight), _pstrError) ||
                !fnWriteFile(oFolder / "CityMap_Intersect_W" / strFile, fnMapText(roMap, k, eShape_CrossingTurn), _pstrError))
                return false;
            if (k >= 2 && !fnWriteFile(oFolder / "Finish_City" / strFile, fnMapText(roMap, k, eShape_Finish), _pstrError))
                return false;
        }
    return true;
}

int Vzr_fnRunCityMaps(const std::vector<std::string>& _vArgs, const char* _szDefaultTables)
{
    std::string strTables = _szDefaultTables;
    std::string strFolder;
    if (!Vzdb_fnReadToolOptions(_vArgs, 1, {{"--tables", &strTables}}, {}, &strFolder) || strFolder.empty())
    {
        std::fprintf(stderr, "usage: vzroute citymaps [--tables <folder>] <folder>\n");
        return 2;
    }
    Vzr_SCityMaps oMaps;
    std::string strError;
    if (!Vzr_fnReadCityMaps(strTables, &oMaps, &strError) || !Vzr_fnWriteCityMaps(oMaps, strFolder, &strError))
    {
        std::fprintf(stderr, "vzroute: %s\n", strError.c_str());
        return 1;
    }
    return 0;
}
