// IRC2_CCyclist: a rider as the race client shows him: his place on the road (a spline actor
// smoothed towards the race server's), what the race screens show of him (the cyclist-infos
// packet's values), his wheels and the timers of the frame update. The client riders' issue
// gives him his model, animations and the rest of his state.
#pragma once

#include "race/client/SplineActor.h"

// The values the cyclist-infos packet carries, in the order of its getters.
struct IRC2_SCyclistInfos
{
    int m_iAIAction = 0;
    int m_iNetAction = 0;
    int m_iSensation = 0;
    float m_fHeartRate = 0.0f;
    float m_fEnergy = 0.0f;
    float m_fBoost = 0.0f;
    float m_fCollapse = 0.0f;
    float m_fSprint = 0.0f;
    int m_iNumSupplies = 0;
    int m_bHandicap = 0;
    int m_bLeavingRelay = 0;
    int m_bTakingRelay = 0;
    int m_iSensationEstimate = 0;
    float m_fSensationProgress = 0.0f;
};

class IRC2_CCyclist : public IRC2_CSplineActor, public InRacePacket_CCyclistInfosSource
{
public:
    // The AI action types of a rider who is not on his bike in the race (the cameras and the
    // display pass over him).
    static constexpr int s_iActionOutOfRace1 = 20;
    static constexpr int s_iActionOutOfRace2 = 21;
    // The wheel's circumference (m).
    static constexpr float s_fWheelCircumference = 2.11f;

    // A rider of the database (his key) at his pre-race index.
    IRC2_CCyclist(int _iID, int _iPreRaceIndex);

    int m_fn_iGetID() const { return m_iID; }
    int m_fn_iGetPreRaceIndex() const { return m_iPreRaceIndex; }
    const IRC2_SCyclistInfos& m_fn_roGetInfos() const { return m_oInfos; }
    // Whether his AI action takes him out of what the cameras follow.
    bool m_fn_bIsOutOfRace() const
    {
        return m_oInfos.m_iAIAction == s_iActionOutOfRace1 || m_oInfos.m_iAIAction == s_iActionOutOfRace2;
    }

    // The rider right ahead of him (the client riders' issue keeps it), null when nobody is.
    IRC2_CCyclist* m_fn_poGetCyclistAhead() const { return m_poCyclistAhead; }
    void m_fn_vSetCyclistAhead(IRC2_CCyclist* _poCyclist) { m_poCyclistAhead = _poCyclist; }

    // Turns the wheels by the displayed speed over a frame, within (-2 pi, 2 pi).
    void m_fn_vTurnWheels(float _fDt);
    float m_fn_fGetWheelAngle() const { return m_fWheelAngle; }
    void m_fn_vSetWheelAngle(float _fAngle) { m_fWheelAngle = _fAngle; }

    float m_fn_fGetState5Timer() const { return m_fState5Timer; }
    void m_fn_vSetState5Timer(float _fTimer) { m_fState5Timer = _fTimer; }
    float m_fn_fGetObservationCooldown() const { return m_fObservationCooldown; }
    void m_fn_vSetObservationCooldown(float _fCooldown) { m_fObservationCooldown = _fCooldown; }
    IRC2_CCyclist* m_fn_poGetObservedCyclist() const { return m_poObservedCyclist; }
    void m_fn_vSetObservedCyclist(IRC2_CCyclist* _poCyclist) { m_poObservedCyclist = _poCyclist; }
    // Bits of the marker groups shown above him this frame.
    int m_fn_iGetMarkerMask() const { return m_iMarkerMask; }
    void m_fn_vSetMarkerMask(int _iMask) { m_iMarkerMask = _iMask; }

    // InRacePacket_CCyclistInfosSource.
    int m_fn_iGetAIAction() const override { return m_oInfos.m_iAIAction; }
    int m_fn_iGetNetAction() const override { return m_oInfos.m_iNetAction; }
    int m_fn_iGetSensation() const override { return m_oInfos.m_iSensation; }
    float m_fn_fGetHRValue() const override { return m_oInfos.m_fHeartRate; }
    float m_fn_fGetEnergy() const override { return m_oInfos.m_fEnergy; }
    float m_fn_fGetBoost() const override { return m_oInfos.m_fBoost; }
    float m_fn_fGetCollapse() const override { return m_oInfos.m_fCollapse; }
    float m_fn_fGetSprint() const override { return m_oInfos.m_fSprint; }
    int m_fn_iGetNumSupplies() const override { return m_oInfos.m_iNumSupplies; }
    int m_fn_bGetHandicap() const override { return m_oInfos.m_bHandicap; }
    int m_fn_bIsLeavingRelay() const override { return m_oInfos.m_bLeavingRelay; }
    int m_fn_bIsTakingRelay() const override { return m_oInfos.m_bTakingRelay; }
    int m_fn_iGetSensationEstimate() const override { return m_oInfos.m_iSensationEstimate; }
    float m_fn_fGetSensationProgress() const override { return m_oInfos.m_fSensationProgress; }
    void m_fn_vSetAIAction(int _iValue) override { m_oInfos.m_iAIAction = _iValue; }
    void m_fn_vSetNetAction(int _iValue) override { m_oInfos.m_iNetAction = _iValue; }
    void m_fn_vSetSensation(int _iValue) override { m_oInfos.m_iSensation = _iValue; }
    void m_fn_vSetHRValue(float _fValue) override { m_oInfos.m_fHeartRate = _fValue; }
    void m_fn_vSetEnergy(float _fValue) override { m_oInfos.m_fEnergy = _fValue; }
    void m_fn_vSetBoost(float _fValue) override { m_oInfos.m_fBoost = _fValue; }
    void m_fn_vSetCollapse(float _fValue) override { m_oInfos.m_fCollapse = _fValue; }
    void m_fn_vSetSprint(float _fValue) override { m_oInfos.m_fSprint = _fValue; }
    void m_fn_vSetNumSupplies(int _iValue) override { m_oInfos.m_iNumSupplies = _iValue; }
    void m_fn_vSetHandicap(int _bValue) override { m_oInfos.m_bHandicap = _bValue; }
    void m_fn_vSetLeavingRelay(int _bValue) override { m_oInfos.m_bLeavingRelay = _bValue; }
    void m_fn_vSetTakingRelay(int _bValue) override { m_oInfos.m_bTakingRelay = _bValue; }
    void m_fn_vSetSensationEstimate(int _iValue) override { m_oInfos.m_iSensationEstimate = _iValue; }
    void m_fn_vSetSensationProgress(float _fValue) override { m_oInfos.m_fSensationProgress = _fValue; }

private:
    int m_iID;
    int m_iPreRaceIndex;
    IRC2_SCyclistInfos m_oInfos;
    IRC2_CCyclist* m_poCyclistAhead = nullptr;
    IRC2_CCyclist* m_poObservedCyclist = nullptr;
    float m_fWheelAngle = 0.0f;
    float m_fState5Timer = 0.0f;
    float m_fObservationCooldown = 0.0f;
    int m_iMarkerMask = 0;
};
