// The order controllers of a rider, one for each way it can be driven: by the player's
// individual orders in a road race, in a time trial, in a team time trial, or by the computer;
// and the set that forwards to the one active for the rider. The player's buttons reach the
// set from the in-race script natives.
#pragma once

#include "race/server/field/OrderController.h"

class IRS2_CAbstractCyclist;

// The name of an order ("IRS_eIndivOrderTypeAttack"...); "?" outside the enumeration.
const char* IRS2_fnGetOrderName(int _eOrder);
// Whether an order is one of the seven raise-arms salutes.
bool IRS2_fnIsRaiseArmsOrder(int _eOrder);

// The player's orders in a road race.
class IRS2_CIndividualOrderInterface : public IRS2_CCyclistInterface
{
public:
    // An order for the rider: refused when the rider cannot carry it out or its target does not
    // fit; the target index names a rider of the race.
    void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue) override;
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist) override { m_poCyclist = _poCyclist; }
    // Counts the order down, drops what the rider can no longer do and gives the role.
    void m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt) override;
    bool m_fn_bIsComputerControlled() const override { return false; }
    int m_fn_eGetCurrentOrder() const override { return m_eCurrentOrder; }
    const char* m_fn_szGetName() const override { return ""; }

    int m_fn_eGetPreviousOrder() const { return m_ePreviousOrder; }
    float m_fn_fGetOrderTimer() const { return m_fOrderTimer; }
    float m_fn_fGetEffortLevel() const { return m_fEffortLevel; }
    float m_fn_fGetWithdrawalCountdown() const { return m_fWithdrawalCountdown; }
    IRS2_CAbstractCyclist* m_fn_poGetTargetCyclist() const { return m_poTarget; }

private:
    // The rider of the race a target index names; null (reported) outside the race.
    IRS2_CAbstractCyclist* m_fn_poFindTarget(int _iTarget) const;
    // Whether a target rides ahead of the rider in its road group.
    bool m_fn_bIsAheadInGroup(const IRS2_CAbstractCyclist* _poTarget) const;
    // The target checks of an order; false refuses it.
    bool m_fn_bCheckTarget(int _eOrder, IRS2_CAbstractCyclist* _poTarget) const;
    // Whether the rider can carry an order out now (a supply is taken when it can eat).
    bool m_fn_bIsCapable(int _eOrder) const;
    bool m_fn_bIsNearForFollowing() const;
    // Whether the rider may salute: the line close ahead, at the head of the race.
    bool m_fn_bMaySalute() const;
    void m_fn_vFollowPilote(IRS2_CAbstractCyclist* _poTarget);
    void m_fn_vLeaveWantedPilote(int _eOrder);
    void m_fn_vSetCurrentOrder(int _eOrder);
    // Brings the previous order back.
    void m_fn_vTimeOut();
    // Times the standing order out when the rider can no longer carry it on.
    void m_fn_vCheckCurrentOrder();
    void m_fn_vGiveRole();

    int m_eCurrentOrder = IRS_eIndivOrderTypeRelay;
    int m_ePreviousOrder = IRS_eIndivOrderTypeNotInitialized;
    float m_fOrderTimer = 0.0f;
    int m_bTimerRunning = 0;
    float m_fWithdrawalCountdown = 15.0f;
    float m_fEffortLevel = 65.0f;
    IRS2_CAbstractCyclist* m_poTarget = nullptr;
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
};

// The player's orders in an individual time trial: an effort level or the automatic pace.
class IRS2_CTimeTrialInterface : public IRS2_CCyclistInterface
{
public:
    void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue) override;
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist) override { m_poCyclist = _poCyclist; }
    void m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt) override;
    bool m_fn_bIsComputerControlled() const override { return false; }
    int m_fn_eGetCurrentOrder() const override { return IRS_eIndivOrderTypeNotInitialized; }
    const char* m_fn_szGetName() const override { return ""; }

    float m_fn_fGetEffortLevel() const { return m_fEffortLevel; }
    int m_fn_bIsAutomatic() const { return m_bAutomatic; }
    bool m_fn_bIsAutomaticTimeTrial() const override { return m_bAutomatic != 0; }

private:
    float m_fEffortLevel = 65.0f;
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
    int m_bAutomatic = 1;
};

// The player's orders in a team time trial: effort, relays and their duration.
class IRS2_CTeamTimeTrialInterface : public IRS2_CCyclistInterface
{
public:
    void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue) override;
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist) override { m_poCyclist = _poCyclist; }
    void m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt) override;
    bool m_fn_bIsComputerControlled() const override { return false; }
    int m_fn_eGetCurrentOrder() const override { return IRS_eIndivOrderTypeNotInitialized; }
    const char* m_fn_szGetName() const override { return ""; }

    float m_fn_fGetEffortLevel() const { return m_fEffortLevel; }
    float m_fn_fGetRelayDuration() const { return m_fRelayDuration; }

private:
    float m_fRelayDuration = 10.0f;
    float m_fEffortLevel = 70.0f;
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
};

// No player: the rules decide.
class IRS2_CComputerInterface : public IRS2_CCyclistInterface
{
public:
    void m_fn_vOnOrder(int, int, int, float) override {}
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist*) override {}
    void m_fn_vUpdate(IRS2_CAbstractCyclist*, float) override {}
    bool m_fn_bIsComputerControlled() const override { return true; }
    int m_fn_eGetCurrentOrder() const override { return IRS_eIndivOrderTypeNotInitialized; }
    const char* m_fn_szGetName() const override { return ""; }
};

// One controller of each kind, and the active one (the computer's at first).
class IRS2_CCyclistInterfaceSet : public IRS2_CCyclistInterface
{
public:
    IRS2_CCyclistInterfaceSet() : m_poActive(&m_oComputer) {}

    // Button 0 selects: order 0 by the race kind in the target (2 the time trial's, 3 the team
    // time trial's, else the road race's), order 1 the computer's. Other buttons go to the
    // active controller.
    void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue) override;
    // Attaches the rider to all four.
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist) override;
    void m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt) override { m_poActive->m_fn_vUpdate(_poCyclist, _fDt); }
    bool m_fn_bIsComputerControlled() const override { return m_poActive->m_fn_bIsComputerControlled(); }
    int m_fn_eGetCurrentOrder() const override { return m_poActive->m_fn_eGetCurrentOrder(); }
    const char* m_fn_szGetName() const override { return m_poActive->m_fn_szGetName(); }
    bool m_fn_bIsAutomaticTimeTrial() const override { return m_poActive->m_fn_bIsAutomaticTimeTrial(); }

    IRS2_CCyclistInterface* m_fn_poGetActive() const { return m_poActive; }
    IRS2_CIndividualOrderInterface& m_fn_roGetIndividualOrder() { return m_oIndividualOrder; }
    IRS2_CTimeTrialInterface& m_fn_roGetTimeTrial() { return m_oTimeTrial; }
    IRS2_CTeamTimeTrialInterface& m_fn_roGetTeamTimeTrial() { return m_oTeamTimeTrial; }
    IRS2_CComputerInterface& m_fn_roGetComputer() { return m_oComputer; }

private:
    IRS2_CIndividualOrderInterface m_oIndividualOrder;
    IRS2_CTimeTrialInterface m_oTimeTrial;
    IRS2_CTeamTimeTrialInterface m_oTeamTimeTrial;
    IRS2_CComputerInterface m_oComputer;
    IRS2_CCyclistInterface* m_poActive;
};
