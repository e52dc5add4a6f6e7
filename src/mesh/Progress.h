// Msh_CProgress: the observer a scene's owner may give to follow a long load: the scene calls it
// only in the mode the observer is in (2: the animations read by Load; 1: the instance sectors
// built for instance groups).
#pragma once

constexpr int MSH_PROGRESS_INSTANCE_SECTORS = 1;
constexpr int MSH_PROGRESS_ANIMATIONS = 2;

class Msh_CProgress
{
public:
    virtual ~Msh_CProgress() = default;
    // One more done.
    virtual void Step() = 0;
    // How many there will be.
    virtual void SetTotal(int _iTotal) = 0;

    int m_iMode = 0;
};
