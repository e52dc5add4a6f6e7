// Draws the integers of an interval in random order, each once per round.
#pragma once

#include <vector>

class CRandom;

class CRandomPool
{
public:
    // The generator is not owned; without one the draws follow a fixed order.
    explicit CRandomPool(CRandom* _poRandom = nullptr) : m_poRandom(_poRandom) {}
    // The same, with a first round over _iMin.._iMax ready.
    CRandomPool(CRandom* _poRandom, int _iMin, int _iMax) : m_poRandom(_poRandom) { m_fn_vInit(_iMin, _iMax); }

    // Starts a new round over _iMin.._iMax, both ends included.
    void m_fn_vInit(int _iMin, int _iMax);
    // The next value of the round; *_pbNewRound (when given) tells whether this draw began a
    // new round. An empty interval is reported and gives 0.
    int m_fn_iDraw(bool* _pbNewRound = nullptr);
    // The interval's ends.
    int m_fn_iGetMin() const { return m_iMin; }
    int m_fn_iGetMax() const { return m_iMax; }

private:
    CRandom* m_poRandom;
    std::vector<int> m_aiValues;
    int m_iMax = 0;
    int m_iMin = 0;
    int m_iNumLeft = 0;
};
