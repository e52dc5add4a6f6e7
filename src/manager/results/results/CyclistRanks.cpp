// The cyclist ranking: each new rider is compared with the earlier ones, moving down those he
// beats until his own count of better riders reaches the limit.
#include "manager/results/results/CyclistRanks.h"

#include "core/basic/Assert.h"
#include "database/Accessor.h"

#include <algorithm>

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

namespace {

// Counts of rank values, with the number of values below a rank in logarithmic time.
class CRankCounts
{
public:
    explicit CRankCounts(int _iSize) : m_aiTree(static_cast<std::size_t>(_iSize) + 1, 0) {}
    void m_fn_vAdd(int _iRank, int _iDelta)
    {
        for (std::size_t i = static_cast<std::size_t>(_iRank) + 1; i < m_aiTree.size(); i += i & (~i + 1))
            m_aiTree[i] += _iDelta;
    }
    // How many counted ranks are below _iRank.
    int m_fn_iCountBelow(int _iRank) const
    {
        int iCount = 0;
        for (std::size_t i = static_cast<std::size_t>(_iRank); i > 0; i -= i & (~i + 1))
            iCount += m_aiTree[i];
        return iCount;
    }

private:
    std::vector<int> m_aiTree;
};

} // namespace

void GM2_CCyclistRanks::m_fn_vKeepBestCriterion()
{
    const int iNumCyclists = std::min(m_iNumCyclists, static_cast<int>(m_aoRanks.size()));
    if (iNumCyclists <= 0 || m_iNumCriteriums <= 0)
        return;
    for (int i = 0; i < iNumCyclists; ++i)
    {
        std::int32_t* aiRank = m_aoRanks[i].m_aiRank;
        int iBest = 0;
        for (int j = 1; j < m_iNumCriteriums; ++j)
            if (aiRank[j] < aiRank[iBest])
                iBest = j;
        for (int j = 0; j < m_iNumCriteriums; ++j)
            if (j != iBest)
                aiRank[j] = -1;
    }
    for (int j = 0; j < m_iNumCriteriums; ++j)
    {
        // Ranks are below the number of riders, and each new one is a count of riders: the
        // counts of every rank value in use tell each rider's new rank without a pass over all.
        int iMaxRank = 0;
        for (int i = 0; i < iNumCyclists; ++i)
            iMaxRank = std::max(iMaxRank, static_cast<int>(m_aoRanks[i].m_aiRank[j]));
        CRankCounts oCounts(std::max(iMaxRank, iNumCyclists) + 1);
        for (int i = 0; i < iNumCyclists; ++i)
            if (m_aoRanks[i].m_aiRank[j] >= 0)
                oCounts.m_fn_vAdd(m_aoRanks[i].m_aiRank[j], 1);
        for (int i = 0; i < iNumCyclists; ++i)
        {
            std::int32_t& riRank = m_aoRanks[i].m_aiRank[j];
            if (riRank < 0)
                continue;
            const int iNewRank = oCounts.m_fn_iCountBelow(riRank);
            oCounts.m_fn_vAdd(riRank, -1);
            oCounts.m_fn_vAdd(iNewRank, 1);
            riRank = iNewRank;
        }
    }
}
