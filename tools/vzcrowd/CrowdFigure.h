// The spectators of the road borders (README.md): low-poly figures skinned to a small skeleton,
// in three levels of detail, with the sequences of their role and their clothing variants,
// written as the character files the audience bakes ("<title>.nif", "<title>.kfm", one ".kf" per
// sequence, "<title>_1.dds" ...).
#pragma once

#include "scene/ControllerSequence.h"

#include <cstdint>
#include <string>
#include <vector>

// What a figure carries.
enum class Vzcrowd_EProp
{
    None,
    Flag,   // a flag on a pole in the right hand
    Camera, // a camera held before the face (the photographer)
    Horns,  // a devil's horns and a trident
};

// The role of a set: its folder and the sequences it plays, in the order the behaviours read them.
enum class Vzcrowd_ERole
{
    Static,  // 4: look around, clap, wave (or take a photo), stand
    Widing,  // 5: idle, walk to the road, cheer, walk back, clap
    Running, // 2: stand, run
};

struct Vzcrowd_SSet
{
    std::string m_strFolder; // "Static", "StaticRain", "Widing", "Running", "RunningDiablo"
    std::string m_strTitle;
    Vzcrowd_ERole m_eRole = Vzcrowd_ERole::Static;
    Vzcrowd_EProp m_eProp = Vzcrowd_EProp::None;
    float m_fHeight = 1.75f;          // metres
    int m_iVariants = 4;              // 4 to 10
    std::uint32_t m_uiSeed = 1;       // the clothing colours
    std::vector<std::uint32_t> m_vecShirts; // 0xRRGGBB to draw the shirts from (empty: the default)
};

struct Vzcrowd_SDescription
{
    std::vector<Vzcrowd_SSet> m_vecSets;
};

// Reads the description's lines (README.md); false with "<file>:<line>: <what>".
bool Vzcrowd_fnParseDescription(const std::string& _strText, const std::string& _strFile, Vzcrowd_SDescription* _poDescription,
                                std::string* _pstrError);
// The role of a folder.
bool Vzcrowd_fnRoleOfFolder(const std::string& _strFolder, Vzcrowd_ERole* _peRole);
// The sequences of a role.
int Vzcrowd_fnNumSequences(Vzcrowd_ERole _eRole);
// One sequence of an actor file and the ".kf" it is written to.
struct Vzcrowd_SActorSequence
{
    std::string m_strFile;
    Scene_TPointer<Scene_CControllerSequence> m_spSequence;
};
// Writes each sequence into its ".kf" of the folder and the actor file "<title>.kfm" naming the
// model "<title>.nif" and the sequences (by their ids and names); false with the reason.
bool Vzcrowd_fnWriteActor(const std::string& _strFolder, const std::string& _strTitle, const char* _szCrossFade,
                          const std::vector<Vzcrowd_SActorSequence>& _vecSequences, std::string* _pstrError);
// Writes a set below _strAudience (the folder holding "Static/", "Widing/", ...); false with the reason.
bool Vzcrowd_fnWriteSet(const Vzcrowd_SSet& _roSet, const std::string& _strAudience, std::string* _pstrError);
