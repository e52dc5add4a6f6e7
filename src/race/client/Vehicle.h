// IRC2_CVehicle: a race vehicle (a television motorbike or a car) as the race client shows it:
// its place on the road (a spline actor smoothed towards the race server's) and its camera
// (the rider it follows and its camera state, 1 when parked). The race world's issue gives it
// its model and the rest of its step.
#pragma once

#include "race/client/SplineActor.h"

class IRC2_CVehicle : public IRC2_CSplineActor, public InRacePacket_CCameraSource
{
public:
    // What the camera packet sends for a vehicle that follows nobody.
    static constexpr int s_iNoCyclist = 255;

    // Motorbikes come first in the packets, then the cars.
    explicit IRC2_CVehicle(bool _bMotorbike) : IRC2_CSplineActor(eKind_Vehicle), m_bMotorbike(_bMotorbike) {}

    bool m_fn_bIsMotorbike() const { return m_bMotorbike; }
    // One frame: the smoothing of its place.
    void m_fn_vUpdate(const IRC2_SSmoothingStep& _roStep) { m_fn_vSmooth(_roStep); }

    // InRacePacket_CCameraSource.
    int m_fn_iGetFollowedCyclist() const override { return m_iFollowedCyclist; }
    int m_fn_iGetCameraState() const override { return m_iCameraState; }
    void m_fn_vSetFollowedCyclist(int _iCyclist) override { m_iFollowedCyclist = _iCyclist; }
    void m_fn_vSetCameraState(int _iState) override { m_iCameraState = _iState; }

private:
    bool m_bMotorbike;
    int m_iFollowedCyclist = s_iNoCyclist;
    int m_iCameraState = 0;
};
