// IRS2_CCyclistInterfaceSet: the order controllers of a rider, through which the player's
// orders reach it. Today the set holds the computer's controller, which takes no orders, and
// for the player's riders a controller that takes none yet either; the selection command
// (button 0) switches between them as it will between the real ones.
#pragma once

class IRS2_CAbstractCyclist;

// The player's orders; the raise-arms orders are 20 to 26.
enum IRS_eIndivOrderType
{
    IRS_eIndivOrderTypeAttack = 0,
    IRS_eIndivOrderTypeAttackCounter = 1,
    IRS_eIndivOrderTypeSprint = 2,
    IRS_eIndivOrderTypeSprintAndFollow = 3,
    IRS_eIndivOrderTypeRelay = 4,
    IRS_eIndivOrderTypeInfiniteRelay = 5,
    IRS_eIndivOrderTypeSupply = 6,
    IRS_eIndivOrderTypeEffort = 7,
    IRS_eIndivOrderTypeAttackPosition = 8,
    IRS_eIndivOrderTypeFreeEffort = 9,
    IRS_eIndivOrderTypeRegimeAuto = 10,
    IRS_eIndivOrderTypeCantFollow = 11,
    IRS_eIndivOrderTypeTakeRelay = 12,
    IRS_eIndivOrderTypeLeaveRelay = 13,
    IRS_eIndivOrderTypeRelayDuration = 14,
    IRS_eIndivOrderTypeRelayType = 15,
    IRS_eIndivOrderTypeRelaySpeed = 16,
    IRS_eIndivOrderTypeFollowPilote = 17,
    IRS_eIndivOrderTypeProtectCyclist = 18,
    IRS_eIndivOrderTypeAggressiveness = 19,
    IRS_eIndivOrderTypeRaiseArms1 = 20,
    IRS_eIndivOrderTypeRaiseArms7 = 26,
    IRS_eIndivOrderTypeNotInitialized = 27,
    IRS_eIndivOrderTypeNumber = 28,
};

// The button of an order; button 0 selects the controller.
constexpr int IRS_eIndividualOrder = 1;

class IRS2_CCyclistInterfaceSet
{
public:
    // Button 0 selects a controller: order 0 the player's (the target names the race kind),
    // order 1 the computer's. Other buttons go to the active controller.
    void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue);
    // Attaches the rider to every controller.
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist) { m_poCyclist = _poCyclist; }
    void m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt);
    bool m_fn_bIsComputerControlled() const { return m_bComputer; }
    int m_fn_eGetCurrentOrder() const { return IRS_eIndivOrderTypeNotInitialized; }
    const char* m_fn_szGetName() const { return ""; }
    IRS2_CAbstractCyclist* m_fn_poGetCyclist() const { return m_poCyclist; }

private:
    IRS2_CAbstractCyclist* m_poCyclist = nullptr;
    bool m_bComputer = true;
};
