// Road points: links, copies and their `point` element of the stage file.
#include "stage/RoadPoint.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/tools/Random.h"
#include "core/xml/XmlDocument.h"
#include "stage/CityMaps.h"
#include "stage/StageBuilder.h"
#include "stage/StageXml.h"

#include <cstring>

namespace {

// The attributes of the four corner buildings, in the order of CRoadPoint_ECorner.
const char* const g_aszCornerAttributes[CRoadPoint_eNumCorners] = {
    "corner_building_left0", "corner_building_right0", "corner_building_left1", "corner_building_right1"};

// A city-map name that could lead out of the city-map folder is never opened.
bool fnIsPlainFileName(const char* _szName)
{
    // A plain "a.xml" passes; an empty name, "x/a.xml" and any name with two dots in a row, even
    // "a..b.xml", do not.
    return _szName[0] != '\0' && std::strpbrk(_szName, "/\\") == nullptr && std::strstr(_szName, "..") == nullptr;
}

} // namespace

STAGE_IMPLEMENT_RTTI(CRoadPoint)

CRoadPoint* CRoadPoint::s_fn_poGetByID(int _iID) { return CRoadItem_fnGetByID<CRoadPoint>(CIDManager_eRoadPoints, _iID); }

void CRoadPoint::fnSetIntersectionID(int _ID)
{
    // The other point must already have its id in the registry. The map is searched directly
    // because fnGetItem would insert an empty entry for an unknown id.
    if (_ID != 0)
        VZ_ASSERT(fnGetIDManager().fnGetMap().find(_ID)!=fnGetIDManager().fnGetMap().end(), "duplicate ID");
    m_iIntersectionID = _ID;
}

CRoadPoint* CRoadPoint::fnCloneWithNewID(std::map<int, int>& _rmapIDs) const { return CRoadItem_fnCloneWithNewID(*this, _rmapIDs); }

// The id in the file goes to the caller through _piFileID and is not set on the point. Without x,
// y or ID the answer is false and the members of the point are left untouched.
bool CRoadPoint::fnReadXml(const TiXmlElement& _roElement, int* _piFileID)
{
    Scene_CPoint3 oPosition;
    if (!StageXml_fnReadFloat(_roElement, "x", &oPosition.x, true) ||
        !StageXml_fnReadFloat(_roElement, "y", &oPosition.y, true) ||
        !StageXml_fnReadInt(_roElement, "ID", _piFileID, true))
        return false;
    m_fn_vStorePosition(oPosition);

    StageXml_fnReadFloat(_roElement, "altitude", &m_fAltitude, false);
    // The city kind has to be read before the city map, since m_fn_vReadCityMap uses it to choose
    // the folder and the maps to draw from.
    StageXml_fnReadInt(_roElement, "city", &m_iCity, false);
    if (const char* szSide = _roElement.Attribute("city_side"))
    {
        if (std::strcmp(szSide, "left") == 0)
            m_iCitySide = CRoadPoint_eCitySide_Left;
        else if (std::strcmp(szSide, "right") == 0)
            m_iCitySide = CRoadPoint_eCitySide_Right;
        else
            VZ_REPORT("0", Basic_fnFormat("dont know city side : %s", szSide));
    }
    if (const char* szName = _roElement.Attribute("city_name"))
        m_strCityName = szName;
    StageXml_fnReadInt(_roElement, "roundabout", &m_iRoundabout, false);
    if (const char* szCityXml = _roElement.Attribute("city_xml"))
        m_fn_vReadCityMap(szCityXml);
    else if (m_iCity != 0)
        m_fn_vReadCityMap(nullptr);
    StageXml_fnReadInt(_roElement, "building", &m_iBuilding, false);
    for (int i = 0; i < CRoadPoint_eNumCorners; ++i)
        StageXml_fnReadInt(_roElement, g_aszCornerAttributes[i], &m_aiCornerBuilding[i], false);
    StageXml_fnReadInt(_roElement, "monument", &m_iMonument, false);
    StageXml_fnReadInt(_roElement, "bridge_and_tunnel", &m_iBridgeAndTunnel, false);
    // Older files name the waypoint by its index from 0; `waypoint`, read last, wins.
    int iTop = 0;
    if (StageXml_fnReadInt(_roElement, "top", &iTop, false))
        m_iWaypointID = iTop + 1;
    // Index 0 in the older form becomes waypoint 1, and index 4 becomes 5, because 0 stands for no
    // waypoint.
    StageXml_fnReadInt(_roElement, "waypoint", &m_iWaypointID, false);
    // Stored as the file has it, without the registry check of fnSetIntersectionID; the point it
    // names may not have been read yet.
    StageXml_fnReadInt(_roElement, "intersect_road", &m_iIntersectionID, false);
    return true;
}

void CRoadPoint::m_fn_vReadCityMap(const char* _szCityXml)
{
    if (_szCityXml != nullptr && fnIsPlainFileName(_szCityXml))
    {
        // The kind name may be null, and appending a null pointer to a string is undefined, so an
        // empty folder name takes its place.
        const char* szKind = Stage_fnGetCityKindName(m_iCity);
        const std::string strPath =
            StageBuilder_GetDataPath() + "Blocs/CityMap/" + (szKind != nullptr ? szKind : "") + "/" + _szCityXml;
        TiXmlDocument oCityMap;
        // The map is loaded only to learn that it exists and can be parsed; the document is
        // dropped, and the point keeps the bare file name, not the path.
        if (oCityMap.LoadFile(strPath.c_str()))
        {
            m_strCityMap = _szCityXml;
            return;
        }
    }
    // A missing map is replaced by one of its kind drawn at random.
    const std::vector<std::string> vecMaps = Stage_fnGetCityMaps(m_iCity);
    // With three maps a draw of 7 picks entry 1. With none, the name is left empty and no random
    // number is used up, which also avoids a remainder by zero.
    m_strCityMap = vecMaps.empty() ? std::string() : vecMaps[static_cast<std::size_t>(Basic_fnRand()) % vecMaps.size()];
}

// Values of zero are left out, which keeps the element short; the position and the id are always
// written.
void CRoadPoint::fnWriteXml(TiXmlElement& _roElement) const
{
    StageXml_fnSetFloat(_roElement, "x", fnGetPosition().x);
    StageXml_fnSetFloat(_roElement, "y", fnGetPosition().y);
    // This is the id held in memory, which can differ from the one read. The intersection id below
    // must belong to the same numbering for the links to hold in the file.
    _roElement.SetAttribute("ID", fnGetID());
    if (m_fAltitude != 0.0f)
        _roElement.SetAttribute("altitude", StageXml_fnTruncate(m_fAltitude));
    if (m_iCity != 0)
    {
        _roElement.SetAttribute("city", m_iCity);
        // A map drawn at random while reading is written by name, so the choice is kept for the
        // next load.
        _roElement.SetAttribute("city_xml", m_strCityMap.c_str());
        if (!m_strCityName.empty())
            _roElement.SetAttribute("city_name", m_strCityName.c_str());
    }
    if (m_iRoundabout != 0)
        _roElement.SetAttribute("roundabout", m_iRoundabout);
    if (m_iCitySide == CRoadPoint_eCitySide_Left)
        _roElement.SetAttribute("city_side", "left");
    else if (m_iCitySide == CRoadPoint_eCitySide_Right)
        _roElement.SetAttribute("city_side", "right");
    if (m_iBuilding != 0)
        _roElement.SetAttribute("building", m_iBuilding);
    if (m_iMonument != 0)
        _roElement.SetAttribute("monument", m_iMonument);
    if (m_iBridgeAndTunnel != 0)
        _roElement.SetAttribute("bridge_and_tunnel", m_iBridgeAndTunnel);
    // Written in the newer form only, as an id and not as an index from 0.
    if (m_iWaypointID != 0)
        _roElement.SetAttribute("waypoint", m_iWaypointID);
    if (m_iIntersectionID != 0)
        _roElement.SetAttribute("intersect_road", m_iIntersectionID);
}
