// GM2_CGameManager_CommonValues: a rider's market value and salary, and a few contract and
// team queries, answering their global signals for as long as the object exists. Only the
// database pre-process makes one, while it prepares a database: in a game these signals have
// no answer and give 0.
#pragma once

#include "core/signal/Slot.h"

// A rider's overall rating, from his characteristics (fired through GetCyclistCarac): the
// best of mountain, sprint, hill and cobble, plus endurance and resistance, plus half of
// recuperation and of time trial, over 4.
float GM2_fnGetCyclistRating(int _iCyclist);

class GM2_CGameManager_CommonValues
{
public:
    // Binds and connects the 11 answers.
    GM2_CGameManager_CommonValues();
    GM2_CGameManager_CommonValues(const GM2_CGameManager_CommonValues&) = delete;
    GM2_CGameManager_CommonValues& operator=(const GM2_CGameManager_CommonValues&) = delete;

    // 1 when the rider has exactly one concluded negotiation; more is reported and answers 0.
    int m_fn_bIsCyclistHaveAlreadyConcludedNegociation(int _iCyclist);
    // Money is rounded down to a multiple of 250.
    // 1500 plus the salary bands the rating reaches.
    float m_fn_fGetCyclistBaseSalary(int _iCyclist);
    // Base salary plus the fame points' share, at least 2000.
    float m_fn_fGetCyclistSalary(int _iCyclist);
    float m_fn_fGetCyclistSalaryBand(int _iCyclist);
    // 0 for a rider without a team or whose contract ends within two months and three days,
    // else his value.
    float m_fn_fGetCyclistBuyValue(int _iCyclist);
    float m_fn_fGetCyclistFameValue(int _iCyclist);
    // 5000 plus the value bands the rating reaches.
    float m_fn_fGetCyclistCaracValue(int _iCyclist);
    float m_fn_fGetCyclistValue(int _iCyclist);
    int m_fn_iGetNumCyclistsOfLeaderType(int _iTeam, int _iLeaderType);
    // Deletes the scouting records on the rider and sends the database to its peers.
    int m_fn_iDeleteLinkedRows44(int _iCyclist);
    // Moves a rider into a pseudo team under the contract (which is written in any case).
    int m_fn_iChangeCyclistTeam(int _iCyclist, int _iTeam, int _iContract);

private:
    Reg_CSlot<int(int)> m_oConcludedNegociationSlot;
    Reg_CSlot<float(int)> m_oBaseSalarySlot;
    Reg_CSlot<float(int)> m_oSalarySlot;
    Reg_CSlot<float(int)> m_oSalaryBandSlot;
    Reg_CSlot<float(int)> m_oBuyValueSlot;
    Reg_CSlot<float(int)> m_oFameValueSlot;
    Reg_CSlot<float(int)> m_oCaracValueSlot;
    Reg_CSlot<float(int)> m_oValueSlot;
    Reg_CSlot<int(int, int)> m_oNumCyclistsOfLeaderTypeSlot;
    Reg_CSlot<int(int)> m_oDeleteLinkedRowsSlot;
    Reg_CSlot<int(int, int, int)> m_oChangeCyclistTeamSlot;
};
