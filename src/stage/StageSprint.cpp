// The sprint types of a stage.
#include "stage/StageSprint.h"

#include <algorithm>

namespace {

// Maps sprint type numbers to their names by position, so the order and the count must change
// together with the numbers; a name too few would leave a null entry for StageSprint_fnIsKnownType
// to compare.
const char* const g_aszSprintTypes[STAGE_NUM_SPRINT_TYPES] = {
    "null",
    "mountain_hc",
    "mountain_1",
    "mountain_2",
    "mountain_3",
    "mountain_4",
    "sprint_bonif",
    "timetrial_split",
    "finish_classic",
    "finish_flatstage",
    "finish_hillstage",
    "finish_mountainstage",
    "finish_mountain_hc",
    "finish_mountain_1",
    "finish_mountain_2",
    "finish_mountain_3",
    "finish_race",
    "ladder_bonus",
    "finish_itt",
    "finish_itt_mountain",
    "finish_ttt",
};

} // namespace

// 2 gives "mountain_1"; a number outside the table gives null, which callers must check.
const char* StageSprint_fnGetTypeName(int _iType)
{
    return _iType >= 0 && _iType < STAGE_NUM_SPRINT_TYPES ? g_aszSprintTypes[_iType] : nullptr;
}

bool StageSprint_fnIsKnownType(const std::string& _strType)
{
    for (const char* szType : g_aszSprintTypes)
        if (_strType == szType)
            return true;
    return false;
}

// Compares over the shorter length, so "finish" also matches the prefix "finish_itt", and an empty
// string matches anything.
bool StageSprint_fnBeginsWith(const std::string& _strName, const std::string& _strPrefix)
{
    const std::size_t k = std::min(_strName.size(), _strPrefix.size());
    return _strName.compare(0, k, _strPrefix, 0, k) == 0;
}
