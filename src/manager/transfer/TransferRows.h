// What the daily transfer steps share to walk the offer tables: the rows of a table in table
// order or sorted on a date column, the offers made to a rider, and the names and dates the
// transfer log prints.
#pragma once

#include "manager/transfer/TransferDatabase.h"
#include "manager/transfer/TransferPlayer.h"

#include <string>
#include <vector>

// One day of game time, in seconds.
constexpr int GM2_TRANSFER_DAY = 86400;

// The keys of a table's rows, in table order.
std::vector<int> GM2_fnTransferGetKeys(int _iKeyColumn);
// The keys of the rows whose date column holds exactly the date, in date order: the rows are
// sorted on that column first (equal dates keep table order), as every dated step works.
std::vector<int> GM2_fnTransferGetRowsDated(int _iKeyColumn, int _iDateColumn, int _iDate);
// The team-to-cyclist offers made to a rider, in table order.
std::vector<int> GM2_fnTransferGetOffersTo(int _iCyclist);
// The earliest decision date of the offers to a rider that is not before the date; none
// (GM2_TRANSFER_NO_DATE) when he has no decision pending.
int GM2_fnTransferGetPendingDecision(int _iCyclist, int _iDate);

// The team of a search-list offer (the team of its list).
int GM2_fnTransferGetOfferTeam(int _iOffer);

std::string GM2_fnTransferCyclistName(int _iCyclist);
std::string GM2_fnTransferStatusName(int _iStatusId);
// The short name of a team (the one the transfer log prints).
std::string GM2_fnTransferTeamName(int _iTeam);

// The offer text of a search list, as a player's team would see it (no limits).
std::string GM2_fnTransferSearchListText(int _iList);

// The day, month and year of a date.
struct GM2_STransferDay
{
    int m_iDay;
    int m_iMonth;
    int m_iYear;
};
GM2_STransferDay GM2_fnTransferGetDay(int _iDate);
