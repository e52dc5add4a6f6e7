// IRC2_CGroup: a group of riders on the road (a breakaway, the peloton, a group dropped behind)
// as the group formation makes it: its riders in race order, its place relative to the peloton
// and its name, and a short list of its important riders for the race screens: the three best
// of the race's time classification, then the three best scores.
#pragma once

#include <string>
#include <vector>

class IRC2_CCyclist;

class IRC2_CGroup
{
public:
    static constexpr int s_iNumImportant = 6;
    static constexpr int s_iHalf = 3;

    explicit IRC2_CGroup(int _iNumber) : m_iNumber(_iNumber) {}

    int m_fn_iGetNumber() const { return m_iNumber; }
    int m_fn_iGetRelativePosition() const { return m_iRelativePosition; }
    void m_fn_vSetRelativePosition(int _iPosition) { m_iRelativePosition = _iPosition; }
    const std::string& m_fn_roGetName() const { return m_strName; }
    void m_fn_vSetName(std::string _strName) { m_strName = std::move(_strName); }
    IRC2_CGroup* m_fn_poGetNext() const { return m_poNext; }
    void m_fn_vSetNext(IRC2_CGroup* _poNext) { m_poNext = _poNext; }

    int m_fn_iGetNumCyclists() const { return static_cast<int>(m_oCyclists.size()); }
    // The rider at that place; an index beyond the riders is reported and answers the first
    // rider; a negative index or an empty group answers none.
    IRC2_CCyclist* m_fn_poGetCyclist(int _iIndex) const;
    // Appends the rider, makes this his group and offers him to the important riders.
    void m_fn_vAddCyclist(IRC2_CCyclist* _poCyclist);
    // No rider and no important rider.
    void m_fn_vClear();

    int m_fn_iGetNumImportantCyclists() const { return m_iNumImportantCyclists; }
    // The important rider at that place, with the same answers as m_fn_poGetCyclist.
    IRC2_CCyclist* m_fn_poGetImportantCyclist(int _iIndex) const;

private:
    // Inserts into one half (rank half: lower rank first; score half: higher score first);
    // answers whether he went in and, through the out pointer, the rider pushed out.
    bool m_fn_bInsertByRank(IRC2_CCyclist* _poCyclist, IRC2_CCyclist** _ppoPushedOut);
    bool m_fn_bInsertByScore(IRC2_CCyclist* _poCyclist);

    int m_iNumber;
    int m_iRelativePosition = 0;
    std::string m_strName;
    IRC2_CGroup* m_poNext = nullptr;
    std::vector<IRC2_CCyclist*> m_oCyclists;
    IRC2_CCyclist* m_apoImportant[s_iNumImportant] = {};
    int m_iNumImportantCyclists = 0;
    int m_iNumByRank = 0;
    int m_iNumByScore = 0;
};
