// CyclistNormalPhysio: the body of a road-race rider: three energy reserves (a peak reserve for
// efforts above 100, blue for hard efforts, green for everything above an easy pace, refilled
// only by eating), a heart rate, a collapse gauge that the heart rate fills, and a reserve for
// the final sprint.
#pragma once

#include "race/server/cyclist/AbstractCyclistPhysio.h"

class CyclistNormalPhysio : public AbstractCyclistPhysio
{
public:
    CyclistNormalPhysio() { m_fn_vKeepTiredness(); }

    void m_fn_vInit(float _fEndurance, float _fResistance, float _fSprint, float _fAcceleration, float _fConstant1,
                    float _fConstant2) override;
    void m_fn_vUpdate(float _fEffort, float _fDt, int _iAction, int _bPlayer, int _iSensation, float _fEffortShare,
                      float _fSprintFactor, float _fChargeFactor, float _fRecoveryShare, float _fCapacity) override;
    bool m_fn_bGetState(int _iKind) override;
    float m_fn_fGetValue(int _iKind) const override;
    int m_fn_iGetValue(int _iKind) const override;
    float m_fn_fGetGreenEnergyPercent() const override;
    float m_fn_fGetBlueEnergyPercent() const override;
    float m_fn_fGetCollapseGauge() const override { return m_fCollapseGauge; }
    float m_fn_fGetSprintPercent() const override;
    void m_fn_vOpenLog(const char* _szPath, float _fInterval) override;
    void m_fn_vCloseLog() override;
    float m_fn_fGetHeartRateValue(int _iKind) const override;
    void m_fn_vSetEnergy(float _fValue, int _iKind) override;
    float m_fn_fGetCollapseTime() const override { return m_fCollapseTime; }

    // The final sprint near the finish: the reserve falls with an effort above 50, faster
    // without a pilote to follow and against the wind (along-track wind, negative against).
    void m_fn_vUpdateSprintReserve(int _iAction, int _bNear, float _fWind, float _fDt, float _fEffort);
    // Supplies at the start and left.
    void m_fn_vSetNumSupplies(int _iNumSupplies);

    // Read directly by the race: the sprint reserve (0..150), the gauge's floor (100 exactly
    // while a collapse runs) and the reserves.
    float m_fn_fGetSprintReserve() const { return m_fSprintReserve; }
    float m_fn_fGetGaugeFloor() const { return m_fGaugeFloor; }
    float m_fn_fGetGreen() const { return m_fGreen; }
    float m_fn_fGetBlue() const { return m_fBlue; }
    float m_fn_fGetPeak() const { return m_fPeak; }
    float m_fn_fGetGreenMaximum() const { return m_fGreenMax; }
    float m_fn_fGetBlueMaximum() const { return m_fBlueMax; }
    float m_fn_fGetPeakMaximum() const { return m_fPeakMax; }
    float m_fn_fGetEatingTime() const { return m_fEatingTime; }
    int m_fn_iGetSuppliesAtStart() const { return m_iSuppliesAtStart; }
    // The state a test or the tutorial loader starts a rider from.
    void m_fn_vSetReserves(float _fGreen, float _fBlue, float _fPeak);
    void m_fn_vSetHeartRate(float _fHeartRate);
    void m_fn_vSetCollapseGauge(float _fGauge, float _fFloor);

private:
    // Works out value kind 5 again for the kept tiredness: after every change of the food
    // (supplies, green reserve and its maximum, eating time).
    void m_fn_vKeepTiredness();
    void m_fn_vUpdateHeartRate(float _fEffort, float _fDt);
    void m_fn_vUpdateCollapseGauge(float _fDt, int _iAction, int _bPlayer, float _fCapacity);

    float m_fHeartRate = 110.0f;
    float m_fSlowHeartRate = 110.0f; // 15-second average
    float m_fFastHeartRate = 110.0f; // 6-second average
    float m_fTargetHeartRate = 110.0f;
    int m_bBlueExhausted = 0;
    int m_bGreenExhausted = 0;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fPeak = 0.0f;
    float m_fGreenMax = 0.0f;
    float m_fBlueMax = 0.0f;
    float m_fPeakMax = 0.0f;
    float m_fGreenThreshold = 50.0f;
    float m_fBlueThreshold = 80.0f;
    float m_fPeakThreshold = 100.0f;
    float m_fMaxEffort = 200.0f;
    float m_fEatingTime = 0.0f;
    int m_iSuppliesAtStart = 4;
    int m_iSuppliesLeft = 4;
    float m_fCollapseGauge = 0.0f;
    float m_fGaugeFloor = 0.0f;
    float m_fCollapseTime = 0.0f;
    float m_fSprintReserve = 150.0f;
    CyclistPhysio_CLog m_oLog;
};
