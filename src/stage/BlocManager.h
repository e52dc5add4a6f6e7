// CBlocManagerBase: what the stage holds of its bloc library (the world's CBlocManager derives
// from it and is deleted with the stage), and the city-map files that the road reader draws from.
#pragma once

#include <string>
#include <vector>

class CBlocManagerBase
{
public:
    CBlocManagerBase() = default;
    virtual ~CBlocManagerBase() = default;
    CBlocManagerBase(const CBlocManagerBase&) = delete;
    CBlocManagerBase& operator=(const CBlocManagerBase&) = delete;

    // The name of a city kind, which is the name of its city-map folder: "Locality",
    // "Village", "Small", "Medium", "Large" for 1 to 5; null for 0 (no city) and unknown kinds.
    static const char* GetCityKindName(int _iCityKind);
    // The city-map files of a city kind: the files of "Blocs/CityMap/<kind name>/", sorted
    // without regard to case. Empty for a kind without name.
    static std::vector<std::string> GetCityMaps(int _iCityKind);
};
