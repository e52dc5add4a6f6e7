// The nodes of the peer lists of signals and slots, and the process-wide pool they come from.
#pragma once

#include "core/signal/Mutex.h"

class Reg_CBase;

// One node of a circular peer list; the list's sentinel head has no peer. A signal calls the
// peers of its nodes marked m_bCall; the others only record that the peer calls it.
struct Reg_CNode
{
    Reg_CNode* m_poPrev;
    Reg_CNode* m_poNext;
    Reg_CBase* m_poPeer;
    bool m_bCall;
};

// Nodes given back are kept for the next link; the pool deletes them at exit. Taking and
// giving back hold the pool's lock.
class Reg_CNodePool
{
public:
    // The pool, made on first use.
    static Reg_CNodePool& s_fn_roGet();

    Reg_CNode* m_fn_poTake();
    void m_fn_vGiveBack(Reg_CNode* _poNode);

    ~Reg_CNodePool();

private:
    Reg_CNodePool() = default;

    Reg_CNode* m_poFirstFree = nullptr; // chained through m_poNext
    CMutex m_oMutex;
};
