// The season's map checked: where a generated season's stages start and finish, read back from
// their names and files against the calendar's places.
#pragma once

#include "RouteOutline.h"

#include <string>
#include <vector>

// What the check of a season's map found.
struct Vzr_SMapCheck
{
    int m_iStages = 0;        // the stages of the races (the world championships' courses left out)
    int m_iPointToPoint = 0;  // road stages between two towns (a loop out to its town and back)
    int m_iWithin = 0;        // of them, those whose road is within a quarter of their length
    double m_dWorst = 0.0;    // the farthest off, as a share of its length
    int m_iTransfers = 0;     // stages whose file states a transfer
    int m_iLongestTransfer = 0; // km
    // The road from where each stage of a stage race (the first left out) finished to where the
    // next starts, in km (0 where it starts in the town the one before finished in): between
    // stages on consecutive days, and across a rest day.
    std::vector<double> m_vDayMoves;
    std::vector<double> m_vRestMoves;
    // One line a fault: a stage whose road is not within a quarter of its length, a place its
    // name gives that the calendar lacks, a stage that starts away from where the one before
    // finished with neither a rest day nor a stated transfer, one that starts farther than a
    // day's transfer from there without a rest day, or one that states a transfer it does not need.
    std::vector<std::string> m_vFaults;
};

// Checks the season in _strSeason (STA_stage.txt and the stage files of TQ_Stages, as vzroute
// generate writes them) against the calendar. False, with the reason, when the season cannot be
// read; the faults are in _poCheck.
// The share-th quantile (0 to 1) of the values, the nearest rank; 0 for none.
double Vzr_fnQuantile(std::vector<double> _vValues, double _dShare);

bool Vzr_fnCheckMap(const Vzr_SCalendar& _roCalendar, const std::string& _strSeason, Vzr_SMapCheck* _poCheck, std::string* _pstrError);
