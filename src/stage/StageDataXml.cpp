// The stage description file: reading a stage from it and writing a stage back. The profile
// is never written from memory: the writer copies the `profile` element of the file it read.
#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/xml/XmlDocument.h"
#include "stage/Landscape.h"
#include "stage/MountainRidge.h"
#include "stage/River.h"
#include "stage/RoadNetwork.h"
#include "stage/StageData.h"
#include "stage/StageXml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Slopes at or above this many percent are read as this many.
constexpr float g_fMaxSlope = 30.0f;
// A section of a profile is at most this many km: a whole stage is a few hundred.
constexpr float g_fMaxSectionKm = 1000.0f;
// Laps of a circuit at most: every lap copies the marks of the first.
constexpr int g_iMaxLaps = 200;
// Profile units per metre of road and of height.
constexpr float g_fProfileUnitsPerMetre = 0.1f;
// Twice the distance scale, so a height in metres gets the doubling that the sections get from
// their doubled slope. A climb of 1 km at 5 percent is 50 m, or 10 units here, against 9.95 units
// from the section arithmetic.
constexpr float g_fAltitudeUnitsPerMetre = 0.2f;

// The audience density modifiers, by value.
const char* const g_aszAudienceDensity[] = {"veryhigh", "high", "normal", "low"};
// Must match the table above: the reader stops its search at this count and the writer checks its
// index against it before looking up a name.
constexpr int g_iNumAudienceDensities = 4;

// The climate textures of the file, in the order they are written, with their slots.
struct SClimateTexture
{
    const char* m_szAttribute;
    int m_iSlot;
    // One missing required texture makes the reader set none of them, the optional ones included.
    // The writer ignores this flag.
    bool m_bRequired;
};
// The source slots of the specular maps below must be required entries here: the reader builds a
// string from their attributes without another null check.
const SClimateTexture g_aoClimateTextures[] = {
    {"CLIMAT_FIELD1", CLandscape_eTexture_Field1, false},
    {"CLIMAT_FIELD2", CLandscape_eTexture_Field2, false},
    {"CLIMAT_SAND", CLandscape_eTexture_Sand, true},
    {"CLIMAT_LAND", CLandscape_eTexture_Land, true},
    {"CLIMAT_SLOPE", CLandscape_eTexture_Slope, true},
    {"CLIMAT_SLOPEHIGH", CLandscape_eTexture_SlopeHigh, true},
    {"CLIMAT_BEFORESNOW", CLandscape_eTexture_BeforeSnow, true},
    {"CLIMAT_SNOW", CLandscape_eTexture_Snow, true},
};
// The textures whose specular maps are derived, and the slots of those maps.
const std::pair<int, int> g_aoSpecularMaps[] = {
    {CLandscape_eTexture_Land, CLandscape_eTexture_LandSpecular},
    {CLandscape_eTexture_SlopeHigh, CLandscape_eTexture_SlopeHighSpecular},
    {CLandscape_eTexture_Snow, CLandscape_eTexture_SnowSpecular},
};

// Textures are used compressed: the last four characters become ".dds".
std::string fnDdsName(const std::string& _strName)
{
    // Cuts four characters whatever they are, so it expects a dot and a three-letter extension:
    // "grass.tga" becomes "grass.dds", and a name that already ends in ".dds" comes back the same.
    // The size test keeps the unsigned subtraction from wrapping round on shorter names.
    return _strName.size() > 3 ? _strName.substr(0, _strName.size() - 4) + ".dds" : _strName;
}

// "specular/<name>_s.dds" from "<name>.<ext>"; empty for a name without '.'.
std::string fnSpecularName(const std::string& _strName)
{
    // The last dot counts, so "rock.v2.tga" gives "specular/rock.v2_s.dds".
    const std::size_t uiDot = _strName.rfind('.');
    if (uiDot == std::string::npos)
        return std::string();
    // The old extension goes back on so that fnDdsName has its four characters to cut: "snow.tga"
    // becomes "specular/snow_s.tga", then "specular/snow_s.dds".
    return fnDdsName("specular/" + _strName.substr(0, uiDot) + "_s" + _strName.substr(uiDot));
}

// Whether every listed attribute is there; each missing one is reported.
bool fnHasAttributes(const TiXmlElement& _roElement, std::initializer_list<const char*> _aszNames)
{
    bool bAll = true;
    // The read stands to the left of &&, so it still runs after a miss. The other way round, the
    // reports would stop at the first missing attribute.
    for (const char* szName : _aszNames)
        bAll = StageXml_fnReadText(_roElement, szName, true) != nullptr && bAll;
    return bAll;
}

// A radius in metres from `radius_m`, or from the legacy `radius` (tenths of the same).
float fnReadRadius(const TiXmlElement& _roElement)
{
    float fRadius = 0.0f;
    // The metre value wins when both are there. The factor applies only when the legacy value was
    // really read: radius="25" gives 250 m. Both reads are optional, so a missing radius is not
    // reported and the starting zero stands.
    if (!StageXml_fnReadFloat(_roElement, "radius_m", &fRadius, false) &&
        StageXml_fnReadFloat(_roElement, "radius", &fRadius, false))
        fRadius *= 10.0f;
    return fRadius;
}

} // namespace

// The number maps of one reading: the numbers of the file to the ids the registries handed out.
struct CStageData::SReading
{
    // Filled while the elements are read and used once the whole file has been seen, because a
    // road may stand in the file before the waypoints it refers to.
    std::map<int, int> m_mapWaypointIDs;
    std::map<int, int> m_mapRoadPointIDs;
    std::map<int, int> m_mapRiverPointIDs;
    bool m_bProfileRead = false;
};

namespace {

// The content key of a description: "stage-" and the 64-bit FNV-1a digest of its text as the
// document prints it, in hexadecimal.
std::string fnContentKey(const std::string& _strText)
{
    // The standard FNV-1a starting value, which is also the digest of an empty text. Changing it
    // or the multiplier below changes the keys of existing stages.
    std::uint64_t uiHash = 14695981039346656037ull;
    for (const char c : _strText)
    {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits where char
        // is signed, which would make the key depend on the platform. FNV-1a needs the XOR before
        // the multiplication.
        uiHash ^= static_cast<unsigned char>(c);
        // Unsigned overflow is intended: the product is taken modulo 2^64.
        uiHash *= 1099511628211ull;
    }
    // Padded with zeros to 16 digits, so a key is 22 characters long even for a small digest. The
    // cast makes the argument match %llx where the 64-bit type is unsigned long.
    return Basic_fnFormat("stage-%016llx", static_cast<unsigned long long>(uiHash));
}

} // namespace

// Returns false on success and true on failure, as do fnLoadXmlText and fnSaveXml.
bool CStageData::fnLoadXml(const char* _szPath)
{
    const std::string strPath = _szPath != nullptr ? _szPath : "";
    Log_fnPrintf("loading %s\n", strPath.c_str());
    // The kept document is replaced before the parse, so a failed load loses the earlier one too,
    // and with it the profile that fnSaveXml would have copied.
    m_poXmlDocument = std::make_unique<TiXmlDocument>(strPath.c_str());
    return m_fn_bReadDocument(m_poXmlDocument->LoadFile(), strPath);
}

// Same reading as fnLoadXml, but from text in memory. The name takes the place of the path in the
// error report and in m_strFileName.
bool CStageData::fnLoadXmlText(const char* _szText, const char* _szName)
{
    const std::string strName = _szName != nullptr ? _szName : "";
    m_poXmlDocument = std::make_unique<TiXmlDocument>(strName.c_str());
    return m_fn_bReadDocument(m_poXmlDocument->Parse(_szText), strName);
}

// The common part of both loads. The readers of this class append to their lists and nothing here
// empties them first, so it expects a stage object that holds no earlier stage.
bool CStageData::m_fn_bReadDocument(bool _bParsed, const std::string& _strPath)
{
    // Cleared before the parse result is looked at, so that a failed load does not keep the key of
    // the stage before.
    m_strContentKey.clear();
    if (!_bParsed)
    {
        VZ_REPORT("m_poXmlDocument->LoadFile()", Basic_fnFormat("Failed to load stage xml file %s", _strPath.c_str()));
        m_strFileName = _strPath;
        return true;
    }
    // Taken from the document as printed back, not from the bytes of the file, so it depends on
    // what the parser kept and how the printer lays it out.
    m_strContentKey = fnContentKey(m_poXmlDocument->m_fn_strPrint());

    SReading oReading;
    const TiXmlElement oRoot = m_poXmlDocument->RootElement();
    // The elements may come in whatever order, and an unknown name is passed over without a
    // report. What depends on several elements waits until after the loop.
    for (TiXmlElement oChild = oRoot.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        const char* szName = oChild.Value();
        if (std::strcmp(szName, "version") == 0)
            StageXml_fnReadFloat(oChild, "name", &m_fVersion, true);
        else if (std::strcmp(szName, "profile") == 0)
        {
            // One profile per stage: a second would lay its sections after the first.
            if (VZ_CHECK(!oReading.m_bProfileRead, "second profile element ignored"))
                m_fn_vReadProfile(oChild);
            oReading.m_bProfileRead = true;
        }
        else if (std::strcmp(szName, "top") == 0)
            m_fn_vReadWaypoints(oChild, oReading);
        else if (std::strcmp(szName, "roads") == 0)
            m_poRoadNetwork->fnReadRoads(oChild, oReading.m_mapRoadPointIDs);
        else if (std::strcmp(szName, "landscape") == 0)
            m_fn_vReadLandscape(oChild);
        else if (std::strcmp(szName, "forests") == 0)
            m_fn_vReadForests(oChild);
        else if (std::strcmp(szName, "isolated_buildings") == 0)
            m_fn_vReadIsolatedBuildings(oChild);
        else if (std::strcmp(szName, "other") == 0 || std::strcmp(szName, "podium") == 0)
            m_fn_vReadOther(oChild);
        else if (std::strcmp(szName, "rivers") == 0)
            m_poRiverNetwork->fnReadXml(oChild, oReading.m_mapRiverPointIDs);
        else if (std::strcmp(szName, "mountain_ridges") == 0)
            m_poMountainRidgeNetwork->fnReadXml(oChild);
    }
    // Tested after the loop because the kit may be named in "other" or "podium", wherever they
    // stand. A kit element with an empty name gets the default as well.
    if (m_strKit.empty())
        m_strKit = "Center";
    // Up to here the roads hold the numbers of the file. Both maps must be complete before they
    // are exchanged for registry ids, or references to points further down the file would find no
    // entry.
    for (const Scene_TPointer<CRoad>& rpoRoad : m_poRoadNetwork->fnGetRoads())
        rpoRoad->fnRemapIDs(oReading.m_mapRoadPointIDs, oReading.m_mapWaypointIDs);
    // Positions are rounded before the roads are processed and linked, so both steps work on the
    // final coordinates. Linking gets the whole stage and therefore comes after the remapping.
    fnRoundPositions();
    m_poRoadNetwork->fnPostProcessRoads();
    m_poRoadNetwork->fnLinkPoints(*this);
    m_poLandscape->fnClearBuildFlags();
    m_strFileName = _strPath;
    return false;
}

// Walks the marks in file order with d as the distance reached. Sections move d on, the other
// marks take the d at which they stand, so the order of elements in the file is their place on the
// road.
void CStageData::m_fn_vReadProfile(const TiXmlElement& _roProfile)
{
    // The running profile distance, horizontal abscissa and altitude, in profile units.
    float d = 0.0f;
    float h = 0.0f;
    float a = 0.0f;
    // Added to the altitudes at the very end, once the shape is complete. It stays zero without a
    // start mark.
    float fShift = 0.0f;
    // Where the open cobbled section and the open place began (-1: none open).
    float fPavementBegin = -1.0f;
    bool bPavementOpen = false;
    float fPlaceBegin = -1.0f;
    bool bPlaceOpen = false;
    std::string strPlaceName;
    // The start of the road is entry 0 of both lists, so n accepted sections give n + 1 entries
    // and the same index means the same section end in both. It also keeps front() and back()
    // below valid for a profile without sections.
    m_vecProfilePoint.emplace_back(0.0f, 0.0f, 0.0f);
    m_vecProfileLength.push_back(0.0f);

    for (TiXmlElement oMark = _roProfile.FirstChildElement(); oMark; oMark = oMark.NextSiblingElement())
    {
        const std::string strName = oMark.Value();
        if (strName == "circuit")
        {
            int iLaps = 0;
            if (!StageXml_fnReadInt(oMark, "loop", &iLaps, true))
                continue;
            // A bad count is reported and forced into range, not dropped: 0 becomes 1 and 500
            // becomes 200, and the stage is still a circuit.
            if (!VZ_CHECK(iLaps >= 1 && iLaps <= g_iMaxLaps, Basic_fnFormat("circuit of %d laps", iLaps)))
                iLaps = std::clamp(iLaps, 1, g_iMaxLaps);
            m_bCircuit = true;
            m_iNumLaps = iLaps;
        }
        else if (strName == "section")
        {
            float fLength = 0.0f;
            float fSlope = 0.0f;
            // A single | on purpose: both reads run, so a section that lacks both attributes has
            // both reported.
            if (!StageXml_fnReadFloat(oMark, "length", &fLength, true) | !StageXml_fnReadFloat(oMark, "slope", &fSlope, true))
                continue;
            // Asking for what is valid, and not for what is wrong, also rejects a NaN, which fails
            // both comparisons. A section left out does not move d, so the marks after it move
            // closer to the start.
            if (!VZ_CHECK(fLength >= 0.0f && fLength <= g_fMaxSectionKm,
                          Basic_fnFormat("section of %g km (line %d): a section is 0 to %g km, it is left out",
                                         static_cast<double>(fLength), oMark.LineNum(), static_cast<double>(g_fMaxSectionKm))))
                continue;
            const float fLengthMetres = fLength * 1000.0f;
            // Percent to ratio, capped on the upper side: 45 is read as 0.30, while a descent of
            // -45 stays -0.45.
            const float s = std::min(fSlope, g_fMaxSlope) / 100.0f;
            // Descents do not reduce the total climb. 2 km at 5 percent add 100 m. The slope is
            // the real one here, not the doubled one of the drawing.
            if (s > 0.0f)
                m_fTotalClimb += s * fLengthMetres;
            // 2 km become 200 units. This is length along the road, which is what marks are
            // measured in.
            const float L = fLengthMetres * g_fProfileUnitsPerMetre;
            d += L;
            m_vecProfileLength.push_back(d);
            // The drawn profile doubles the slope: its altitude unit is twice its distance unit.
            const float fTheta = std::atan(2.0f * s);
            // L is laid along the drawn slope, so h falls behind d wherever the road is not flat.
            // 200 units at 5 percent give an angle of atan(0.1), about 199.0 units across and 19.9
            // up.
            h += L * std::cos(fTheta);
            a += L * std::sin(fTheta);
            // The profile lies in the plane x = 0: y is the horizontal distance, z the altitude.
            m_vecProfilePoint.emplace_back(0.0f, h, a);
        }
        else if (strName == "last_section_monument")
        {
            float fLength = 0.0f;
            // The length counts from where the mark stands, not from the start: after 10 km, d is
            // 1000, and a length of 0.5 km puts the end at 1050.
            if (StageXml_fnReadFloat(oMark, "length", &fLength, true) &&
                VZ_CHECK(fLength >= 0.0f && fLength <= g_fMaxSectionKm,
                         Basic_fnFormat("last section monument at %g km (line %d): out of 0 to %g km, left out",
                                        static_cast<double>(fLength), oMark.LineNum(), static_cast<double>(g_fMaxSectionKm))))
                m_fLastSectionMonumentEnd = d + fLength * 1000.0f * g_fProfileUnitsPerMetre;
        }
        else if (strName == "start")
        {
            float fAltitude = 0.0f;
            StageXml_fnReadFloat(oMark, "altitude", &fAltitude, false);
            // Subtracting a fixes the altitude at the place of the mark, even when sections come
            // before it. With altitude 100 m and a at 5, the shift is 15, and this point ends up
            // at 20 units, which is 100 m.
            fShift = fAltitude * g_fAltitudeUnitsPerMetre - a;
            int iITT = 0;
            if (StageXml_fnReadInt(oMark, "itt", &iITT, false) && iITT != 0)
                m_bIndividualTimeTrial = true;
        }
        else if (strName == "checkpoint")
            m_vecCheckpoint.push_back(d);
        else if (strName == "pavement_begin")
        {
            // A second begin before the end is reported and ignored: the section keeps its first
            // beginning. Places follow the same rule.
            if (VZ_CHECK(!bPavementOpen, "pavement_end missing"))
            {
                fPavementBegin = d;
                bPavementOpen = true;
            }
        }
        else if (strName == "pavement_end")
        {
            if (VZ_CHECK(bPavementOpen, "pavement_begin missing"))
            {
                m_vecPavementSection.emplace_back(fPavementBegin, d);
                bPavementOpen = false;
            }
        }
        else if (strName == "place_begin")
        {
            const char* szPlace = StageXml_fnReadText(oMark, "name", true);
            // A place without a name is not opened, so its place_end is reported as having no
            // beginning.
            if (szPlace == nullptr || !VZ_CHECK(!bPlaceOpen, "place_end missing"))
                continue;
            float fSlope = 0.0f;
            StageXml_fnReadFloat(oMark, "info_averageslope", &fSlope, false);
            fPlaceBegin = d;
            bPlaceOpen = true;
            strPlaceName = szPlace;
            // The slope is stored at the beginning, the section and the name at the end. Places
            // cannot nest, so one left open leaves its extra slope at the back, and the indexes of
            // the closed places still match across the three lists.
            m_vecPlaceSlope.push_back(fSlope);
        }
        else if (strName == "place_end")
        {
            if (VZ_CHECK(bPlaceOpen, "place_begin missing"))
            {
                m_vecPlaceSection.emplace_back(fPlaceBegin, d);
                m_vecPlaceName.push_back(strPlaceName);
                bPlaceOpen = false;
            }
        }
        else if (strName == "sound")
        {
            // Both attributes are checked first because their pointers go straight to the
            // constructor.
            if (fnHasAttributes(oMark, {"type", "file"}))
                m_vecSound.emplace_back(new CStageSound(oMark.Attribute("file"), oMark.Attribute("type"), d));
        }
        else if (strName == "sprint")
        {
            const char* szType = StageXml_fnReadText(oMark, "type", true);
            if (szType == nullptr)
                continue;
            // An unknown type is reported, but the sprint is still created with it.
            VZ_ASSERT(StageSprint_fnIsKnownType(szType), Basic_fnFormat("Incorrect sprint type %s", szType));
            const char* szSprint = oMark.Attribute("name");
            const std::string strSprint = szSprint != nullptr ? szSprint : "";
            // Two separate objects with the same content, so a change to the sprint in one list
            // does not reach the other.
            m_vecSprint.emplace_back(new CStageSprint(szType, strSprint, d));
            m_vecProfileSprint.emplace_back(new CStageSprint(szType, strSprint, d));
        }
        else if (strName == "camera")
            m_vecProfileCamera.push_back(d);
    }

    // A cobbled section left open is reported and dropped, a place left open only dropped.
    VZ_ASSERT(!bPavementOpen, "pavement_end missing");
    if (m_vecSprint.empty())
    {
        // The finish a stage has when its file names none: 200 m before the end.
        m_vecSprint.emplace_back(new CStageSprint("finish_classic", "default sprint", d - 20.0f));
        m_vecProfileSprint.emplace_back(new CStageSprint("finish_classic", "default sprint", d - 20.0f));
    }
    // Every lap of a circuit ends where it began.
    if (m_bCircuit)
        m_vecProfilePoint.back().z = m_vecProfilePoint.front().z;
    // These calls wait for the end of the loop because d is now the full length of the profile,
    // one lap in the case of a circuit.
    fnShiftSprints(d, true);
    fnRepeatSectionsPerLap(d, m_vecPavementSection);
    fnRepeatDistancesPerLap(d, m_vecProfileCamera);
    for (Scene_CPoint3& roPoint : m_vecProfilePoint)
        roPoint.z += fShift;
}

void CStageData::m_fn_vReadWaypoints(const TiXmlElement& _roTop, SReading& _roReading)
{
    // Points without a `waypoint` number are numbered in file order from 1.
    int iRunningNumber = 1;
    for (TiXmlElement oPoint = _roTop.FirstChildElement("point"); oPoint; oPoint = oPoint.NextSiblingElement("point"))
    {
        int iNumber = 0;
        // The running number moves on only for points without their own: numbers 5, none, none
        // give 5, 1, 2. It is taken before the coordinates are checked, so a point left out uses
        // up its number and later references still meet the right points.
        if (!StageXml_fnReadInt(oPoint, "waypoint", &iNumber, false))
            iNumber = iRunningNumber++;
        Scene_CPoint3 oPosition;
        // Unlike the constraint readers, this stops at the first missing coordinate, so a point
        // without x and y has only x reported.
        if (!StageXml_fnReadFloat(oPoint, "x", &oPosition.x, true) || !StageXml_fnReadFloat(oPoint, "y", &oPosition.y, true))
            continue;
        CWaypoint* poWaypoint = new CWaypoint();
        poWaypoint->fnTakeNextFreeID();
        poWaypoint->fnSetPosition(oPosition);
        // Whatever its value: "0" marks a checkpoint too.
        poWaypoint->fnSetCheckpoint(oPoint.Attribute("checkpoint") != nullptr);
        // The id must have been taken by now. When a number occurs twice, both waypoints are kept
        // but the roads reach the later one.
        _roReading.m_mapWaypointIDs[iNumber] = poWaypoint->fnGetID();
        m_vecWaypoints.emplace_back(poWaypoint);
    }
}

void CStageData::m_fn_vReadLandscape(const TiXmlElement& _roLandscape)
{
    CLandscapeSettings& roLandscape = *m_poLandscape;
    if (const TiXmlElement oData = _roLandscape.FirstChildElement("landscape_datas"))
    {
        StageXml_fnReadFloat(oData, "snow_height", &roLandscape.m_fSnowHeight, false);
        StageXml_fnReadFloat(oData, "field_height_max", &roLandscape.m_fFieldHeightMax, false);
        StageXml_fnReadFloat(oData, "cloud_height", &roLandscape.m_fCloudHeight, false);
        StageXml_fnReadFloat(oData, "stage_avg_height", &roLandscape.m_fStageAvgHeight, false);
        StageXml_fnReadFloat(oData, "terrain_noise_scale", &roLandscape.m_fTerrainNoiseScale, false);
        // The spelling "persistance" is part of the file format and must stay the same here and in
        // the writer.
        StageXml_fnReadFloat(oData, "terrain_noise_persistance", &roLandscape.m_fTerrainNoisePersistance, false);
        StageXml_fnReadInt(oData, "terrain_noise_num_octaves", &roLandscape.m_iTerrainNoiseNumOctaves, false);
        StageXml_fnReadFloat(oData, "subdivide_displace_coeff", &roLandscape.m_fSubdivideDisplaceCoeff, false);
    }
    if (const TiXmlElement oTextures = _roLandscape.FirstChildElement("landscape_textures"))
    {
        bool bComplete = true;
        for (const SClimateTexture& roTexture : g_aoClimateTextures)
            if (roTexture.m_bRequired)
                bComplete = StageXml_fnReadText(oTextures, roTexture.m_szAttribute, true) != nullptr && bComplete;
        // All or nothing: with a required texture missing, the landscape keeps the textures it
        // had. The loop above still goes through the whole list, so the missing ones are reported
        // together.
        if (bComplete)
        {
            for (const SClimateTexture& roTexture : g_aoClimateTextures)
                if (const char* szFile = oTextures.Attribute(roTexture.m_szAttribute))
                    roLandscape.fnSetTexture(roTexture.m_iSlot, fnDdsName(szFile));
            // The entry is found by slot, and the specular name is made from the name in the file,
            // not from the converted one. The attribute cannot be null here, because the source
            // textures are required and were just checked.
            for (const auto& [iSource, iSpecular] : g_aoSpecularMaps)
                for (const SClimateTexture& roTexture : g_aoClimateTextures)
                    if (roTexture.m_iSlot == iSource)
                        roLandscape.fnSetTexture(iSpecular, fnSpecularName(oTextures.Attribute(roTexture.m_szAttribute)));
        }
    }
    for (TiXmlElement oConstraint = _roLandscape.FirstChildElement("constraint"); oConstraint;
         oConstraint = oConstraint.NextSiblingElement("constraint"))
    {
        Scene_CPoint3 oPosition;
        // Single | again, so that the missing coordinates are reported together.
        if (!StageXml_fnReadFloat(oConstraint, "x", &oPosition.x, true) | !StageXml_fnReadFloat(oConstraint, "y", &oPosition.y, true) |
            !StageXml_fnReadFloat(oConstraint, "z", &oPosition.z, true))
            continue;
        // Created after the coordinates are known to be there, so an element left out uses up no
        // id.
        auto poConstraint = std::make_unique<CLandscapeConstraint>();
        poConstraint->fnTakeNextFreeID();
        poConstraint->fnSetPosition(oPosition);
        poConstraint->fnSetRadius(fnReadRadius(oConstraint));
        int iSea = 0;
        StageXml_fnReadInt(oConstraint, "sea", &iSea, false);
        poConstraint->fnSetSea(iSea);
        m_vecLandscapeConstraints.push_back(std::move(poConstraint));
    }
}

void CStageData::m_fn_vReadForests(const TiXmlElement& _roForests)
{
    for (TiXmlElement oConstraint = _roForests.FirstChildElement("constraint"); oConstraint;
         oConstraint = oConstraint.NextSiblingElement("constraint"))
    {
        Scene_CPoint3 oPosition;
        // A forest needs no z, and the writer puts none in the file.
        if (!StageXml_fnReadFloat(oConstraint, "x", &oPosition.x, true) | !StageXml_fnReadFloat(oConstraint, "y", &oPosition.y, true))
            continue;
        auto poConstraint = std::make_unique<CForestConstraint>();
        poConstraint->fnTakeNextFreeID();
        poConstraint->fnSetPosition(oPosition);
        poConstraint->fnSetRadius(fnReadRadius(oConstraint));
        int iTreeType = 0;
        StageXml_fnReadInt(oConstraint, "treetype", &iTreeType, false);
        poConstraint->fnSetTreeType(iTreeType);
        m_vecForestConstraints.push_back(std::move(poConstraint));
    }
}

void CStageData::m_fn_vReadIsolatedBuildings(const TiXmlElement& _roBuildings)
{
    for (TiXmlElement oBuilding = _roBuildings.FirstChildElement("isolated"); oBuilding;
         oBuilding = oBuilding.NextSiblingElement("isolated"))
    {
        Scene_CPoint3 oPosition;
        Scene_CPoint3 oNormal;
        float fAngle = 0.0f;
        const char* szFile = StageXml_fnReadText(oBuilding, "file", true);
        bool bRead = szFile != nullptr;
        // Pairs of attribute name and destination. With the read to the left of &&, the seven
        // values are tried even after a miss, and a missing file name does not stop them either.
        for (const auto& [szName, pfValue] : {std::pair{"x", &oPosition.x}, std::pair{"y", &oPosition.y}, std::pair{"z", &oPosition.z},
                                             std::pair{"nx", &oNormal.x}, std::pair{"ny", &oNormal.y}, std::pair{"nz", &oNormal.z},
                                             std::pair{"angle", &fAngle}})
            bRead = StageXml_fnReadFloat(oBuilding, szName, pfValue, true) && bRead;
        // One missing value drops the building: there are no defaults for position, normal or
        // angle.
        if (!bRead)
            continue;
        CIsolatedBuilding* poBuilding = new CIsolatedBuilding();
        poBuilding->fnTakeNextFreeID();
        poBuilding->fnSetFile(szFile);
        poBuilding->fnSetPosition(oPosition);
        poBuilding->fnSetNormal(oNormal);
        poBuilding->fnSetAngle(fAngle);
        m_vecIsolatedBuildings.emplace_back(poBuilding);
    }
}

// Runs for "other" as well as "podium". A value that is absent leaves the member alone, so two
// such elements add to each other, and the later one wins where both name the same thing.
void CStageData::m_fn_vReadOther(const TiXmlElement& _roOther)
{
    if (const TiXmlElement oPodium = _roOther.FirstChildElement("podiumname"))
        if (const char* szPodium = oPodium.Attribute("name"))
            m_strPodium = szPodium;
    if (const TiXmlElement oKit = _roOther.FirstChildElement("kit"))
        if (const char* szKit = oKit.Attribute("name"))
            m_strKit = szKit;
    // The position in the table is the stored value: "low" gives 3. An unknown word matches
    // nothing and leaves the density as it was, without a report.
    if (const TiXmlElement oAudience = _roOther.FirstChildElement("audience"))
        if (const char* szDensity = oAudience.Attribute("density"))
            for (int i = 0; i < g_iNumAudienceDensities; ++i)
                if (std::strcmp(szDensity, g_aszAudienceDensity[i]) == 0)
                    m_iAudienceDensity = i;
    // No forest element is fine, but one without a density is reported.
    if (const TiXmlElement oForest = _roOther.FirstChildElement("forest"))
        StageXml_fnReadInt(oForest, "density", &m_iForestDensity, true);
}

bool CStageData::fnSaveXml(const char* _szPath)
{
    // Fails before anything is touched, so the kept document survives.
    if (_szPath == nullptr)
        return true;
    // The new document: the root of the file read, its version, its profile as it stood, then
    // what this object holds.
    auto poDocument = std::make_unique<TiXmlDocument>(_szPath);
    // Without an earlier document this is an empty element: the root is then called "stage" and
    // there is no profile to copy.
    const TiXmlElement oOldRoot = m_poXmlDocument != nullptr ? m_poXmlDocument->RootElement() : TiXmlElement();
    TiXmlElement oRoot = poDocument->InsertNewChildElement(oOldRoot ? oOldRoot.Value() : "stage");
    TiXmlElement oVersion = oRoot.InsertNewChildElement("version");
    StageXml_fnSetFloat(oVersion, "name", m_fVersion);
    // Copies each profile element, also a second one that the reader ignored. The loop steps on
    // from oProfile after inserting it, so the insertion must leave the original in the old
    // document.
    for (TiXmlElement oProfile = oOldRoot.FirstChildElement("profile"); oProfile; oProfile = oProfile.NextSiblingElement("profile"))
        oRoot.InsertEndChild(oProfile);
    m_fn_vWriteWaypoints(oRoot);
    m_fn_vWriteLandscape(oRoot);
    m_fn_vWriteForests(oRoot);
    m_poRoadNetwork->fnWriteRoads(oRoot);
    m_poRiverNetwork->fnWriteXml(oRoot);
    m_poMountainRidgeNetwork->fnWriteXml(oRoot);
    m_fn_vWriteIsolatedBuildings(oRoot);
    m_fn_vWriteOther(oRoot);
    // The result is kept aside because the document is handed over before the return. That must
    // not happen before the profile is copied, since oOldRoot belongs to the document being
    // replaced.
    const bool bSaved = poDocument->SaveFile();
    // The kept document is what the file now holds.
    m_poXmlDocument = std::move(poDocument);
    return !bSaved;
}

void CStageData::m_fn_vWriteWaypoints(TiXmlElement& _roRoot) const
{
    TiXmlElement oTop = _roRoot.InsertNewChildElement("top");
    for (const Scene_TPointer<CWaypoint>& rpoWaypoint : m_vecWaypoints)
    {
        TiXmlElement oPoint = oTop.InsertNewChildElement("point");
        StageXml_fnSetFloat(oPoint, "x", rpoWaypoint->fnGetPosition().x);
        StageXml_fnSetFloat(oPoint, "y", rpoWaypoint->fnGetPosition().y);
        // The roads written beside refer to the waypoints by these numbers.
        oPoint.SetAttribute("waypoint", rpoWaypoint->fnGetID());
        // Written only for checkpoints, because the reader goes by the presence of the attribute:
        // a "0" would turn the point into one.
        if (rpoWaypoint->fnIsCheckpoint())
            oPoint.SetAttribute("checkpoint", 1);
    }
}

void CStageData::m_fn_vWriteLandscape(TiXmlElement& _roRoot) const
{
    const CLandscapeSettings& roLandscape = *m_poLandscape;
    TiXmlElement oLandscape = _roRoot.InsertNewChildElement("landscape");
    TiXmlElement oData = oLandscape.InsertNewChildElement("landscape_datas");
    StageXml_fnSetFloat(oData, "snow_height", roLandscape.m_fSnowHeight);
    StageXml_fnSetFloat(oData, "field_height_max", roLandscape.m_fFieldHeightMax);
    StageXml_fnSetFloat(oData, "cloud_height", roLandscape.m_fCloudHeight);
    StageXml_fnSetFloat(oData, "stage_avg_height", roLandscape.m_fStageAvgHeight);
    StageXml_fnSetFloat(oData, "terrain_noise_scale", roLandscape.m_fTerrainNoiseScale);
    StageXml_fnSetFloat(oData, "terrain_noise_persistance", roLandscape.m_fTerrainNoisePersistance);
    oData.SetAttribute("terrain_noise_num_octaves", roLandscape.m_iTerrainNoiseNumOctaves);
    StageXml_fnSetFloat(oData, "subdivide_displace_coeff", roLandscape.m_fSubdivideDisplaceCoeff);
    // The specular maps are not written, since the reader derives them again. The names now end in
    // ".dds" and still give the same result: "snow.dds" leads to "specular/snow_s.dds".
    TiXmlElement oTextures = oLandscape.InsertNewChildElement("landscape_textures");
    for (const SClimateTexture& roTexture : g_aoClimateTextures)
        oTextures.SetAttribute(roTexture.m_szAttribute, roLandscape.fnGetTexture(roTexture.m_iSlot).c_str());
    for (const std::unique_ptr<CLandscapeConstraint>& rpoConstraint : m_vecLandscapeConstraints)
    {
        TiXmlElement oConstraint = oLandscape.InsertNewChildElement("constraint");
        StageXml_fnSetFloat(oConstraint, "x", rpoConstraint->fnGetPosition().x);
        StageXml_fnSetFloat(oConstraint, "y", rpoConstraint->fnGetPosition().y);
        StageXml_fnSetFloat(oConstraint, "z", rpoConstraint->fnGetPosition().z);
        // Written in metres even when it was read from the legacy attribute, so a saved file no
        // longer needs the factor of ten.
        StageXml_fnSetFloat(oConstraint, "radius_m", rpoConstraint->fnGetRadius());
        oConstraint.SetAttribute("sea", rpoConstraint->fnGetSea());
    }
}

void CStageData::m_fn_vWriteForests(TiXmlElement& _roRoot) const
{
    TiXmlElement oForests = _roRoot.InsertNewChildElement("forests");
    for (const std::unique_ptr<CForestConstraint>& rpoConstraint : m_vecForestConstraints)
    {
        TiXmlElement oConstraint = oForests.InsertNewChildElement("constraint");
        StageXml_fnSetFloat(oConstraint, "x", rpoConstraint->fnGetPosition().x);
        StageXml_fnSetFloat(oConstraint, "y", rpoConstraint->fnGetPosition().y);
        StageXml_fnSetFloat(oConstraint, "radius_m", rpoConstraint->fnGetRadius());
        oConstraint.SetAttribute("treetype", rpoConstraint->fnGetTreeType());
    }
}

void CStageData::m_fn_vWriteIsolatedBuildings(TiXmlElement& _roRoot) const
{
    TiXmlElement oBuildings = _roRoot.InsertNewChildElement("isolated_buildings");
    // The reader drops a building that lacks one of these eight attributes, so a value added to
    // its required list must be written here too.
    for (const Scene_TPointer<CIsolatedBuilding>& rpoBuilding : m_vecIsolatedBuildings)
    {
        TiXmlElement oBuilding = oBuildings.InsertNewChildElement("isolated");
        oBuilding.SetAttribute("file", rpoBuilding->fnGetFile().c_str());
        StageXml_fnSetFloat(oBuilding, "x", rpoBuilding->fnGetPosition().x);
        StageXml_fnSetFloat(oBuilding, "y", rpoBuilding->fnGetPosition().y);
        StageXml_fnSetFloat(oBuilding, "z", rpoBuilding->fnGetPosition().z);
        StageXml_fnSetFloat(oBuilding, "nx", rpoBuilding->fnGetNormal().x);
        StageXml_fnSetFloat(oBuilding, "ny", rpoBuilding->fnGetNormal().y);
        StageXml_fnSetFloat(oBuilding, "nz", rpoBuilding->fnGetNormal().z);
        StageXml_fnSetFloat(oBuilding, "angle", rpoBuilding->fnGetAngle());
    }
}

void CStageData::m_fn_vWriteOther(TiXmlElement& _roRoot) const
{
    TiXmlElement oOther = _roRoot.InsertNewChildElement("other");
    oOther.InsertNewChildElement("podiumname").SetAttribute("name", m_strPodium.c_str());
    oOther.InsertNewChildElement("kit").SetAttribute("name", m_strKit.c_str());
    // A copy, so that the correction below goes into the file and leaves the stage itself
    // unchanged.
    int iDensity = m_iAudienceDensity;
    // A density the reader never gives is written as the default.
    if (!VZ_CHECK(iDensity >= 0 && iDensity < g_iNumAudienceDensities,
                  "Unvalid value for audience global density modifier in StageData."))
        iDensity = 1;
    // The name is written, not the index, so reordering the table does not change what saved files
    // mean. The fallback index 1 is "high".
    oOther.InsertNewChildElement("audience").SetAttribute("density", g_aszAudienceDensity[iDensity]);
    // A negative density means there is none to write. Without the element, the next load leaves
    // the member at its initial value.
    if (m_iForestDensity >= 0)
        oOther.InsertNewChildElement("forest").SetAttribute("density", m_iForestDensity);
}
