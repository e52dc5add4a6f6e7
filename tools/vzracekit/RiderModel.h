// The riders' and hostesses' models of the race view (README.md): a low-poly rider on his bike,
// skinned to a small skeleton, in five body levels with the bicycle, helmet, bottle, crank and
// pedals as rigid pieces under their carrier nodes, and the sequences of every animation code
// the riders play, written as an actor file with its model and one ".kf" per sequence.
#pragma once

#include "scene/ActorManager.h"

#include <string>
#include <vector>

// The motions a code is made from.
enum class Vzrider_EMotion
{
    Pedal,     // seated, the crank turning once per loop
    Freewheel, // pedals level, the crank still, the back low
    Sprint,    // standing on the pedals, the bike rocking under him
    Arms,      // freewheeling with both arms raised
};

struct Vzrider_SCode
{
    int m_iCode = 0;
    Vzrider_EMotion m_eMotion = Vzrider_EMotion::Pedal;
    // Crank turns per second (the loop lasts 1 / rate seconds); for the other motions the
    // loop's speed.
    float m_fRate = 1.0f;
};

struct Vzrider_SDescription
{
    std::string m_strRider;   // the rider's actor file, below the run folder
    std::string m_strWheel;   // the wheel model
    std::string m_strHostess; // the hostess's actor file
    int m_iHostessSeed = 1;
    std::vector<Vzrider_SCode> m_vecCodes;
};

// Reads a rider description (README.md); false with "<file>:<line>: <what>".
bool Vzrider_fnParseDescription(const std::string& _strText, const std::string& _strFile, Vzrider_SDescription* _poDescription,
                                std::string* _pstrError);
// The rider model and its sequences in memory, as the files hold them.
Scene_CActorManager* Vzrider_fnBuildRider(const Vzrider_SDescription& _roDescription);
// The wheel: its radius (metres) and the segments of its rim.
constexpr float VZRIDER_WHEEL_RADIUS = 0.34f;
constexpr int VZRIDER_WHEEL_SEGMENTS = 16;

// The wheel model: one node holding the shape "Roue_av_LOD3", a disc of VZRIDER_WHEEL_SEGMENTS
// segments on each side, of radius VZRIDER_WHEEL_RADIUS, turning about x, its texture
// coordinates spanning the wheel's picture.
Scene_CObject* Vzrider_fnBuildWheel();
// Writes the rider, his wheel and the hostess below the run folder; false with the reason.
bool Vzrider_fnWrite(const Vzrider_SDescription& _roDescription, const std::string& _strRun, std::string* _pstrError);
