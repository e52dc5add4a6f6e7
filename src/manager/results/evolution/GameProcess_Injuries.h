// GM2_CGameProcess_Injuries ("Injuries"): riders fall ill, get hurt in training and in races.
// Every day a few random riders are exposed to an injury or an illness, every injured or ill
// rider heals by a day (faster with a carer) and every handicap fades; games without training
// (the season) schedule the healing alone. The race and a script
// native hurt riders through the global signals CreateRaceInjury and CreateTrainingInjury.
// An injury records its kind, label and duration, changes the rider's state, takes form off
// him, withdraws him from his race and tells the human player about his own riders.
#pragma once

#include "manager/base/GameProcess.h"

#include "core/signal/Slot.h"
#include "core/tools/Random.h"

class GM2_CGameProcess_Injuries : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_Injuries();

    // The day: exposure, then healing.
    void m_fn_vOnDayTurn(const SystemTime& _roNewDate);
    // Healing and the fading of handicaps only, for games whose riders are hurt only in races.
    void m_fn_vOnDayTurnHealing(const SystemTime& _roNewDate);
    // A rider hurt in a stage of a race; a rider, race or stage that names no row is
    // reported and changes nothing.
    int m_fn_vCreateRaceInjury(int _iCyclist, int _iRace, int _iStage);
    // A training injury, with its 40 % chance; an unknown rider is reported.
    int m_fn_vCreateTrainingInjury(int _iCyclist);
    // An illness, with the chance 1 - threshold.
    void m_fn_vCreateIllness(int _iCyclist, float _fThreshold);
    // Records the injury (replacing the rider's running one) and applies its effects.
    void m_fn_vCreateInjury(int _iCyclist, int _iInjury, float _fDuration, int _iLabel, int _iKind, bool _bAllowRace,
                            int _iRace, int _iStage, int _iLevel);
    // A STA_injury row of the kind and level, drawn among the matches.
    int m_fn_iPickInjury(int _iKind, int _iLevel);
    // A label text id of the kind and level, drawn by the label's probabilities.
    int m_fn_iPickLabel(int _iKind, int _iLevel);
    float m_fn_fDrawDuration(int _iInjury);
    void m_fn_vHeal(int _iCyclist);
    void m_fn_vNewsInjury(int _iCyclist, int _iKind, int _iRace);
    void m_fn_vNewsRecovery(int _iCyclist, int _iKind);

private:
    void m_fn_vExpose();
    // The generator the injury being made draws from.
    CRandomUnique& m_fn_roRandom() { return m_poDraws ? *m_poDraws : *fn_poGetRandom(); }

    // Race injuries draw from a generator of their own, seeded once with the process: a fall
    // happens mid-race, where the program-wide generator's state hangs on how many frames the
    // view drew, and the same race must hurt its riders the same way.
    CRandomUnique m_oRaceRandom;
    // Set while a race injury is made; the program-wide generator otherwise.
    CRandomUnique* m_poDraws = nullptr;

    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oDayTurnHealingSlot;
    Reg_CSlot<int(int, int, int)> m_oCreateRaceInjurySlot;
    Reg_CSlot<int(int)> m_oCreateTrainingInjurySlot;
};
