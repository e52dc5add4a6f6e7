// The city maps a road point's town is drawn from: the city kinds' names, which are the names of
// their folders of city-map files.
#pragma once

#include <string>
#include <vector>

// The name of a city kind, which is the name of its city-map folder: "Locality", "Village",
// "Small", "Medium", "Large" for 1 to 5; null for 0 (no city) and unknown kinds.
const char* Stage_fnGetCityKindName(int _iCityKind);
// The city-map files of a city kind: the files of "Blocs/CityMap/<kind name>/", sorted without
// regard to case. Empty for a kind without name.
std::vector<std::string> Stage_fnGetCityMaps(int _iCityKind);
