// Records the race injuries the race sends to the game, as (rider, race, stage).
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"

#include <tuple>
#include <vector>

class CInjuryRecorder
{
public:
    CInjuryRecorder()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CInjuryRecorder::m_fn_iRecord);
        Reg_fnConnect(fn_poEvent_CreateRaceInjury(), &m_oSlot);
    }
    std::vector<std::tuple<int, int, int>> m_vecInjuries;

private:
    int m_fn_iRecord(int _iCyclist, int _iRace, int _iStage)
    {
        m_vecInjuries.emplace_back(_iCyclist, _iRace, _iStage);
        return 0;
    }
    Reg_CSlot<int(int, int, int)> m_oSlot;
};
