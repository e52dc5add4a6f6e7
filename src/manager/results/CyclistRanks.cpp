// The cyclist ranking: each new rider is compared with the earlier ones, moving down those he
// beats until his own count of better riders reaches the limit.
#include "manager/results/CyclistRanks.h"

#include "core/basic/Assert.h"
#include "database/Accessor.h"

int GM2_CCyclistRanks::m_fn_vCompute(DBS_CAccessor& _roAccessor, TCriterion _pfnCriterion, int _iRankLimit,
                                     int _iNumCriteriums)
{
    m_aiCyclists.clear();
    m_aoRanks.clear();
    m_iNumCyclists = _roAccessor.GetNumRows();
    m_iNumCriteriums = _iNumCriteriums;
    if (m_iNumCriteriums > MAX_CRITERIUMS)
    {
        VZ_ASSERT(m_iNumCriteriums <= MAX_CRITERIUMS, "too many criteriums");
        m_iNumCriteriums = MAX_CRITERIUMS;
    }
    if (m_iNumCyclists < 0)
        m_iNumCyclists = 0;
    std::vector<float> afScores(static_cast<std::size_t>(m_iNumCyclists));
    for (int j = 0; j < m_iNumCriteriums; ++j)
    {
        for (int i = 0; i < m_iNumCyclists; ++i)
        {
            const int iKey = _roAccessor.GetRow(i, EROW_Index, EROW_Key);
            // The arrays grow once per rider and criterion; the entries past the riders carry
            // no meaning, but callers may count on the growth.
            m_aiCyclists.push_back(iKey);
            m_aoRanks.emplace_back();
            const float fScore = _pfnCriterion != nullptr ? _pfnCriterion(iKey, j) : 0.0f;
            afScores[i] = fScore;
            int iBetter = 0;
            for (int k = 0; k < i && iBetter < _iRankLimit; ++k)
            {
                if (afScores[k] < fScore)
                    ++m_aoRanks[k].m_aiRank[j];
                else
                    ++iBetter;
            }
            m_aoRanks[i].m_aiRank[j] = iBetter;
        }
    }
    return m_iNumCyclists;
}
