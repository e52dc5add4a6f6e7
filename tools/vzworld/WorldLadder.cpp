// The ladder season's riders.
#include "WorldLadder.h"

#include "WorldTables.h"

#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/LadderCyclist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

constexpr int g_iNumLadderColumns = static_cast<int>(std::size(GM2_aoLadderCaracs));
// Both bounds are whole numbers, so clamping an already rounded value keeps it whole.
constexpr float g_fLowest = 20.0f;
constexpr float g_fHighest = 85.0f;

using CValues = std::array<float, g_iNumLadderColumns>;

} // namespace

// Works in two passes, because a rider's shift needs the complete sums of his team and of all
// collected riders: the first pass only reads, the second writes.
void Vzw_fnWriteLadderRiders(DBS_CDatabaseData& _roDatabase, const std::vector<int>& _aiLadderTeams)
{
    DBS_CAccessor oKey(&_roDatabase, DYN_cyclist_IDcyclist);
    DBS_CAccessor oTeam(&_roDatabase, DYN_cyclist_fkIDteam);
    // The riders of the ladder teams, in the table's order, with their characteristics.
    struct SRider
    {
        int m_iKey;
        int m_iTeam;
        CValues m_afValues;
    };
    std::vector<SRider> aoRiders;
    for (int i = 0; i < oKey.GetNumRows(); ++i)
    {
        const int iTeam = oTeam.iGet(EROW_Index, i);
        // A team listed twice still gives each of its riders one entry, as the list is only
        // searched.
        if (std::find(_aiLadderTeams.begin(), _aiLadderTeams.end(), iTeam) == _aiLadderTeams.end())
            continue;
        SRider oRider{oKey.iGet(EROW_Index, i), iTeam, {}};
        for (int c = 0; c < g_iNumLadderColumns; ++c)
            oRider.m_afValues[c] = DBS_CAccessor(&_roDatabase, GM2_fnGetCaracColumn(GM2_aoLadderCaracs[c].m_iCarac)).fGet(EROW_Index, i);
        aoRiders.push_back(oRider);
    }
    if (aoRiders.empty())
        return;

    // Each team's means, and the means of all.
    std::map<int, CValues> mapTeamSums;
    // The divisor of each team's mean; a team gets an entry only through a rider, so its size is
    // at least 1.
    std::map<int, int> mapTeamSizes;
    CValues afAll{};
    for (const SRider& roRider : aoRiders)
    {
        CValues& rafSums = mapTeamSums[roRider.m_iTeam];
        for (int c = 0; c < g_iNumLadderColumns; ++c)
        {
            rafSums[c] += roRider.m_afValues[c];
            afAll[c] += roRider.m_afValues[c];
        }
        ++mapTeamSizes[roRider.m_iTeam];
    }

    int iLadderKey = 0;
    for (const SRider& roRider : aoRiders)
    {
        const CValues& rafSums = mapTeamSums[roRider.m_iTeam];
        const float fSize = static_cast<float>(mapTeamSizes[roRider.m_iTeam]);
        Vzw_CRow oLadder(_roDatabase, STA_ladder_cyclist_IDladder_cyclist, ++iLadderKey);
        for (int c = 0; c < g_iNumLadderColumns; ++c)
        {
            // The overall mean is taken over riders, not over teams, so a larger team weighs more.
            // With an overall mean of 60 and a team mean of 64 the shift is -4, and a rider's 70
            // becomes 66.
            const float fShift = afAll[c] / static_cast<float>(aoRiders.size()) - rafSums[c] / fSize;
            // Clamping can leave a team slightly off the common mean: 83 shifted by 4 gives 87,
            // stored as 85.
            oLadder.f(GM2_aoLadderCaracs[c].m_iColumn, std::clamp(std::round(roRider.m_afValues[c] + fShift), g_fLowest, g_fHighest));
        }
        // Rows are addressed by rider key here, not by index as in the first pass.
        DBS_CAccessor(&_roDatabase, DYN_cyclist_fkIDteam_ladder).iSet(EROW_Key, roRider.m_iKey, roRider.m_iTeam);
        DBS_CAccessor(&_roDatabase, DYN_cyclist_fkIDladder_cyclist).iSet(EROW_Key, roRider.m_iKey, iLadderKey);
    }
}
