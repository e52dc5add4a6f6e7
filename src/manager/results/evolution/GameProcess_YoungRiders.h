// GM2_CGameProcess_YoungRiders ("Young Riders"): the new young riders of a career. When the
// career starts and at every year turn, the pool of free young riders loses those who reached
// 22, then every new-rider area gets a batch of riders with a nationality, a name, a birth
// date, a rider type, a potential class and characteristics in the bounds of his type; the
// rest of his profile is drawn by the random initialisation and his moral history started by
// the riders' future. Every young-rider sponsorship then ends.
#pragma once

#include "core/tools/Random.h"
#include "manager/base/GameProcess.h"

// The age stored for a young rider and his birth year, from his birth day and month, the age
// drawn for him and the current year: one born on 1 January is a year younger, one born on
// 1 November is stored a year older.
struct GM2_SYoungRiderAge
{
    int m_iAge;
    int m_iBirthYear;
};
GM2_SYoungRiderAge GM2_fnGetYoungRiderAge(int _iDay, int _iMonth, int _iDrawnAge, int _iCurrentYear);
// The age drawn for a young rider from a draw in [0, 100]: 18 up to 70, 19 up to 85, 20 up to
// 95, 21 above.
int GM2_fnGetYoungRiderDrawnAge(float _fDraw);

class GM2_CGameProcess_YoungRiders : public GM2_CGameProcess
{
public:
    GM2_CGameProcess_YoungRiders();

    // Both create the year's young riders, then end the young-rider sponsorships.
    void m_fn_vOnInit();
    void m_fn_vOnYearTurn(const SystemTime& _roNewDate);

    // The yearly generation for the year given (the riders' birth years count from it): the
    // old pool riders out, then each area's batch, the national teams rebuilt. After a first
    // batch the world's riders who left since the last one (retired, or out of the pool) are
    // made up for: each area's batch grows to its share of them, never past its maximum.
    void m_fn_vCreateYoungRiders(int _iYear);
    // No team sponsors a young rider any more.
    void m_fn_vEndYoungSponsorships();

private:
    GM2_CHandlerSlot<GM2_tdfnTurn> m_oInitSlot;
    GM2_CHandlerSlot<GM2_tdfnDateTurn> m_oYearTurnSlot;
    // The runtime library's generator: made with seed 0, which restarts its sequence; it draws
    // the birth dates, the names and the decline age. Every other draw is the program-wide
    // generator's.
    CRandom m_oRandom{0};
    // The riders of the world (those not retired) after the last batch; 0 before the first.
    int m_iWorldAfterBatch = 0;
};
