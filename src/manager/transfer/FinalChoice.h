// The rider's final choice: on his decision date a rider weighs every offer he holds against
// staying where he is (CFinalChoiceCyclistOffer, with the terms of his opinion as tables) and
// signs the best one if it beats staying (CFinalChoiceTeamOffer, in TeamOffer.h).
#pragma once

#include "manager/transfer/CyclistOffer.h"

class CTeamOffer;

class CFinalChoiceCyclistOffer : public CCyclistOffer
{
public:
    // The evaluation of the rider, with the price his team asks, and his country,
    // nationalism and ambition.
    explicit CFinalChoiceCyclistOffer(int _iCyclist);

    // Judges an offer against the best opinion so far.
    void m_fn_vConsider(CTeamOffer* _poTeamOffer) override;
    // The opinion of staying where he is.
    void m_fn_vBegin() override;
    // Takes the chosen offer, or stays undecided; tells whether his own team's proposal
    // offended him.
    void m_fn_vEnd() override;
    virtual float m_fn_fGetChosenSalary() const { return m_fChosenSalary; }

    // The opinion terms; an incompatible term (GM2_TRANSFER_INCOMPATIBLE) rules an offer out.
    static float s_fn_fGetStatusOpinion(int _iDemandedStatusId, int _iOfferedStatusId);
    static float s_fn_fGetSalaryOpinion(float _fWish, float _fOffered);
    static float s_fn_fGetDurationOpinion(int _iWish, int _iOffered);
    // The moral terms (staying, leaving) of a moral.
    static void s_fn_vGetMoralTerms(float _fMoral, float& _rfStay, float& _rfLeave);
    static float s_fn_fGetSprintOpinion(int _iSprinter, int _iSprinterPlace, int _iSprintRank);
    static float s_fn_fGetNationalismOpinion(int _iNationalism);
    static float s_fn_fGetAmbitionOpinion(int _iTeamLevel, int _iAmbitionId);

    float m_fBestOpinion = 0.0f;
    float m_fChosenSalary = 0.0f;
    float m_fMoralStay = 0.0f;
    float m_fMoralLeave = 0.0f;
    int m_iCountry = 0;
    int m_iNationalism = 0;
    int m_iAmbition = 0;
    // His own (player's) team offended him with a proposal below his demands.
    int m_iBadlyTaken = 0;

private:
    // The opinion of a team's country: only his own country counts.
    float m_fn_fGetNationalismTerm(int _iTeamCountry) const;
    void m_fn_vCheckBadlyTaken(int _iTeam);
};

// An opinion that rules the offer out.
constexpr float GM2_TRANSFER_INCOMPATIBLE = -GM2_TRANSFER_NO_AMOUNT_LIMIT;

// The riders whose decision date is the date choose among their offers.
void GM2_fnTransferFinalChoiceStep(int _iDate);

// The player confirms a signing the news told him of: the offer is settled.
void GM2_fnTransferPlayerOfferSolved(int _iTeamToCyclist, int _iCyclist);
