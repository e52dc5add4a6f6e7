// The user's application-data folder: where the game keeps its logs, profiles and saves.
#pragma once

#include <string>

// $XDG_DATA_HOME (or $HOME/.local/share) followed by the product name, ending in '/'.
// The folder is not created here.
std::string Plat_fnGetAppDataFolder(const std::string& _strProductName);
