// GM2_CGameProcess_CyclistInvitation ("CyclistInvitation"), career only: race organisers'
// invitations of the player's riders. Some weeks before a race the player may be offered an
// invitation for one of his riders (a compatriot of the race first); the menus negotiate the
// fee through the two global signals answered here and record an accepted invitation; the fee
// is paid when the invited rider has ridden the race to its end.
#pragma once

#include "manager/base/GameProcess.h"

#include "core/signal/Slot.h"

class DBS_CDatabaseData;

// Negotiation answers.
constexpr int GM2_INVITATION_ACCEPTED = 839;
constexpr int GM2_INVITATION_REFUSED = 840;
constexpr int GM2_INVITATION_FAR_TOO_HIGH = 841;

// How much a rider of that value draws the crowds of his own country (0 to 75).
float GM2_fnCompatriotAppeal(float _fValue);
// How much a rider of that value draws any crowd (0 to 30).
float GM2_fnStarAppeal(float _fValue);
// The fee a rider of that value and press trait is worth.
float GM2_fnReferenceFee(float _fValue, int _iTrait);
// The organiser's answer to a proposed fee, for a draw in [0, 1]: accepted up to the reference
// with a chance falling to none at 1.5 times it, far too high above.
int GM2_fnInvitationAnswer(float _fFee, float _fReference, float _fDraw);
// The counter-proposal on a fee for a factor f from 0.6 to 0.8: f times the fee, cut down to a
// multiple of 50.
float GM2_fnCounterProposal(float _fFee, float _fFactor);

class GM2_CGameProcess_CyclistInvitation : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_CyclistInvitation();

    // The organiser's answer to a fee proposed for the rider; 0, reported, for an unknown rider.
    int m_fn_vValidateInvitationNegociation(int _iCyclist, float _fFee);
    // The organiser's counter-proposal on a fee.
    float m_fn_fGetInvitationCounterProposal(float _fFee);
    // The offers of the races starting a lead time after the new date.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // After a race's last stage: the fee of its first invitation, when the rider rode to the end.
    void m_fn_vOnEndStageResults(int _iStage, const IRS2_CSprintList* _poSprints, int _iValue,
                                 const GM2_CBonusSprint* _poBonusSprint);

private:
    // The offer of one race to the player's team, when its draws allow.
    void m_fn_vConsiderRace(DBS_CDatabaseData* _poDatabase, int _iRace, int _iTeam);
    void m_fn_vSendOffer(DBS_CDatabaseData* _poDatabase, int _iRace, int _iTeam, int _iCyclist);

    Reg_CSlot<int(int, float)> m_oValidateSlot;
    Reg_CSlot<float(float)> m_oCounterProposalSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnResultsTurn> m_oEndStageResultsSlot;
};
