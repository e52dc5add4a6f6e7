// GM2_CSortedList: the best few entries of a ranking, (id, value) pairs kept in value order up
// to a capacity fixed at construction; an entry that falls past the capacity is dropped.
#pragma once

#include <memory>

class GM2_CSortedList
{
public:
    // A list of that capacity; ascending: smallest value first, otherwise largest first.
    GM2_CSortedList(int _iMax, int _bAscending);
    GM2_CSortedList(const GM2_CSortedList& _roOther);
    GM2_CSortedList& operator=(const GM2_CSortedList&) = delete;
    ~GM2_CSortedList() = default;

    // Puts the pair at its place, before the entries of equal value; when the list is full
    // the last entry falls off, or the new one when it would come last.
    void m_fn_vInsert(int _iID, float _fValue);
    // Empties the list; the capacity and the order stay.
    void m_fn_vClear() { m_iNum = 0; }
    int m_fn_iGetNum() const { return m_iNum; }
    // The id at that position, 0 the best; the caller stays below m_fn_iGetNum.
    int m_fn_iGetID(int _iIndex) const { return m_piID[_iIndex]; }
    float m_fn_fGetValue(int _iIndex) const { return m_pfValue[_iIndex]; }

private:
    std::unique_ptr<int[]> m_piID;
    std::unique_ptr<float[]> m_pfValue;
    int m_iNum = 0;
    int m_iMax = 0;
    int m_bAscending = 0;
};
