// The program-wide progress reporter: installed by the application while it builds something
// long, ticked once by each forced single step of the game clock (GFTimeManager::RunStep).
#pragma once

class GFProgressReporter
{
public:
    virtual ~GFProgressReporter() = default;
    // One tick of progress.
    virtual void Tick() = 0;
};

// Installs the reporter (null: none); the caller keeps it alive while it is installed.
void GF_fnSetProgressReporter(GFProgressReporter* _poReporter);
GFProgressReporter* GF_fnGetProgressReporter();
