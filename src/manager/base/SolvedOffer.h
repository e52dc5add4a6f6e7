// SSolvedOffer: a settled transfer, as the rider's final choice or the player's confirmation
// hands it to the transfer process that applies it (TransferOfferSolved).
#pragma once

struct SSolvedOffer
{
    int iSearchList = 0;       // the team's search-list row
    int iCyclist = 0;          // the rider who signs
    int iTeam = 0;             // the team he signs for
    int iStatus = 0;           // his status in that team
    float fSalary = 0.0f;      // monthly
    float fMoneyToBuy = 0.0f;  // paid to his former team; 0 without a buy-out
    int iContractLength = 0;   // years
    int iAffiliationIndex = 3; // a record built empty still names the middle affiliation
    int iRelegationClause = 0;
    float fExtraAmount = 0.0f; // paid by the new team on top of fMoneyToBuy
};
