// IRS2_CCyclistInterface: the order controllers of a rider, through which the player's orders
// reach it and which turn the standing order into the rider's role every update. The race
// server declares the interface; the tactics library supplies the controllers by registering
// their factory. Without it a rider gets the plain controller below: the selection command
// alone, switching between the computer's control and a player's whose orders go nowhere.
#pragma once

#include <memory>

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
    IRS_eIndivOrderTypeRaiseArms2 = 21,
    IRS_eIndivOrderTypeRaiseArms3 = 22,
    IRS_eIndivOrderTypeRaiseArms4 = 23,
    IRS_eIndivOrderTypeRaiseArms5 = 24,
    IRS_eIndivOrderTypeRaiseArms6 = 25,
    IRS_eIndivOrderTypeRaiseArms7 = 26,
    IRS_eIndivOrderTypeNotInitialized = 27,
    IRS_eIndivOrderTypeNumber = 28,
};

// The button of an order; button 0 selects the controller.
constexpr int IRS_eIndividualOrder = 1;

class IRS2_CCyclistInterface
{
public:
    virtual ~IRS2_CCyclistInterface() = default;
    // An order of the player: button, order, target (a rider index of the race, or with button
    // 0 the race kind) and value.
    virtual void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue) = 0;
    // Attaches the rider the controller drives.
    virtual void m_fn_vSetCyclist(IRS2_CAbstractCyclist* _poCyclist) = 0;
    // Turns the standing order into the rider's role for a step of race time.
    virtual void m_fn_vUpdate(IRS2_CAbstractCyclist* _poCyclist, float _fDt) = 0;
    virtual bool m_fn_bIsComputerControlled() const = 0;
    // The standing order (IRS_eIndivOrderType), 27 when there is none.
    virtual int m_fn_eGetCurrentOrder() const = 0;
    virtual const char* m_fn_szGetName() const = 0;
    // Whether the rider rides a time trial's automatic pace (the time-trial controller with its
    // automatic regime on).
    virtual bool m_fn_bIsAutomaticTimeTrial() const { return false; }
};

// The controllers of a race without tactics.
class IRS2_CPlainCyclistInterface : public IRS2_CCyclistInterface
{
public:
    // Button 0 selects: order 0 a player's control, order 1 the computer's; other orders go
    // nowhere.
    void m_fn_vOnOrder(int _iButton, int _iOrder, int _iTarget, float _fValue) override;
    void m_fn_vSetCyclist(IRS2_CAbstractCyclist*) override {}
    void m_fn_vUpdate(IRS2_CAbstractCyclist*, float) override {}
    bool m_fn_bIsComputerControlled() const override { return m_bComputer; }
    int m_fn_eGetCurrentOrder() const override { return IRS_eIndivOrderTypeNotInitialized; }
    const char* m_fn_szGetName() const override { return ""; }

private:
    bool m_bComputer = true;
};

// The factory of a rider's controllers the tactics register; null puts the plain controller back.
using IRS2_tdfnNewCyclistInterface = std::unique_ptr<IRS2_CCyclistInterface> (*)();
void IRS2_fnSetCyclistInterfaceFactory(IRS2_tdfnNewCyclistInterface _fnFactory);
// New controllers for a rider: the registered factory's, else the plain controller.
std::unique_ptr<IRS2_CCyclistInterface> IRS2_fnNewCyclistInterface();
