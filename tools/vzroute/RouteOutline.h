// The calendar's outlines as vzroute reads them: the places (towns and climbs per country), the
// races of the season with one token per stage, and the world-championship courses. Reading
// checks what a generated stage relies on and refuses a bad line with its file and line.
#pragma once

#include "CityMaps.h"

#include <map>
#include <string>
#include <vector>

// Climb categories, hardest first, as the profile's checkpoint names grade them.
enum Vzr_ECategory
{
    Vzr_eCategory_HC = 0,
    Vzr_eCategory_1 = 1,
    Vzr_eCategory_2 = 2,
    Vzr_eCategory_3 = 3,
    Vzr_eCategory_4 = 4,
};

struct Vzr_SClimb
{
    std::string m_strName; // Windows-1252
    int m_iLength = 0;     // tenths of a kilometre
    float m_fGradient = 0.0f;
    std::string m_strRange; // the mountains or hills it belongs to
};

// A place on the map: degrees, north and east positive.
struct Vzr_SPoint
{
    double m_dLatitude = 0.0;
    double m_dLongitude = 0.0;
};

struct Vzr_SPlaces
{
    std::vector<std::string> m_vTowns; // Windows-1252
    std::vector<Vzr_SPoint> m_vTownPoints; // one per town, in the towns' order
    // The towns a season drawn without the map picks from ("town" and "drawtown" lines, in the
    // file's order); the map lays its stages out on m_vTowns ("town" and "maptown" lines).
    std::vector<std::string> m_vDrawTowns;
    std::vector<Vzr_SClimb> m_vClimbs;
    // Where each range's passes and hills lie: the middle of the range, by its name.
    std::map<std::string, Vzr_SPoint> m_mapRanges;
    // The town of the map each monument of the country stands in ("monument" lines), by the
    // monument's number (stage/Monument.h): a stage starting or finishing at it does so there.
    std::map<int, std::string> m_mapMonumentTowns;
};

// Roads wind: a road between two places is this many times as long as the great circle.
constexpr double VZR_ROAD_FACTOR = 1.25;
// The longest road a stage race's field is carried over between two stages on consecutive days,
// from where one finished to where the next starts (a summit finish's range middle counting as
// where it finished), in km: a longer transfer waits for a rest day.
constexpr double VZR_MAX_DAY_TRANSFER_KM = 250.0;

// The great-circle distance between two places, in kilometres.
double Vzr_fnGreatCircleKm(const Vzr_SPoint& _roFrom, const Vzr_SPoint& _roTo);
// The distance by road between two places, in kilometres: the great circle times VZR_ROAD_FACTOR.
double Vzr_fnRoadKm(const Vzr_SPoint& _roFrom, const Vzr_SPoint& _roTo);

// The stage kinds of an outline token.
enum Vzr_EKind
{
    Vzr_eKind_Flat = 'F',
    Vzr_eKind_Cobbled = 'C',
    Vzr_eKind_Hilly = 'H',
    Vzr_eKind_Mountain = 'M',
    Vzr_eKind_Prologue = 'P',
    Vzr_eKind_TimeTrial = 'T',
    Vzr_eKind_TeamTimeTrial = 'X',
    // "Th" and "Tm" in the outlines: an individual time trial over hills, and one that climbs
    // to a summit finish.
    Vzr_eKind_HillyTimeTrial = 'h',
    Vzr_eKind_MountainTimeTrial = 'm',
};

struct Vzr_SStageOutline
{
    Vzr_EKind m_eKind = Vzr_eKind_Flat;
    int m_iLength = 0; // tenths of a kilometre
    int m_iClimbs = 0;
    int m_iDay = 0;
    int m_iMonth = 0;
    // The monuments the stage starts ("^" and its file stem in the outline) and finishes at
    // ("!"), 0 for none.
    int m_iStartMonument = 0;
    int m_iFinishMonument = 0;
    // A loop ("~" in the outline): the road stage rides out to a town and back to its start.
    bool m_bLoop = false;
    std::string m_strFile; // empty: the generated name
};

// Who a race's invited list holds: the pre-selected teams of a closed race, a draw of 12 to 19
// teams for an open one, none where the championship or wildcard rules invite.
enum Vzr_EInvitation
{
    Vzr_eInvitation_None = 0,
    Vzr_eInvitation_Open = 1,
    Vzr_eInvitation_Closed = 2,
};

struct Vzr_SRaceOutline
{
    int m_iKey = 0;
    std::string m_strName; // Windows-1252
    int m_iCountry = 0;
    int m_iClass = 0;
    int m_iTourType = 0;
    Vzr_EInvitation m_eInvitation = Vzr_eInvitation_None;
    int m_iRiders = 0;
    std::string m_strRules;
    int m_iFirstStage = 0; // 0: the next free keys
    std::vector<Vzr_SStageOutline> m_vStages;
};

struct Vzr_SCourseOutline
{
    int m_iKey = 0;
    std::string m_strName; // Windows-1252
    int m_iCountry = 0;
    int m_iLap = 0; // tenths of a kilometre
    int m_iLaps = 0;
    std::vector<std::string> m_vClimbs;
    int m_iTimeTrial = 0; // tenths of a kilometre
};

// The scenery kit of each stage: by country, the mountain stages' kit over any country's, and the
// kit of a country the table does not list.
struct Vzr_SKits
{
    std::map<int, std::string> m_mapCountries;
    std::string m_strMountain = "alpine";
    std::string m_strDefault = "plain";
};

struct Vzr_SCalendar
{
    Vzr_SKits m_oKits;
    // The city maps the towns of the stage files are drawn from (none: the stage reader picks).
    Vzr_SCityMaps m_oCityMaps;
    std::map<int, Vzr_SPlaces> m_mapPlaces;
    std::vector<Vzr_SRaceOutline> m_vRaces;
    std::vector<Vzr_SCourseOutline> m_vCourses;
};

// The most checkpoints (climbs, sprints, splits and the finish) a stage may hold.
constexpr int VZR_MAX_CHECKPOINTS = 15;

// A climb's category from its length and mean gradient.
Vzr_ECategory Vzr_fnGetCategory(int _iLength, float _fGradient);

// The intermediate sprints or splits a stage of that kind and length gets in a race of that many
// stages, the finish left out.
int Vzr_fnGetNumSprints(Vzr_EKind _eKind, int _iLength, int _iNumStages);

// Reads "places.tsv", "races.tsv" and "courses.tsv" of the folder. False, with "file:line:
// reason", on the first line it refuses: a town or range without its latitude and longitude (or
// with ones off the globe), a climb of a range that has none, a town listed twice, a length of 0
// or less, a gradient over 30 %, a stage of over 15 checkpoints, a date outside January to October, two stages of a race on one day,
// a key given twice, a text Windows-1252 cannot hold, a field it cannot read.
bool Vzr_fnReadCalendar(const std::string& _strFolder, Vzr_SCalendar* _poCalendar, std::string* _pstrError);

// Reads the kit table ("country	kit": a country key, "mountain" or "default", and a kit name of
// letters, digits and '_'). False, with "file:line: reason", on a line it refuses.
bool Vzr_fnReadKits(const std::string& _strPath, Vzr_SKits* _poKits, std::string* _pstrError);
