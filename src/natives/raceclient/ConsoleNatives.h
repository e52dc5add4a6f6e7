// The race client's debug console and the level map of the scripts' small game, as the natives
// run them.
#pragma once

#include <string>
#include <string_view>

class GameManager_IGame;

constexpr int InRaceClient_iLevelColumns = 34;
constexpr int InRaceClient_iLevelRows = 30;
constexpr int InRaceClient_iLevelCells = InRaceClient_iLevelColumns * InRaceClient_iLevelRows;

// The code of a cell of the level map (row cell / 34, column cell % 34); 0 outside it.
int InRaceClient_fnGetLevelCell(int _iCell);
// Runs a console word, exactly as typed: "shadow", "nextWeather", "rdl", "doom", "flush", "pp";
// the answer is the new weather's name for "nextWeather", "what ?" for any other text, else "".
// What needs the game, its 3D world or the race client does nothing without them.
std::string InRaceClient_fnRunConsoleCommand(GameManager_IGame* _poGame, std::string_view _oCommand);
