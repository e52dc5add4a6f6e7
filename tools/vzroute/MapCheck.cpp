// The season's map checked against the calendar's places (MapCheck.h).
#include "MapCheck.h"

#include "DatabaseText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// A stage is as far as this share of its length from its road at the most.
constexpr double s_dTolerance = 0.25;
// A stage after a summit finish starts this close (by road) to the range's middle.
constexpr double s_dNearRangeKm = 100.0;

// A file that cannot be opened gives an empty text and no error, so the caller sees it as a stage
// without a transfer.
std::string fnReadFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    std::stringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

// Where a stage starts and finishes, from its name: "Start – Finish", "Start – Via – Start",
// "Start – Pass", "Town, time trial", "Town – Pass, time trial".
struct SStagePlaces
{
    int m_iRace = 0;
    int m_iNumber = 0;
    // Counted with a February of 28 days; used just for the gap in days between two stages of a
    // race.
    int m_iDayOfYear = 0;
    double m_dLength = 0.0;
    std::string m_strName;
    std::string m_strFile;
    // The place pointers refer into the calendar's own tables, so the calendar must outlive them.
    // Two stages share a town exactly when their pointers are equal.
    const Vzr_SPoint* m_poStart = nullptr;
    const Vzr_SPoint* m_poFinish = nullptr;
    const Vzr_SPoint* m_poVia = nullptr;
    // Set when the finish was looked up as a pass. m_poFinish is then the middle of its range, not
    // the pass itself.
    bool m_bSummit = false;
};

// m_vTowns and m_vTownPoints run in parallel: the index found among the names picks the point.
// Null for an unknown name.
const Vzr_SPoint* fnFindTown(const Vzr_SPlaces& _roPlaces, const std::string& _strName)
{
    const auto it = std::find(_roPlaces.m_vTowns.begin(), _roPlaces.m_vTowns.end(), _strName);
    return it == _roPlaces.m_vTowns.end() ? nullptr : &_roPlaces.m_vTownPoints[static_cast<std::size_t>(it - _roPlaces.m_vTowns.begin())];
}

// Passes of one range share one point, since a climb has no position of its own here. A climb's
// range must be in m_mapRanges, or at() throws.
const Vzr_SPoint* fnFindSummit(const Vzr_SPlaces& _roPlaces, const std::string& _strName)
{
    for (const Vzr_SClimb& roClimb : _roPlaces.m_vClimbs)
        if (roClimb.m_strName == _strName)
            return &_roPlaces.m_mapRanges.at(roClimb.m_strRange);
    return nullptr;
}

std::string fnStage(const SStagePlaces& _roStage)
{
    // The name was unescaped when the table was read, so it is escaped again for the message.
    return "race " + std::to_string(_roStage.m_iRace) + ", stage " + std::to_string(_roStage.m_iNumber) + " \"" +
           Vzdb_fnEscapeText(_roStage.m_strName) + "\" (" + std::to_string(std::lround(_roStage.m_dLength)) + " km)";
}

} // namespace

// Takes the values by copy, so sorting leaves the caller's list in its order. An empty list gives
// 0.
double Vzr_fnQuantile(std::vector<double> _vValues, double _dShare)
{
    if (_vValues.empty())
        return 0.0;
    std::sort(_vValues.begin(), _vValues.end());
    // Nearest rank, without interpolation: of 10 values, a share of 0.95 gives 9.5, rounded up to
    // rank 10, the largest. A share of 0 gives rank 0, which is raised to 1 below.
    const double dRank = std::ceil(std::clamp(_dShare, 0.0, 1.0) * static_cast<double>(_vValues.size()));
    return _vValues[static_cast<std::size_t>(std::max(dRank, 1.0)) - 1];
}

// Works in two passes: the table's lines are first gathered by race, then each race is put in
// order and its stages are measured against their predecessors. Faults of the map go into
// m_vFaults and still return true; false means the table could not be read or a name not
// unescaped. The counts are added to what _poCheck holds, so it must come in fresh.
bool Vzr_fnCheckMap(const Vzr_SCalendar& _roCalendar, const std::string& _strSeason, Vzr_SMapCheck* _poCheck, std::string* _pstrError)
{
    std::map<int, int> mapCountries;
    for (const Vzr_SRaceOutline& roRace : _roCalendar.m_vRaces)
        mapCountries[roRace.m_iKey] = roRace.m_iCountry;
    std::ifstream oTable(_strSeason + "/STA_stage.txt", std::ios::binary);
    if (!oTable)
    {
        *_pstrError = _strSeason + "/STA_stage.txt cannot be read";
        return false;
    }
    // Days before each month: 30 April is 90 + 30 = 120 and 1 May is 120 + 1 = 121, so consecutive
    // days differ by 1 across a month's end.
    static constexpr int s_aiBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The columns by name (the second line of vzdb's text form).
    std::map<std::string, std::size_t> mapColumns;
    std::map<int, std::vector<SStagePlaces>> mapRaces;
    std::string strLine;
    for (int iLine = 0; std::getline(oTable, strLine); ++iLine)
    {
        std::vector<std::string> vCells;
        std::string strCell;
        std::istringstream oStream(strLine);
        while (std::getline(oStream, strCell, '\t'))
            vCells.push_back(strCell);
        // getline yields no cell after a final tab, so a line ending in one gets its empty last
        // cell here.
        if (!strLine.empty() && strLine.back() == '\t')
            vCells.emplace_back();
        if (iLine == 1)
            for (std::size_t c = 0; c < vCells.size(); ++c)
                mapColumns[vCells[c]] = c;
        if (iLine < 2)
            continue;
        // An unknown column or a short line gives an empty text, which the number conversions
        // below read as 0.
        const auto fnCell = [&](const char* _szColumn) -> std::string {
            const auto it = mapColumns.find(_szColumn);
            return it != mapColumns.end() && it->second < vCells.size() ? vCells[it->second] : std::string();
        };
        SStagePlaces oStage;
        std::string strReason;
        if (!Vzdb_fnUnescapeText(fnCell("_gene_sz_name"), &oStage.m_strName, &strReason))
        {
            *_pstrError = _strSeason + "/STA_stage.txt, line " + std::to_string(iLine + 1) + ": " + strReason;
            return false;
        }
        oStage.m_iRace = std::atoi(fnCell("_fkIDrace").c_str());
        oStage.m_iNumber = std::atoi(fnCell("_gene_i_stage_number").c_str());
        // The clamp keeps the index into s_aiBefore valid: an empty month reads as 0 and becomes
        // 1.
        const int iMonth = std::clamp(std::atoi(fnCell("_gene_i_month").c_str()), 1, 12);
        oStage.m_iDayOfYear = s_aiBefore[iMonth - 1] + std::atoi(fnCell("_gene_i_day").c_str());
        oStage.m_dLength = std::strtod(fnCell("_gene_f_length").c_str(), nullptr);
        oStage.m_strFile = fnCell("_gene_sz_stage_xml");
        // The world championships ride their course, a circuit of its own.
        if (oStage.m_strFile.rfind("top_worlds_", 0) == 0 || mapCountries.count(oStage.m_iRace) == 0)
            continue;
        // The at() cannot throw, as a race without a country was skipped just above.
        const auto itPlaces = _roCalendar.m_mapPlaces.find(mapCountries.at(oStage.m_iRace));
        if (itPlaces == _roCalendar.m_mapPlaces.end())
            continue;
        const Vzr_SPlaces& roPlaces = itPlaces->second;
        ++_poCheck->m_iStages;
        // Cuts off a suffix such as ", time trial". Without a comma the count is npos and the
        // whole name stays.
        const std::size_t uiComma = oStage.m_strName.find(", ");
        const std::string strPlaces = oStage.m_strName.substr(0, uiComma);
        // The separator is the Windows-1252 dash, one byte, with a space on each side: three
        // bytes, hence the + 3 below.
        const std::size_t uiDash = strPlaces.find(" \x96 ");
        oStage.m_poStart = fnFindTown(roPlaces, strPlaces.substr(0, uiDash));
        if (uiDash == std::string::npos)
            oStage.m_poFinish = oStage.m_poStart;
        else
        {
            std::string strFinish = strPlaces.substr(uiDash + 3);
            const std::size_t uiLastDash = strFinish.find(" \x96 ");
            if (uiLastDash != std::string::npos)
            {
                // With two dashes the middle name is the town to turn at and the rest is the
                // finish.
                oStage.m_poVia = fnFindTown(roPlaces, strFinish.substr(0, uiLastDash));
                strFinish = strFinish.substr(uiLastDash + 3);
            }
            oStage.m_poFinish = fnFindTown(roPlaces, strFinish);
            if (oStage.m_poFinish == nullptr)
            {
                // Passes are tried after the towns, so a name that is both counts as a town.
                oStage.m_poFinish = fnFindSummit(roPlaces, strFinish);
                oStage.m_bSummit = true;
            }
        }
        // The last condition catches a name with two dashes whose middle town is unknown;
        // otherwise the stage would be measured as a direct road.
        if (oStage.m_poStart == nullptr || oStage.m_poFinish == nullptr ||
            (uiDash != std::string::npos && strPlaces.find(" \x96 ", uiDash + 3) != std::string::npos && oStage.m_poVia == nullptr))
        {
            _poCheck->m_vFaults.push_back(fnStage(oStage) + ": a place of its name is no town or pass of its country");
            // Kept in its race without its places: the stages around it are not measured from it.
            oStage.m_poStart = nullptr;
            oStage.m_poFinish = nullptr;
        }
        mapRaces[oStage.m_iRace].push_back(oStage);
    }
    for (auto& [iRace, vStages] : mapRaces)
    {
        // The table need not list stages in order, and the loop takes vStages[i - 1] as the stage
        // before. Equal numbers keep the table's order.
        std::stable_sort(vStages.begin(), vStages.end(), [](const SStagePlaces& a, const SStagePlaces& b) { return a.m_iNumber < b.m_iNumber; });
        for (std::size_t i = 0; i < vStages.size(); ++i)
        {
            const SStagePlaces& roStage = vStages[i];
            // A stage ending where it started, with no town to turn at, keeps no distance (a
            // time trial, a race named "A–Via–A"); a summit finish lies anywhere on its range.
            const bool bPlaced = roStage.m_poStart != nullptr;
            if (bPlaced && (roStage.m_poFinish != roStage.m_poStart || roStage.m_poVia != nullptr) && !roStage.m_bSummit && roStage.m_dLength > 0.0)
            {
                const double dRoad = roStage.m_poVia != nullptr
                                         ? Vzr_fnRoadKm(*roStage.m_poStart, *roStage.m_poVia) + Vzr_fnRoadKm(*roStage.m_poVia, *roStage.m_poFinish)
                                         : Vzr_fnRoadKm(*roStage.m_poStart, *roStage.m_poFinish);
                // The share is of the stage's length, which the condition above keeps over 0: a
                // road of 85 km for a stage of 100 km is off by 0.15 and within; one of 60 km is
                // off by 0.4 and a fault.
                const double dOff = std::fabs(dRoad - roStage.m_dLength) / roStage.m_dLength;
                ++_poCheck->m_iPointToPoint;
                _poCheck->m_dWorst = std::max(_poCheck->m_dWorst, dOff);
                if (dOff <= s_dTolerance)
                    ++_poCheck->m_iWithin;
                else
                    _poCheck->m_vFaults.push_back(fnStage(roStage) + ": its road is " + std::to_string(std::lround(dRoad)) + " km");
            }
            const std::string strFile = fnReadFile(_strSeason + "/TQ_Stages/" + roStage.m_strFile);
            const std::size_t uiTransfer = strFile.find("<transfer from=\"");
            // Without a transfer the search starts at the text's end and finds nothing, so a "km"
            // elsewhere in the file is not taken for one.
            const std::size_t uiKm = strFile.find("km=\"", uiTransfer == std::string::npos ? strFile.size() : uiTransfer);
            const int iTransferKm = uiKm != std::string::npos ? std::atoi(strFile.c_str() + uiKm + 4) : 0;
            if (uiTransfer != std::string::npos)
            {
                ++_poCheck->m_iTransfers;
                _poCheck->m_iLongestTransfer = std::max(_poCheck->m_iLongestTransfer, iTransferKm);
            }
            // The first stage has no predecessor to measure from, and leaving here keeps i - 1 in
            // range below.
            if (i == 0)
            {
                if (uiTransfer != std::string::npos)
                    _poCheck->m_vFaults.push_back(fnStage(roStage) + ": the first stage states a transfer");
                continue;
            }
            const SStagePlaces& roBefore = vStages[i - 1];
            // A gap in the places breaks the chain at this pair; measuring resumes once two
            // neighbours are both placed.
            if (!bPlaced || roBefore.m_poFinish == nullptr)
                continue;
            // Day 121 after day 120 is a difference of 1, the next day; 122 after 120 has a rest
            // day between.
            const bool bRestDay = roStage.m_iDayOfYear - roBefore.m_iDayOfYear > 1;
            const double dFromFinish = Vzr_fnRoadKm(*roBefore.m_poFinish, *roStage.m_poStart);
            // After a town finish the next stage must start in that very town; after a summit,
            // anywhere within s_dNearRangeKm of the range's middle.
            const bool bFollows = roBefore.m_bSummit ? dFromFinish <= s_dNearRangeKm : roBefore.m_poFinish == roStage.m_poStart;
            (bRestDay ? _poCheck->m_vRestMoves : _poCheck->m_vDayMoves).push_back(dFromFinish);
            // The first case that fits is the one reported, so a stage gets one fault at most from
            // this chain. After a rest day a missing transfer is accepted and a stated one is a
            // fault. The last case allows 1 km, as the file's figure is read as whole kilometres:
            // 50 stated for 50.6 passes, for 52.3 it does not.
            if (!bRestDay && dFromFinish > VZR_MAX_DAY_TRANSFER_KM)
                _poCheck->m_vFaults.push_back(fnStage(roStage) + ": starts " + std::to_string(std::lround(dFromFinish)) +
                                              " km by road from where the stage before finished, the day after, farther than a day's transfer (" +
                                              std::to_string(static_cast<int>(VZR_MAX_DAY_TRANSFER_KM)) + " km)");
            else if (uiTransfer == std::string::npos && !bFollows && !bRestDay)
                _poCheck->m_vFaults.push_back(fnStage(roStage) + ": starts " + std::to_string(std::lround(dFromFinish)) +
                                              " km by road from where the stage before finished, with no transfer");
            else if (uiTransfer != std::string::npos && (bFollows || bRestDay))
                _poCheck->m_vFaults.push_back(fnStage(roStage) + ": states a transfer it does not need");
            else if (uiTransfer != std::string::npos && std::abs(iTransferKm - dFromFinish) > 1.0)
                _poCheck->m_vFaults.push_back(fnStage(roStage) + ": states a transfer of " + std::to_string(iTransferKm) + " km for one of " +
                                              std::to_string(std::lround(dFromFinish)) + " km");
        }
    }
    return true;
}
