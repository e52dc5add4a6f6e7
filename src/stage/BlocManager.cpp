// The city-map files of each city kind.
#include "stage/BlocManager.h"

#include "core/file/FileIterator.h"
#include "stage/RoadPoint.h"

// Turns a city kind into the list of XML files in that kind's folder, in the order FileIterator
// gives them; a kind without a name yields an empty list.
std::vector<std::string> CBlocManager::GetCityMaps(int _iCityKind)
{
    std::vector<std::string> vecFiles;
    const char* szKind = Road_fnGetCityKindName(_iCityKind);
    if (szKind == nullptr)
        return vecFiles;
    const FileIterator oFiles((std::string("Blocs/CityMap/") + szKind + "/*.xml").c_str(), FileIterator_eKind_Files);
    for (int i = 0; i < oFiles.m_fn_iGetNumFile(); ++i)
        vecFiles.emplace_back(oFiles.m_fn_szGetFile(i));
    return vecFiles;
}
