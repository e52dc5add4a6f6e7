// The race client's program-wide state, kept in one object so that a test can reset it: the
// snap and teleport flags of the smoothing, the current client race object, the scenario-editor
// and no-replay options it reads, and the observation table.
#pragma once

#include "scene/Point3.h"

class CRaceSpline;
class IRC2_CRace_Abstract;
class IRC2_CWorld;

struct IRC2_SClientContext
{
    static constexpr int s_iNumObservationValues = 6;

    // While non-zero, displayed rider and vehicle values jump to the received ones instead of
    // being smoothed; the main update lowers it at its end.
    int m_bSnap = 0;
    // The scenario editor's teleport setting, as the scripts last stored it: while it is
    // non-zero and the scenario editor is on, displayed values jump like m_bSnap.
    int m_bTeleport = 0;
    int m_bScenarioEditor = 0;
    // The free-camera-distance debug option: the race camera's distance is not limited.
    int m_bFreeCameraDistance = 0;
    // "-noreplay": no replay records are made.
    int m_bNoReplay = 0;
    // "-testmaillot": the pre-race build dresses riders in jerseys by their ids.
    int m_bTestJersey = 0;
    // An animation code every rider plays in place of his own choice; -1 = off.
    int m_iAnimDebugOverride = -1;
    // The client race object that exists, null when none does (at most one at a time).
    IRC2_CRace_Abstract* m_poCurrent = nullptr;
    // Level durations of the observations (s): each the previous plus a step that starts at 30
    // and grows by 15; then the last value, 10.
    float m_afObservationTable[s_iNumObservationValues] = {};
    // The one race world, null when none exists, and the race spline its scene was built on:
    // every road placement of the race view reads the road through it.
    IRC2_CWorld* m_poWorldInstance = nullptr;
    const CRaceSpline* m_poCurrentRaceSpline = nullptr;
    // The road point and the heading and pitch of the last road placement, which a placement
    // that keeps its orientation reuses.
    Scene_CPoint3 m_oPlacedRoadPoint;
    Scene_CMatrix3 m_oPlacedHeading;
    Scene_CMatrix3 m_oPlacedPitch;
    // The number the next batched wheel buffer is named with.
    int m_iWheelBufferCounter = 0;

    // Back to the state of a program that has shown no race.
    void m_fn_vReset() { *this = IRC2_SClientContext(); }
};

// The one context of the program.
IRC2_SClientContext& IRC2_fnGetClientContext();
