// The buy-outs of the market: a team that wants a rider under contract for next season first
// buys him from his team over several days (send, temporary answer, final answer), each side
// pricing by its rules, a human side through news and the menus. The state of a negotiation
// lives in its DYN_transfer_team_to_team row; the steps receive the date of the day turn.
#pragma once

class CTransferNewsEvents;

// The buying teams send (or re-send) the offers whose send date is the date, priced unless
// the buyer is the player; the rider's other search lists hurry. The collector may be null.
void GM2_fnTransferBuyOutSendStep(int _iDate, CTransferNewsEvents* _poNews);
// The selling teams whose temporary answer date is the date answer: the player by news, a
// computer team by accepting, refusing or asking for more.
void GM2_fnTransferBuyOutTemporaryAnswerStep(int _iDate);
// On the final answer date an agreed sale whose buyer still has the money sends the offer to
// the rider the next day; a failed one ends.
void GM2_fnTransferBuyOutFinalAnswerStep(int _iDate);

// A computer buyer prices for a computer seller: a first price around the rider's buy price,
// or the seller's asked price accepted within 15 % of his last amount.
void GM2_fnTransferPriceComputerToComputer(int _iBuyOut, int _iCyclist, int _iBuyer);
// A computer buyer prices for the player's team: a first price by the status he offers, or
// the player's asked price accepted within 15 %.
void GM2_fnTransferPriceComputerToPlayer(int _iBuyOut, int _iCyclist, int _iBuyer);
// The price a computer seller wants for the rider: the last price asked for him, else his
// buy price rounded up to its step.
float GM2_fnTransferGetDesiredPrice(int _iCyclist);
