// The switches of the command line that the game's rules read (the program entry sets them
// once, from the command line, before a game starts): the weekly save, the debug race, the
// ladder game and its small form, the race server's port.
#pragma once

struct Svc_SGameSwitches
{
    // "-weeklysave": the day turn saves the game database when the calendar week changes.
    bool m_bWeeklySave = false;
    // "-launchdebugrace": the game manager answers the client database with the game's.
    bool m_bLaunchDebugRace = false;
    // "-ladder": a ranked game whose results go to a ladder log.
    bool m_bLadder = false;
    // "-miniladder": the ladder log is written even with fewer than four players.
    bool m_bMiniLadder = false;
    // "-nojournal": the race reports no camera shot for the journal.
    bool m_bNoJournal = false;
    // "-raceport" or VZV_RACE_PORT: the datagram port of the race server a network game's players
    // join (the race client listens on the one above).
    int m_iRacePort = 3033;
};

const Svc_SGameSwitches& Svc_fnGetGameSwitches();
void Svc_fnSetGameSwitches(const Svc_SGameSwitches& _roSwitches);
