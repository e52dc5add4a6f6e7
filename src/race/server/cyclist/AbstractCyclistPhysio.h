// AbstractCyclistPhysio: the body of one race rider, which turns the effort it produces, tick
// after tick, into energy spent and regained, a heart rate and, for the road race, a collapse
// gauge, a sprint reserve and food supplies. The race reads it to limit what the rider can do
// and to show the rider's state to the player. One kind per race type derives from it.
#pragma once

#include <cstdio>

// Energies a rider's reserves are set by (m_fn_vSetEnergy).
enum ePhysioEnergy
{
    ePhysioEnergy_Green = 0,
    ePhysioEnergy_Supplies = 1,
    ePhysioEnergy_Blue = 2,
};

// What one supply holds and how long it takes to eat.
constexpr float PHYSIO_SUPPLY_GREEN = 500000.0f;
constexpr float PHYSIO_EAT_DURATION = 12.0f;

class AbstractCyclistPhysio
{
public:
    AbstractCyclistPhysio() = default;
    virtual ~AbstractCyclistPhysio() = default;
    AbstractCyclistPhysio(const AbstractCyclistPhysio&) = delete;
    AbstractCyclistPhysio& operator=(const AbstractCyclistPhysio&) = delete;

    // Sets the reserves from the rider's characteristics (0..100) and two constants.
    virtual void m_fn_vInit(float _fEndurance, float _fResistance, float _fSprint, float _fAcceleration, float _fConstant1,
                            float _fConstant2) = 0;
    // One tick: the effort charged (negative counts as 0) over the time step, with the rider's
    // action, whether a player controls it, its shown sensation, and the race's factors for the
    // blue consumption, the peak consumption, the green consumption and the blue recovery, and
    // the capacity at its place (50..100).
    virtual void m_fn_vUpdate(float _fEffort, float _fDt, int _iAction, int _bPlayer, int _iSensation, float _fEffortShare,
                              float _fSprintFactor, float _fChargeFactor, float _fRecoveryShare, float _fCapacity) = 0;
    // State by kind 0..5 (kind 2 starts eating when it can).
    virtual bool m_fn_bGetState(int _iKind) = 0;
    // Value by kind 0..10.
    virtual float m_fn_fGetValue(int _iKind) const = 0;
    // Only kind 8, the supplies left, is an integer value.
    virtual int m_fn_iGetValue(int _iKind) const = 0;
    virtual float m_fn_fGetGreenEnergyPercent() const = 0;
    virtual float m_fn_fGetBlueEnergyPercent() const = 0;
    // The collapse gauge, 0..100.
    virtual float m_fn_fGetCollapseGauge() const = 0;
    // The sprint reserve, percent.
    virtual float m_fn_fGetSprintPercent() const = 0;
    // One zero-filled record shared by every kind.
    virtual const void* m_fn_pvGetEmptyData() const;
    // The per-rider log (with "-debug" only): a line every _fInterval seconds of race time.
    virtual void m_fn_vOpenLog(const char* _szPath, float _fInterval) = 0;
    virtual void m_fn_vCloseLog() = 0;
    virtual float m_fn_fGetHeartRateValue(int _iKind) const = 0;
    // Sets an energy (ePhysioEnergy): green and blue in percent of their maximum, supplies as a
    // count; nothing is clamped.
    virtual void m_fn_vSetEnergy(float _fValue, int _iKind) = 0;
    // Seconds of collapse left; 0 for the kinds without a collapse.
    virtual float m_fn_fGetCollapseTime() const { return 0.0f; }

    // Green percent (0), supplies left (1) or blue percent (2); another kind is reported.
    float m_fn_fGetEnergy(int _iKind) const;

    // Value kind 5, the tiredness the speed range reads many times a tick: the value a kind
    // keeps up to date, or else asked of it.
    float m_fn_fGetTiredness() const { return m_bTirednessKept ? m_fTiredness : m_fn_fGetValue(5); }

protected:
    // Value kind 5 as last worked out; a kind that keeps it works it out again whenever what it
    // reads changes, and leaves it unkept when working it out would report (read, and reported,
    // each time then).
    bool m_bTirednessKept = false;
    float m_fTiredness = 0.0f;
};

// One energy reserve paying for the running effort above its threshold, or recovering below
// it, over a time step; the unpaid effort passes on by the pass-through share.
struct CyclistPhysio_SReserve
{
    float m_fThreshold;
    float m_fMaximum;
    float m_fConsumption;
    float m_fRecovery;
    float m_fPassThrough;
};
void CyclistPhysio_fnReserveStep(float& _rfReserve, const CyclistPhysio_SReserve& _roReserve, float& _rfEffort, float _fDt);

// An exhaustion flag with hysteresis: set below 0.5 %, cleared above 4 %.
void CyclistPhysio_fnUpdateExhaustion(int& _rbFlag, float _fPercent);

// A count given as a float, truncated toward zero (a value no int holds is kept within range).
int CyclistPhysio_fnTruncate(float _fValue);

// A reserve as a percentage of its maximum, clamped to 0..100 and checked.
float CyclistPhysio_fnPercent(float _fValue, float _fMaximum);

// The log of one rider: with "-debug" only, a line at every interval of race time, the first
// at a random phase so that the riders' lines do not all fall on one tick.
class CyclistPhysio_CLog
{
public:
    ~CyclistPhysio_CLog() { m_fn_vClose(); }
    // Opens the file (when _bOpenFile) and sets the interval and the phase.
    void m_fn_vOpen(const char* _szPath, float _fInterval, bool _bOpenFile);
    void m_fn_vClose();
    // Adds a time step to the accumulator.
    void m_fn_vAdvance(float _fDt) { m_fAccumulator += _fDt; }
    // True, once for each interval passed, while a line is due in an open file.
    bool m_fn_bLineDue();
    void m_fn_vWrite(const char* _szLine);
    bool m_fn_bIsOpen() const { return m_poFile != nullptr; }

private:
    std::FILE* m_poFile = nullptr;
    float m_fInterval = 0.0f;
    float m_fAccumulator = 0.0f;
};
