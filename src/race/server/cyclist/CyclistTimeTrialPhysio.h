// The bodies of the time trials: an individual time-triallist has one energy reserve and a
// heart rate; a team time-triallist has two reserves, a heart rate and two exhaustion flags.
// Neither eats, collapses or keeps a sprint reserve.
#pragma once

#include "race/server/cyclist/AbstractCyclistPhysio.h"

class CyclistTimeTrialPhysio : public AbstractCyclistPhysio
{
public:
    // The race's tuning: the threshold and consumption of the green reserve, and the range that
    // food used above 90 % maps to at the end of the race.
    static void s_fn_vSetReserveTuning(float _fThreshold, float _fConsumption);
    static void s_fn_vSetEndOfRaceRange(float _fFrom, float _fTo);

    void m_fn_vInit(float _fEndurance, float _fResistance, float _fSprint, float _fAcceleration, float _fConstant1,
                    float _fConstant2) override;
    void m_fn_vUpdate(float _fEffort, float _fDt, int _iAction, int _bPlayer, int _iSensation, float _fEffortShare,
                      float _fSprintFactor, float _fChargeFactor, float _fRecoveryShare, float _fCapacity) override;
    bool m_fn_bGetState(int _iKind) override;
    float m_fn_fGetValue(int _iKind) const override;
    int m_fn_iGetValue(int) const override { return 0; }
    float m_fn_fGetGreenEnergyPercent() const override;
    float m_fn_fGetBlueEnergyPercent() const override { return 0.0f; }
    float m_fn_fGetCollapseGauge() const override { return 0.0f; }
    float m_fn_fGetSprintPercent() const override { return 0.0f; }
    void m_fn_vOpenLog(const char* _szPath, float _fInterval) override;
    void m_fn_vCloseLog() override { m_oLog.m_fn_vClose(); }
    float m_fn_fGetHeartRateValue(int) const override { return m_fHeartRate; }
    void m_fn_vSetEnergy(float _fValue, int _iKind) override;

    float m_fn_fGetGreen() const { return m_fGreen; }
    float m_fn_fGetGreenMaximum() const { return m_fGreenMax; }

private:
    static float s_fThreshold;
    static float s_fConsumption;
    static float s_fEndOfRaceFrom;
    static float s_fEndOfRaceTo;

    float m_fHeartRate = 110.0f;
    float m_fGreen = 0.0f;
    float m_fGreenMax = 0.0f;
    CyclistPhysio_CLog m_oLog;
};

class CyclistTeamTimeTrialPhysio : public AbstractCyclistPhysio
{
public:
    void m_fn_vInit(float _fEndurance, float _fResistance, float _fSprint, float _fAcceleration, float _fConstant1,
                    float _fConstant2) override;
    void m_fn_vUpdate(float _fEffort, float _fDt, int _iAction, int _bPlayer, int _iSensation, float _fEffortShare,
                      float _fSprintFactor, float _fChargeFactor, float _fRecoveryShare, float _fCapacity) override;
    bool m_fn_bGetState(int _iKind) override;
    float m_fn_fGetValue(int _iKind) const override;
    int m_fn_iGetValue(int) const override { return 0; }
    float m_fn_fGetGreenEnergyPercent() const override;
    float m_fn_fGetBlueEnergyPercent() const override;
    float m_fn_fGetCollapseGauge() const override { return 0.0f; }
    float m_fn_fGetSprintPercent() const override { return 0.0f; }
    void m_fn_vOpenLog(const char* _szPath, float _fInterval) override;
    void m_fn_vCloseLog() override { m_oLog.m_fn_vClose(); }
    float m_fn_fGetHeartRateValue(int) const override { return m_fHeartRate; }
    void m_fn_vSetEnergy(float _fValue, int _iKind) override;

    float m_fn_fGetGreen() const { return m_fGreen; }
    float m_fn_fGetBlue() const { return m_fBlue; }
    float m_fn_fGetGreenMaximum() const { return m_fGreenMax; }
    float m_fn_fGetBlueMaximum() const { return m_fBlueMax; }
    float m_fn_fGetBlueThreshold() const { return m_fBlueThreshold; }

private:
    int m_bBlueExhausted = 0;
    int m_bGreenExhausted = 0;
    float m_fHeartRate = 110.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fGreenMax = 0.0f;
    float m_fBlueMax = 0.0f;
    float m_fBlueThreshold = 65.0f;
    float m_fUnlimited = 3.4028235e38f; // value kind 0 while the blue reserve holds
    CyclistPhysio_CLog m_oLog;
};
