// Reading the calendar's outlines: places, races and world-championship courses, each a
// tab-separated file in UTF-8 with a header line; "#" starts a comment line.
#include "RouteOutline.h"
#include "TableLines.h"

#include "DatabaseText.h"
#include "stage/Monument.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Turns tab-separated text files into the calendar's places, races and courses, and refuses bad
// input with the file, the line and a reason. A common reader strips comments, checks the header
// and splits the fields; a parser for each kind of file then checks every line before adding it to
// the calendar, and stops at the first error. Small parsers for numbers, lengths, names, dates and
// points are shared by them and return false on malformed text. The kits and the general table
// reader use the same line reader. Functions at the end rate climbs, count sprints and measure
// distances.
constexpr int s_aiDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// One line of an outline file being read, with what a refusal names.
struct SLine
{
    std::string m_strFile;
    int m_iLine = 0;
    std::vector<std::string> m_vFields;

    // Returns false in every case, so that a parser can write the reason and leave in one return
    // statement.
    bool m_fn_bFail(std::string* _pstrError, const std::string& _strReason) const
    {
        *_pstrError = m_strFile + ":" + std::to_string(m_iLine) + ": " + _strReason;
        return false;
    }
};

// Splits at each separator and keeps empty fields, also at the end: "a,b," gives "a", "b" and "".
// An empty text gives no field at all, not one empty field.
std::vector<std::string> fnSplit(const std::string& _strText, char _cSeparator)
{
    std::vector<std::string> vFields;
    std::string strField;
    std::istringstream oStream(_strText);
    while (std::getline(oStream, strField, _cSeparator))
        vFields.push_back(strField);
    // getline reports no further field after a closing separator, so the last, empty one is added
    // by hand. Without it a row whose last column is empty would come out one field short.
    if (!_strText.empty() && _strText.back() == _cSeparator)
        vFields.emplace_back();
    return vFields;
}

// The data lines of an outline file, its header checked. False, with the reason, when the file
// cannot be read or its header is not the one expected.
bool fnReadLines(const std::string& _strPath, const std::string& _strHeader, std::vector<SLine>* _pvLines,
                 std::string* _pstrError)
{
    // Binary mode hands line ends over as they are, so the carriage return of a Windows line end
    // is removed below.
    std::ifstream oFile(_strPath, std::ios::binary);
    if (!oFile)
    {
        *_pstrError = _strPath + ": cannot be read";
        return false;
    }
    std::string strLine;
    int iLine = 0;
    bool bHeader = false;
    while (std::getline(oFile, strLine))
    {
        // Blank and comment lines are counted too, so that the number in a refusal matches what an
        // editor shows.
        ++iLine;
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (strLine.empty() || strLine[0] == '#')
            continue;
        SLine oLine{_strPath, iLine, fnSplit(strLine, '\t')};
        if (!bHeader)
        {
            // The first line that is neither blank nor a comment must equal the header exactly,
            // column order included, since the parsers pick fields by position.
            if (strLine != _strHeader)
                return oLine.m_fn_bFail(_pstrError, "the header must read \"" + _strHeader + "\"");
            bHeader = true;
            continue;
        }
        _pvLines->push_back(std::move(oLine));
    }
    if (!bHeader)
    {
        *_pstrError = _strPath + ": no header line";
        return false;
    }
    return true;
}

// The whole text must be a number: blanks around it, a leading "+" or trailing letters are
// refused, as are values too large for an int. The target may already be overwritten when this
// returns false ("12x" stores 12).
bool fnParseInt(const std::string& _strText, int* _piValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_piValue);
    return !_strText.empty() && oResult.ec == std::errc() && oResult.ptr == szEnd;
}

bool fnParseFloat(const std::string& _strText, float* _pfValue)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_pfValue);
    // from_chars also reads "inf" and "nan", which would slip through later range checks; isfinite
    // keeps them out.
    return !_strText.empty() && oResult.ec == std::errc() && oResult.ptr == szEnd && std::isfinite(*_pfValue);
}

// A length in kilometres as tenths; false for a malformed one (a length of 0 or less is the
// caller's to refuse, with its own words).
bool fnParseLength(const std::string& _strText, int* _piTenths)
{
    float fKm = 0.0f;
    // The bound keeps the conversion to tenths well within an int. "187.5" becomes 1875, and
    // "0.04" rounds to 0, which the callers then refuse as a length.
    if (!fnParseFloat(_strText, &fKm) || std::fabs(fKm) > 100000.0f)
        return false;
    *_piTenths = static_cast<int>(std::lround(fKm * 10.0f));
    return true;
}

// A name of the file as the database keeps it (Windows-1252).
bool fnParseName(const SLine& _roLine, const std::string& _strText, std::string* _pstrName, std::string* _pstrError)
{
    std::string strReason;
    if (_strText.empty())
        return _roLine.m_fn_bFail(_pstrError, "an empty name");
    if (!Vzdb_fnUnescapeText(_strText, _pstrName, &strReason))
        return _roLine.m_fn_bFail(_pstrError, "the name \"" + _strText + "\": " + strReason);
    return true;
}

// "dd/mm", January to October 2007.
bool fnParseDate(const SLine& _roLine, const std::string& _strText, int* _piDay, int* _piMonth, std::string* _pstrError)
{
    const std::vector<std::string> vParts = fnSplit(_strText, '/');
    if (vParts.size() != 2 || !fnParseInt(vParts[0], _piDay) || !fnParseInt(vParts[1], _piMonth))
        return _roLine.m_fn_bFail(_pstrError, "the date \"" + _strText + "\" is not dd/mm");
    // The month has to be checked before the day, because it indexes the table of month lengths.
    // "31/4" passes here and fails below, April having 30 days.
    if (*_piMonth < 1 || *_piMonth > 10)
        return _roLine.m_fn_bFail(_pstrError, "the date " + _strText + " lies outside January to October");
    if (*_piDay < 1 || *_piDay > s_aiDaysInMonth[*_piMonth - 1])
        return _roLine.m_fn_bFail(_pstrError, "the date " + _strText + " is no day of its month");
    return true;
}

// The climbs a stage of that kind crosses unless its token says otherwise.
int fnDefaultClimbs(Vzr_EKind _eKind)
{
    // Cobbled stages, prologues and the time trials of every sort fall to the default of none; a
    // token can still ask for climbs with "/".
    switch (_eKind)
    {
    case Vzr_eKind_Flat: return 1;
    case Vzr_eKind_Hilly: return 3;
    case Vzr_eKind_Mountain: return 4;
    default: return 0;
    }
}

// A latitude and a longitude in degrees; false for a malformed pair or one off the globe.
bool fnParsePoint(const std::string& _strLatitude, const std::string& _strLongitude, Vzr_SPoint* _poPoint)
{
    float fLatitude = 0.0f;
    float fLongitude = 0.0f;
    // The floats serve to check the form and the range; the values that are kept are read again
    // from the text.
    if (!fnParseFloat(_strLatitude, &fLatitude) || !fnParseFloat(_strLongitude, &fLongitude) || std::fabs(fLatitude) > 90.0f ||
        std::fabs(fLongitude) > 180.0f)
        return false;
    // Read as written ("42.82" is 42.82, not the float nearest to it widened).
    _poPoint->m_dLatitude = std::strtod(_strLatitude.c_str(), nullptr);
    _poPoint->m_dLongitude = std::strtod(_strLongitude.c_str(), nullptr);
    return true;
}

// Fills m_mapPlaces, one entry per country. Each line is checked as it comes, except that a
// climb's range is looked up after the last line, so a range may be placed below its climbs.
// Monuments are stricter: their town must come first.
bool fnReadPlaces(const std::string& _strFolder, Vzr_SCalendar* _poCalendar, std::string* _pstrError)
{
    std::vector<SLine> vLines;
    if (!fnReadLines(_strFolder + "/places.tsv", "country\tkind\tname\tlength\tgradient\trange", &vLines, _pstrError))
        return false;
    // The first line of each range's climbs, to name when the range has no place of its own.
    std::map<std::pair<int, std::string>, const SLine*> mapClimbRanges;
    // mapClimbRanges points into vLines, so that vector must not change while the map is in use.
    for (const SLine& roLine : vLines)
    {
        const std::vector<std::string>& v = roLine.m_vFields;
        int iCountry = 0;
        if (v.size() < 3 || !fnParseInt(v[0], &iCountry) || iCountry <= 0)
            return roLine.m_fn_bFail(_pstrError, "expected a country key, a kind and a name");
        std::string strName;
        if (!fnParseName(roLine, v[2], &strName, _pstrError))
            return false;
        Vzr_SPlaces& roPlaces = _poCalendar->m_mapPlaces[iCountry];
        // A "town" goes into both town lists, a "maptown" just into the one with positions, a
        // "drawtown" just into the one for drawing names. All three need coordinates, even though
        // a drawtown's are not kept.
        const bool bTown = v[1] == "town" || v[1] == "maptown" || v[1] == "drawtown";
        if (bTown || v[1] == "range")
        {
            Vzr_SPoint oPoint;
            if (v.size() == 3)
                return roLine.m_fn_bFail(_pstrError, "the " + v[1] + " " + v[2] + " has no coordinates: its line goes on with a latitude and a longitude");
            if (v.size() != 5 || !fnParsePoint(v[3], v[4], &oPoint))
                return roLine.m_fn_bFail(_pstrError, "the " + v[1] + " " + v[2] +
                                                         " needs a latitude (-90 to 90) and a longitude (-180 to 180) in degrees");
            if (v[1] == "range")
            {
                // emplace leaves an existing entry alone and reports it, so a second position for
                // a range is refused instead of silently replacing the first.
                if (!roPlaces.m_mapRanges.emplace(strName, oPoint).second)
                    return roLine.m_fn_bFail(_pstrError, "the range " + v[2] + " is placed twice");
                continue;
            }
            const auto fnListed = [&](const std::vector<std::string>& _vTowns) {
                return std::find(_vTowns.begin(), _vTowns.end(), strName) != _vTowns.end();
            };
            // Both lists are searched, so a name given once as maptown and once as drawtown is
            // refused as well; a town for both purposes is written as "town".
            if (fnListed(roPlaces.m_vTowns) || fnListed(roPlaces.m_vDrawTowns))
                return roLine.m_fn_bFail(_pstrError, "the town " + v[2] + " is listed twice");
            if (v[1] != "drawtown")
            {
                // Names and points are added together: the two lists share their indices and must
                // stay the same length.
                roPlaces.m_vTowns.push_back(strName);
                roPlaces.m_vTownPoints.push_back(oPoint);
            }
            if (v[1] != "maptown")
                roPlaces.m_vDrawTowns.push_back(strName);
        }
        else if (v[1] == "monument" && v.size() == 4)
        {
            // A monument (its file stem) and the town of the map it stands in, listed before it.
            const auto* pszFound = std::find_if(std::begin(g_MonumentFileNames) + 1, std::end(g_MonumentFileNames),
                                                [&](const char* _sz) { return v[2] == _sz; });
            if (pszFound == std::end(g_MonumentFileNames))
                return roLine.m_fn_bFail(_pstrError, "no monument is named " + v[2]);
            std::string strTown;
            if (!fnParseName(roLine, v[3], &strTown, _pstrError))
                return false;
            // Looks in m_vTowns, the list with positions, so a drawtown cannot hold a monument.
            if (std::find(roPlaces.m_vTowns.begin(), roPlaces.m_vTowns.end(), strTown) == roPlaces.m_vTowns.end())
                return roLine.m_fn_bFail(_pstrError, "the monument " + v[2] + " stands in " + v[3] +
                                                         ", which no \"town\" or \"maptown\" line before it places");
            if (!roPlaces.m_mapMonumentTowns.emplace(static_cast<int>(pszFound - std::begin(g_MonumentFileNames)), strTown).second)
                return roLine.m_fn_bFail(_pstrError, "the monument " + v[2] + " stands in two towns");
        }
        else if (v[1] == "climb" && v.size() == 6)
        {
            Vzr_SClimb oClimb{strName, 0, 0.0f, std::string()};
            if (!fnParseName(roLine, v[5], &oClimb.m_strRange, _pstrError))
                return false;
            if (!fnParseLength(v[3], &oClimb.m_iLength) || !fnParseFloat(v[4], &oClimb.m_fGradient))
                return roLine.m_fn_bFail(_pstrError, "a climb needs a length in km and a gradient in %");
            // Tested after rounding to tenths, so a climb of 0.04 km is refused here too.
            if (oClimb.m_iLength <= 0)
                return roLine.m_fn_bFail(_pstrError, "the climb " + v[2] + " has a length of 0 or less");
            if (oClimb.m_fGradient > 30.0f || oClimb.m_fGradient <= 0.0f)
                return roLine.m_fn_bFail(_pstrError, "the climb " + v[2] + " has a gradient of " + v[4] +
                                                         " %: a climb rises, by 30 % at most");
            // emplace keeps the first climb line of each range; that is the line a refusal will
            // name.
            mapClimbRanges.emplace(std::make_pair(iCountry, oClimb.m_strRange), &roLine);
            roPlaces.m_vClimbs.push_back(oClimb);
        }
        else
            return roLine.m_fn_bFail(_pstrError, "a place is a \"town\", \"maptown\", \"drawtown\" or a \"range\" (5 fields), a \"monument\" (4) or a \"climb\" (6 fields)");
    }
    for (const auto& [roKey, poLine] : mapClimbRanges)
    {
        // The country's entry exists already, made when its climb line was read, so the lookup
        // adds nothing to the calendar.
        const Vzr_SPlaces& roPlaces = _poCalendar->m_mapPlaces[roKey.first];
        if (roPlaces.m_mapRanges.count(roKey.second) == 0)
            return poLine->m_fn_bFail(_pstrError, "the range " + poLine->m_vFields[5] + " of country " + std::to_string(roKey.first) +
                                                      " has no coordinates: a \"range\" line places it");
    }
    return true;
}

// One token of a race's stages; _piDay and _piMonth hold the day it falls on, moved on by it.
bool fnParseStage(const SLine& _roLine, const std::string& _strToken, int _iNumStages, Vzr_SStageOutline* _poStage,
                  std::string* _pstrError)
{
    // The first letter is cast directly to Vzr_EKind below, so these letters must be the values of
    // the enum. A new kind has to be added in both places.
    static const std::string s_strKinds = "FCHMPTX";
    if (_strToken.empty() || s_strKinds.find(_strToken[0]) == std::string::npos)
        return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" begins with none of F C H M P T X");
    _poStage->m_eKind = static_cast<Vzr_EKind>(_strToken[0]);
    std::size_t uiPos = 1;
    // "Th" a hilly and "Tm" a mountain time trial.
    if (_strToken[0] == 'T' && _strToken.size() > 1 && (_strToken[1] == 'h' || _strToken[1] == 'm'))
    {
        _poStage->m_eKind = _strToken[1] == 'h' ? Vzr_eKind_HillyTimeTrial : Vzr_eKind_MountainTimeTrial;
        uiPos = 2;
    }
    _poStage->m_iClimbs = fnDefaultClimbs(_poStage->m_eKind);
    const auto fnNext = [&](std::size_t _uiFrom) { return _strToken.find_first_of("/@^!=~", _uiFrom); };
    // "F187.5/2@12/5" reads as a flat stage: the first mark is the "/", so the length is "187.5",
    // or 1875 tenths. The climbs follow up to the "@", and the date runs on to the end. Without
    // any mark the rest of the token is the length.
    std::size_t uiEnd = fnNext(uiPos);
    if (!fnParseLength(_strToken.substr(uiPos, uiEnd - uiPos), &_poStage->m_iLength))
        return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" has no length in km");
    if (_poStage->m_iLength <= 0)
        return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" has a length of 0 or less");
    while (uiEnd != std::string::npos)
    {
        // Each turn handles one mark and the value up to the next mark allowed after it. After "@"
        // the search skips "/", so "12/5" stays whole, and after "=" the rest is the file name.
        // For the same reason "/" and "~" must stand before "@": behind it they would become part
        // of the date.
        const char cMark = _strToken[uiEnd];
        // In the order loop, climbs, date, start monument, finish monument, file: a date holds a
        // "/" and a file name any mark.
        const std::size_t uiNext = cMark == '=' ? std::string::npos
                                   : cMark == '@' ? _strToken.find_first_of("^!=", uiEnd + 1)
                                   : cMark == '^' ? _strToken.find_first_of("!=", uiEnd + 1)
                                   : cMark == '!' ? _strToken.find_first_of("=", uiEnd + 1)
                                                  : fnNext(uiEnd + 1);
        const std::string strValue = _strToken.substr(uiEnd + 1, uiNext - uiEnd - 1);
        if (cMark == '~')
        {
            if (!strValue.empty())
                return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" has a loop mark \"~\" followed by \"" + strValue + "\"");
            // The kind was settled by the first letters, so the loop mark can be judged wherever
            // it stands among the marks.
            if (_poStage->m_eKind != Vzr_eKind_Flat && _poStage->m_eKind != Vzr_eKind_Cobbled && _poStage->m_eKind != Vzr_eKind_Hilly)
                return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" is no flat, cobbled or hilly road stage: no loop");
            _poStage->m_bLoop = true;
        }
        else if (cMark == '/')
        {
            if (!fnParseInt(strValue, &_poStage->m_iClimbs) || _poStage->m_iClimbs < 0)
                return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" has a bad number of climbs");
        }
        else if (cMark == '@')
        {
            if (!fnParseDate(_roLine, strValue, &_poStage->m_iDay, &_poStage->m_iMonth, _pstrError))
                return false;
        }
        else if (cMark == '!' || cMark == '^')
        {
            // "^" sets the start and "!" the finish. Both share the lookup and the checks, and
            // differ in that a mountain stage may use the first but not the second.
            const bool bStart = cMark == '^';
            const auto* pszFound = std::find_if(std::begin(g_MonumentFileNames) + 1, std::end(g_MonumentFileNames),
                                                [&strValue](const char* _sz) { return strValue == _sz; });
            if (pszFound == std::end(g_MonumentFileNames))
                return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" " + (bStart ? "starts" : "finishes") +
                                                          " at no known monument");
            // A mountain stage may leave from a monument; only the flatter ones finish at one.
            const bool bRoad = _poStage->m_eKind == Vzr_eKind_Flat || _poStage->m_eKind == Vzr_eKind_Cobbled ||
                               _poStage->m_eKind == Vzr_eKind_Hilly || (bStart && _poStage->m_eKind == Vzr_eKind_Mountain);
            if (!bRoad)
                return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" is no " +
                                                          (bStart ? "road stage: no start monument" : "flat, cobbled or hilly road stage: no finish monument"));
            (bStart ? _poStage->m_iStartMonument : _poStage->m_iFinishMonument) = static_cast<int>(pszFound - std::begin(g_MonumentFileNames));
            // The race road takes the type of road its monuments stand on: both on the same.
            if (_poStage->m_iStartMonument != 0 && _poStage->m_iFinishMonument != 0 &&
                g_aiMonumentRoadTypes[_poStage->m_iStartMonument] != g_aiMonumentRoadTypes[_poStage->m_iFinishMonument])
                return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" starts and finishes at monuments of different road types");
        }
        else if (strValue.empty() || strValue.find_first_of("/\\") != std::string::npos)
            return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" names no plain file");
        else
            _poStage->m_strFile = strValue;
        uiEnd = uiNext;
    }
    // Climbs, bonus sprints and the finish each take a checkpoint. "F187.5/2" in a stage race has
    // 2 climbs, 2 sprints and the finish, so 5. This is done last because "/" may have replaced
    // the default number of climbs.
    const int iCheckpoints = _poStage->m_iClimbs + Vzr_fnGetNumSprints(_poStage->m_eKind, _poStage->m_iLength, _iNumStages) + 1;
    if (iCheckpoints > VZR_MAX_CHECKPOINTS)
        return _roLine.m_fn_bFail(_pstrError, "the stage \"" + _strToken + "\" would hold " + std::to_string(iCheckpoints) +
                                                  " checkpoints, over " + std::to_string(VZR_MAX_CHECKPOINTS));
    return true;
}

// Reads one race per line and gives each stage its date. The date starts from the "start" column
// and moves on one day per token, unless a stage carries a date of its own, from which the count
// then continues.
bool fnReadRaces(const std::string& _strFolder, Vzr_SCalendar* _poCalendar, std::string* _pstrError)
{
    std::vector<SLine> vLines;
    if (!fnReadLines(_strFolder + "/races.tsv",
                     "key\tname\tcountry\tclass\ttour\tkind\triders\trules\tstart\tfirst_stage\tstages", &vLines, _pstrError))
        return false;
    std::set<int> oKeys;
    for (const SLine& roLine : vLines)
    {
        const std::vector<std::string>& v = roLine.m_vFields;
        if (v.size() != 11)
            return roLine.m_fn_bFail(_pstrError, "a race has 11 fields");
        Vzr_SRaceOutline oRace;
        // The insert doubles as the test for repeated keys, and runs only once the key is known to
        // be a positive number.
        if (!fnParseInt(v[0], &oRace.m_iKey) || oRace.m_iKey <= 0 || !oKeys.insert(oRace.m_iKey).second)
            return roLine.m_fn_bFail(_pstrError, "the race key \"" + v[0] + "\" is not a new positive number");
        if (!fnParseName(roLine, v[1], &oRace.m_strName, _pstrError))
            return false;
        if (!fnParseInt(v[2], &oRace.m_iCountry) || !fnParseInt(v[3], &oRace.m_iClass) ||
            !fnParseInt(v[4], &oRace.m_iTourType) || !fnParseInt(v[6], &oRace.m_iRiders))
            return roLine.m_fn_bFail(_pstrError, "the country, class, tour type and riders are numbers");
        if (oRace.m_iRiders < 6)
            return roLine.m_fn_bFail(_pstrError, "a race takes 6 riders a team at least");
        if (v[5] == "none")
            oRace.m_eInvitation = Vzr_eInvitation_None;
        else if (v[5] == "open")
            oRace.m_eInvitation = Vzr_eInvitation_Open;
        else if (v[5] == "closed")
            oRace.m_eInvitation = Vzr_eInvitation_Closed;
        else
            return roLine.m_fn_bFail(_pstrError, "the kind \"" + v[5] + "\" is none of none, open and closed");
        if (v[7].empty() || v[7].find_first_of("/\\") != std::string::npos)
            return roLine.m_fn_bFail(_pstrError, "the rules file \"" + v[7] + "\" is no plain file name");
        oRace.m_strRules = v[7];
        // A "-" leaves the first stage key at the outline's default.
        if (v[9] != "-" && (!fnParseInt(v[9], &oRace.m_iFirstStage) || oRace.m_iFirstStage <= 0))
            return roLine.m_fn_bFail(_pstrError, "the first stage key \"" + v[9] + "\" is neither \"-\" nor a positive number");
        int iDay = 0;
        int iMonth = 0;
        if (!fnParseDate(roLine, v[8], &iDay, &iMonth, _pstrError))
            return false;
        const std::vector<std::string> vTokens = fnSplit(v[10], ' ');
        // The stages are counted before any is parsed because the number of sprints, and so the
        // checkpoint limit, depends on whether the race has more than one. Rest days ("-") and the
        // empty pieces left by double spaces do not count.
        int iNumStages = 0;
        for (const std::string& strToken : vTokens)
            iNumStages += !strToken.empty() && strToken != "-";
        if (iNumStages == 0)
            return roLine.m_fn_bFail(_pstrError, "a race without stages");
        std::set<std::pair<int, int>> oDays;
        for (const std::string& strToken : vTokens)
        {
            if (strToken.empty())
                continue;
            if (strToken != "-")
            {
                Vzr_SStageOutline oStage;
                if (!fnParseStage(roLine, strToken, iNumStages, &oStage, _pstrError))
                    return false;
                // A month of 0 means that the token gave no date.
                if (oStage.m_iMonth != 0)
                {
                    iDay = oStage.m_iDay;
                    iMonth = oStage.m_iMonth;
                }
                // The dates in the file are checked when parsed, but counting on from 31/10
                // reaches November, which is caught here.
                if (iMonth > 10)
                    return roLine.m_fn_bFail(_pstrError, "the stage \"" + strToken + "\" falls after October");
                oStage.m_iDay = iDay;
                oStage.m_iMonth = iMonth;
                // A date given with "@" can fall on a day already used, so each stage's day is
                // noted and a repeat refused.
                if (!oDays.emplace(iMonth, iDay).second)
                    return roLine.m_fn_bFail(_pstrError, "two stages on " + std::to_string(iDay) + "/" + std::to_string(iMonth));
                oRace.m_vStages.push_back(oStage);
            }
            // Rest days reach this step too, and that is how they use up their day. From 30/6,
            // "F180 - H160" puts the first stage on 30/6, the rest day on 1/7 and the second stage
            // on 2/7.
            if (++iDay > s_aiDaysInMonth[iMonth - 1])
            {
                iDay = 1;
                ++iMonth;
            }
        }
        _poCalendar->m_vRaces.push_back(std::move(oRace));
    }
    return true;
}

// Reads one world-championship course per line. The lap and the time trial are lengths in tenths
// of a kilometre, and the number of laps is a plain count.
bool fnReadCourses(const std::string& _strFolder, Vzr_SCalendar* _poCalendar, std::string* _pstrError)
{
    std::vector<SLine> vLines;
    if (!fnReadLines(_strFolder + "/courses.tsv", "key\tname\tcountry\tlap\tlaps\tclimbs\ttimetrial", &vLines, _pstrError))
        return false;
    std::set<int> oKeys;
    for (const SLine& roLine : vLines)
    {
        const std::vector<std::string>& v = roLine.m_vFields;
        Vzr_SCourseOutline oCourse;
        if (v.size() != 7)
            return roLine.m_fn_bFail(_pstrError, "a course has 7 fields");
        if (!fnParseInt(v[0], &oCourse.m_iKey) || oCourse.m_iKey <= 0 || !oKeys.insert(oCourse.m_iKey).second)
            return roLine.m_fn_bFail(_pstrError, "the course key \"" + v[0] + "\" is not a new positive number");
        if (!fnParseName(roLine, v[1], &oCourse.m_strName, _pstrError))
            return false;
        if (!fnParseInt(v[2], &oCourse.m_iCountry) || !fnParseLength(v[3], &oCourse.m_iLap) ||
            !fnParseInt(v[4], &oCourse.m_iLaps) || !fnParseLength(v[6], &oCourse.m_iTimeTrial))
            return roLine.m_fn_bFail(_pstrError, "the country, lap, laps and time trial are numbers");
        if (oCourse.m_iLap <= 0 || oCourse.m_iLaps <= 0 || oCourse.m_iTimeTrial <= 0)
            return roLine.m_fn_bFail(_pstrError, "a course has a length of 0 or less");
        // "-" stands for a course without climbs. Otherwise the names are split at commas, and an
        // empty one, such as after a closing comma, is refused by fnParseName.
        if (v[5] != "-")
        {
            for (const std::string& strClimb : fnSplit(v[5], ','))
            {
                std::string strName;
                if (!fnParseName(roLine, strClimb, &strName, _pstrError))
                    return false;
                oCourse.m_vClimbs.push_back(strName);
            }
        }
        // Each climb counts once per lap, plus the finish: 12 laps with 2 climbs make 25
        // checkpoints.
        const int iCheckpoints = oCourse.m_iLaps * static_cast<int>(oCourse.m_vClimbs.size()) + 1;
        if (iCheckpoints > VZR_MAX_CHECKPOINTS)
            return roLine.m_fn_bFail(_pstrError, "the course would hold " + std::to_string(iCheckpoints) +
                                                     " checkpoints over its laps, over " + std::to_string(VZR_MAX_CHECKPOINTS));
        _poCalendar->m_vCourses.push_back(std::move(oCourse));
    }
    return true;
}

} // namespace

// A climb of 5 km at 6 % scores 5 x 36 = 180 and is second category; 1 km at 10 % scores 100 and
// is third. The length comes in tenths, hence the factor 0.1, and each threshold belongs to the
// harder category.
Vzr_ECategory Vzr_fnGetCategory(int _iLength, float _fGradient)
{
    // Length (km) times the gradient squared: long steady passes and short steep walls both
    // score, as riders feel them.
    const float fScore = static_cast<float>(_iLength) * 0.1f * _fGradient * _fGradient;
    if (fScore >= 600.0f)
        return Vzr_eCategory_HC;
    if (fScore >= 300.0f)
        return Vzr_eCategory_1;
    if (fScore >= 150.0f)
        return Vzr_eCategory_2;
    if (fScore >= 60.0f)
        return Vzr_eCategory_3;
    return Vzr_eCategory_4;
}

// The number of bonus sprints follows from the kind, the length in tenths and the number of stages
// in the race. fnParseStage counts them towards the checkpoint limit, so raising a number here can
// make a stage be refused.
int Vzr_fnGetNumSprints(Vzr_EKind _eKind, int _iLength, int _iNumStages)
{
    switch (_eKind)
    {
    case Vzr_eKind_Prologue: return 0;
    case Vzr_eKind_TimeTrial:
    case Vzr_eKind_HillyTimeTrial:
    // Lengths are compared in tenths: a time trial of 34.9 km (349) has one sprint, one of 35 km
    // (350) has two, and one under 15 km has none.
    case Vzr_eKind_MountainTimeTrial: return _iLength >= 35 * 10 ? 2 : _iLength >= 15 * 10 ? 1 : 0;
    case Vzr_eKind_TeamTimeTrial: return _iLength >= 30 * 10 ? 1 : 0;
    default:
        // Bonus sprints belong to stage races; a one-day race is decided at the finish.
        if (_iNumStages <= 1)
            return 0;
        // Two on the long stages of 160 km and more (lengths in tenths of a kilometre).
        return _iLength >= 160 * 10 ? 2 : 1;
    }
}

// Starts from an empty calendar, so nothing from an earlier read is left. After a failure it may
// hold what was read before the error, so callers should use it only when this returns true.
bool Vzr_fnReadCalendar(const std::string& _strFolder, Vzr_SCalendar* _poCalendar, std::string* _pstrError)
{
    *_poCalendar = Vzr_SCalendar();
    // The files are read in turn and the chain stops at the first failure, so the reason given is
    // that of the first file refused.
    return fnReadPlaces(_strFolder, _poCalendar, _pstrError) && fnReadRaces(_strFolder, _poCalendar, _pstrError) &&
           fnReadCourses(_strFolder, _poCalendar, _pstrError);
}

bool Vzr_fnReadKits(const std::string& _strPath, Vzr_SKits* _poKits, std::string* _pstrError)
{
    std::vector<SLine> vLines;
    if (!fnReadLines(_strPath, "country\tkit", &vLines, _pstrError))
        return false;
    // Filled apart from the caller's object and moved over at the end, so a refused file leaves
    // the caller's kits as they were.
    Vzr_SKits oKits;
    for (const SLine& roLine : vLines)
    {
        const std::vector<std::string>& v = roLine.m_vFields;
        if (v.size() != 2)
            return roLine.m_fn_bFail(_pstrError, "a line holds a country and a kit");
        const std::string& rstrKit = v[1];
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold for letters outside ASCII.
        if (rstrKit.empty() || !std::all_of(rstrKit.begin(), rstrKit.end(), [](char _c) {
                return std::isalnum(static_cast<unsigned char>(_c)) != 0 || _c == '_';
            }))
            return roLine.m_fn_bFail(_pstrError, "a kit is named by letters, digits and '_'");
        int iCountry = 0;
        // "mountain" and "default" may be repeated, and the last line counts; a country key given
        // twice is refused.
        if (v[0] == "mountain")
            oKits.m_strMountain = rstrKit;
        else if (v[0] == "default")
            oKits.m_strDefault = rstrKit;
        else if (!fnParseInt(v[0], &iCountry) || iCountry <= 0 || !oKits.m_mapCountries.emplace(iCountry, rstrKit).second)
            return roLine.m_fn_bFail(_pstrError, "a country key, given once, \"mountain\" or \"default\"");
    }
    *_poKits = std::move(oKits);
    return true;
}

// Gives other readers the same treatment of comments, headers and line numbers without exposing
// SLine. The number of fields is not checked here, so callers must do that before indexing.
bool Vzr_fnReadTableLines(const std::string& _strPath, const std::string& _strHeader, std::vector<Vzr_STableLine>* _pvLines,
                          std::string* _pstrError)
{
    std::vector<SLine> vLines;
    if (!fnReadLines(_strPath, _strHeader, &vLines, _pstrError))
        return false;
    // Cleared after the file has been read, so a failure leaves the caller's lines untouched.
    _pvLines->clear();
    // The loop takes a non-const reference so that the fields are moved out rather than copied.
    for (SLine& roLine : vLines)
        _pvLines->push_back({roLine.m_strFile, roLine.m_iLine, std::move(roLine.m_vFields)});
    return true;
}

// The haversine formula for points in degrees: the half differences of latitude and longitude give
// dA, between 0 and 1, and its root is the sine of half the angle between the points.
double Vzr_fnGreatCircleKm(const Vzr_SPoint& _roFrom, const Vzr_SPoint& _roTo)
{
    constexpr double dEarthRadius = 6371.0;
    constexpr double dRadians = 3.14159265358979323846 / 180.0;
    const double dLat1 = _roFrom.m_dLatitude * dRadians;
    const double dLat2 = _roTo.m_dLatitude * dRadians;
    const double dHalfLat = (dLat2 - dLat1) / 2.0;
    const double dHalfLon = (_roTo.m_dLongitude - _roFrom.m_dLongitude) * dRadians / 2.0;
    const double dA = std::sin(dHalfLat) * std::sin(dHalfLat) + std::cos(dLat1) * std::cos(dLat2) * std::sin(dHalfLon) * std::sin(dHalfLon);
    // The cap at 1 keeps asin defined when rounding lifts the root just above it, as can happen
    // for opposite points of the globe.
    return 2.0 * dEarthRadius * std::asin(std::min(1.0, std::sqrt(dA)));
}

// Estimates the road as a fixed multiple of the great circle, so it is the same in both directions
// and 0 between identical points.
double Vzr_fnRoadKm(const Vzr_SPoint& _roFrom, const Vzr_SPoint& _roTo)
{
    return VZR_ROAD_FACTOR * Vzr_fnGreatCircleKm(_roFrom, _roTo);
}
