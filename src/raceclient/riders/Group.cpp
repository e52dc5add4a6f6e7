// A group of the race client: its riders and its important riders.
#include "raceclient/riders/Group.h"

#include "core/basic/Assert.h"
#include "raceclient/riders/Cyclist.h"
#include "raceclient/riders/CyclistRace.h"

#include <algorithm>

namespace {

// The race numbers of the important riders of a first stage, when no classification exists.
bool fnIsFirstStageNumber(int _iNumber)
{
    return _iNumber == 1 || _iNumber == 11 || _iNumber == 21 || _iNumber == 31 || _iNumber == 41 || _iNumber == 51;
}

} // namespace

IRC2_CCyclist* IRC2_CGroup::m_fn_poGetCyclist(int _iIndex) const
{
    // Testing for an empty group here is what makes front() valid in the fallback for an index
    // that is too large.
    if (_iIndex < 0 || m_oCyclists.empty())
        return nullptr;
    if (!VZ_CHECK(_iIndex < (int)m_oCyclists.size(), "Index sup\xe9rieur au nombre de cyclistes dans le groupe"))
        return m_oCyclists.front();
    return m_oCyclists[static_cast<std::size_t>(_iIndex)];
}

IRC2_CCyclist* IRC2_CGroup::m_fn_poGetImportantCyclist(int _iIndex) const
{
    if (_iIndex < 0 || m_oCyclists.empty())
        return nullptr;
    if (!VZ_CHECK(_iIndex < m_iNumImportantCyclists, "Index sup\xe9rieur au nombre de cyclistes importants dans le groupe"))
        return m_oCyclists.front();
    // Slots below m_iNumImportantCyclists have no holes, because the score half only starts
    // filling once the rank half holds three riders.
    return m_apoImportant[_iIndex];
}

void IRC2_CGroup::m_fn_vClear()
{
    // The riders are only dropped from the list, not deleted, as the peloton owns them. The counts
    // must be reset with the slots, because the insertions read them to tell filled slots from
    // free ones.
    m_oCyclists.clear();
    std::fill(std::begin(m_apoImportant), std::end(m_apoImportant), nullptr);
    m_iNumImportantCyclists = 0;
    m_iNumByRank = 0;
    m_iNumByScore = 0;
}

void IRC2_CGroup::m_fn_vAddCyclist(IRC2_CCyclist* _poCyclist)
{
    if (!_poCyclist)
        return;
    m_oCyclists.push_back(_poCyclist);
    _poCyclist->m_fn_vSetGroup(this);
    const IRC2_CCyclistRace* poRace = _poCyclist->m_fn_poGetRace();
    if (poRace && poRace->m_fn_bIsFirstStage())
    {
        // Race numbers are unique: at most six riders qualify.
        if (fnIsFirstStageNumber(_poCyclist->m_fn_iGetRaceNumber()) && m_iNumImportantCyclists < s_iNumImportant)
            m_apoImportant[m_iNumImportantCyclists++] = _poCyclist;
        return;
    }
    IRC2_CCyclist* poPushedOut = nullptr;
    // The rank half is tried first, and a rider it refuses or pushes out gets a second chance by
    // score. With ranks 2, 5 and 9 held, a newcomer ranked 4 goes in and the rider ranked 9
    // competes on score instead.
    if (!m_fn_bInsertByRank(_poCyclist, &poPushedOut))
        m_fn_bInsertByScore(_poCyclist);
    else if (poPushedOut)
        m_fn_bInsertByScore(poPushedOut);
    m_iNumImportantCyclists = m_iNumByRank + m_iNumByScore;
}

bool IRC2_CGroup::m_fn_bInsertByRank(IRC2_CCyclist* _poCyclist, IRC2_CCyclist** _ppoPushedOut)
{
    IRC2_CCyclist** apoHalf = m_apoImportant;
    const int iRank = _poCyclist->m_fn_iGetTimeClassificationRank();
    // Once the half is full, a rank equal to the last one is refused, so a tie pushes nobody out.
    if (m_iNumByRank == s_iHalf && !(iRank < apoHalf[s_iHalf - 1]->m_fn_iGetTimeClassificationRank()))
        return false;
    int iAt = 0;
    while (iAt < m_iNumByRank && apoHalf[iAt]->m_fn_iGetTimeClassificationRank() < iRank)
        ++iAt;
    *_ppoPushedOut = m_iNumByRank == s_iHalf ? apoHalf[s_iHalf - 1] : nullptr;
    // Shifts from the back so that no entry is overwritten before it is copied. Starting at
    // s_iHalf - 1 at most keeps a full half inside its three slots and drops its last rider.
    for (int i = std::min(m_iNumByRank, s_iHalf - 1); i > iAt; --i)
        apoHalf[i] = apoHalf[i - 1];
    apoHalf[iAt] = _poCyclist;
    m_iNumByRank = std::min(m_iNumByRank + 1, s_iHalf);
    return true;
}

bool IRC2_CGroup::m_fn_bInsertByScore(IRC2_CCyclist* _poCyclist)
{
    // The score half sits directly behind the rank half, in slots 3 to 5.
    IRC2_CCyclist** apoHalf = m_apoImportant + s_iHalf;
    const float fScore = _poCyclist->m_fn_fGetScore();
    if (m_iNumByScore == s_iHalf && !(fScore > apoHalf[s_iHalf - 1]->m_fn_fGetScore()))
        return false;
    int iAt = 0;
    while (iAt < m_iNumByScore && apoHalf[iAt]->m_fn_fGetScore() > fScore)
        ++iAt;
    for (int i = std::min(m_iNumByScore, s_iHalf - 1); i > iAt; --i)
        apoHalf[i] = apoHalf[i - 1];
    apoHalf[iAt] = _poCyclist;
    m_iNumByScore = std::min(m_iNumByScore + 1, s_iHalf);
    return true;
}
