// The date rules of the transfer market: when a search list goes out (a leader's within days,
// an équipier's weeks later), and how urgent the end of the year makes the riders and the
// offers. Dates are game dates in seconds.
#pragma once

// Days left in the year of a date: 366 - its day of the year (counted from 0 on 1 January).
int fn_iGetTransferDaysLeft(int _iDate);

// The date a search list for a place (affiliation index, status index) created on the date
// goes out; without full ranges (a list re-resolved) the wait is halved. A not-affiliated
// leader is reported and gets the date 0.
int fn_iGetTransferDate(int _iAffiliationIndex, int _iStatus, int _iDate, bool _bFullRanges);

// What a rider without a team takes off his demands as the year runs out: 0, 5, 15 or 50.
int fn_iGetEndOfSeasonUrgency(int _iDate);

// The end-of-year urgency grade of an offer: 0, 1 or 2.
int fn_iGetEndOfYearUrgencyGrade(int _iDate);
