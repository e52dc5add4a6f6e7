// A team's liking for a rider of a favoured country, by its transfer level and the place.
#include "manager/transfer/TeamOffer.h"

#include "core/basic/Assert.h"
#include "gamedata/Schema.h"

#include <climits>
#include <iterator>

namespace {

// The bonus of a favoured country by team transfer level (rows up to the bound) and status
// (leader, protégé, luxe, équipier, young).
constexpr int g_aiNationalismLevelBounds[] = {17, 19, 21, INT_MAX};
constexpr float g_aafNationalismBonus[std::size(g_aiNationalismLevelBounds)][eAffiliationStatus_Count] = {
    {0.5f, 1.0f, 2.0f, 3.0f, 5.0f},
    {1.0f, 1.5f, 4.0f, 5.0f, 7.0f},
    {1.0f, 1.5f, 4.0f, 5.0f, 7.0f},
    {2.0f, 3.0f, 5.0f, 7.0f, 10.0f},
};

} // namespace

float CTeamOffer::s_fn_fGetTeamOpinionOnNationalism(int _iTeamLevel, int _iStatus)
{
    std::size_t uiRow = 0;
    while (uiRow + 1 < std::size(g_aiNationalismLevelBounds) && _iTeamLevel > g_aiNationalismLevelBounds[uiRow])
        ++uiRow;
    if (_iStatus < 0 || _iStatus >= eAffiliationStatus_Count)
    {
        VZ_REPORT("iIndex<20", "Erreur d'index dans s_fn_fGetTeamOpinionOnNationalism");
        return 0.0f;
    }
    return g_aafNationalismBonus[uiRow][_iStatus];
}
