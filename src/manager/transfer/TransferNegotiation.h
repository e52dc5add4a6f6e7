// The daily contacts of the market: the team-to-cyclist offers that reach their riders today,
// each rider's decision date, and the hurrying ("cascade") of the other search lists that
// want him so that their offers still reach him in time. Dates are those of the day turn.
#pragma once

class CTransferNewsEvents;

// The offers whose contact date is the date reach their riders: the first offer a rider
// holds draws his decision date, the others share it. The news collector may be null.
void GM2_fnTransferContactStep(int _iDate, CTransferNewsEvents* _poNews);

// Pulls forward, to the day before the decision date or earlier, the search lists that list
// the rider and would be activated too late for him; a long list only for its first choices.
void GM2_fnTransferCascade(int _iCyclist, int _iDecisionDate, int _iDate);

// The days a rider takes to decide on his first offer, drawn by the days left in the year;
// a renewal is decided in 2 to 4 days.
int GM2_fnTransferDrawDecisionDays(int _iDate, bool _bRenewal);
