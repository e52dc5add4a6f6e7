// GM2_CCyclistRanks: ranks the riders of a table by several criteria at once. For each
// criterion a function scores each rider (higher is better) and the object records, per rider
// and criterion, how many riders beat him, counted exactly up to a limit.
#pragma once

#include <cstdint>
#include <vector>

class DBS_CAccessor;

constexpr int MAX_CRITERIUMS = 10;

class GM2_CCyclistRanks
{
public:
    // A rider's score for a criterion 0..K-1: (rider key, criterion) -> score.
    using TCriterion = float (*)(int, int);
    // One rank per criterion, 0 the best.
    struct SRanks
    {
        std::int32_t m_aiRank[MAX_CRITERIUMS] = {};
    };

    // Ranks the rows of the accessor's first table, in index order, by _iNumCriteriums
    // criteria (at most MAX_CRITERIUMS); ranks below _iRankLimit are exact, larger ones only
    // lower bounds. Equal scores: the earlier row ranks better. Returns the number of riders.
    int m_fn_vCompute(DBS_CAccessor& _roAccessor, TCriterion _pfnCriterion, int _iRankLimit, int _iNumCriteriums);

    // Keeps each rider in the one criterion where he ranks best (ties to the lower criterion;
    // the others become -1), then renumbers each criterion among the riders kept in it: in
    // list order, a rider's rank becomes the number of kept riders ranked below it at that
    // moment, so a rider compares with the renumbered ranks of those before him.
    void m_fn_vKeepBestCriterion();

    int m_fn_iGetNumCyclists() const { return m_iNumCyclists; }
    int m_fn_iGetNumCriteriums() const { return m_iNumCriteriums; }
    // The key of the i-th rider (row order) and his rank for a criterion.
    int m_fn_iGetCyclist(int _iIndex) const { return m_aiCyclists[_iIndex]; }
    int m_fn_iGetRank(int _iIndex, int _iCriterium) const { return m_aoRanks[_iIndex].m_aiRank[_iCriterium]; }

private:
    // Both grow by one entry per rider and criterion: only the first m_iNumCyclists mean anything.
    std::vector<std::int32_t> m_aiCyclists;
    std::vector<SRanks> m_aoRanks;
    int m_iNumCyclists = 0;
    int m_iNumCriteriums = 0;
};
