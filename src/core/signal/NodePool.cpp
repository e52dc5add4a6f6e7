// The process-wide pool of peer-list nodes.
#include "core/signal/NodePool.h"

// Recycles list nodes through a free list under one lock, so linking peers allocates only when no
// returned node is waiting.
Reg_CNodePool& Reg_CNodePool::s_fn_roGet()
{
    static Reg_CNodePool s_oPool;
    return s_oPool;
}

Reg_CNode* Reg_CNodePool::m_fn_poTake()
{
    CMutexLock oLock(&m_oMutex);
    Reg_CNode* poNode = m_poFirstFree;
    if (poNode)
        m_poFirstFree = poNode->m_poNext;
    else
        poNode = new Reg_CNode;
    *poNode = Reg_CNode{nullptr, nullptr, nullptr, true};
    return poNode;
}

void Reg_CNodePool::m_fn_vGiveBack(Reg_CNode* _poNode)
{
    if (_poNode == nullptr)
        return;
    CMutexLock oLock(&m_oMutex);
    _poNode->m_poPeer = nullptr;
    _poNode->m_poPrev = nullptr;
    _poNode->m_poNext = m_poFirstFree;
    m_poFirstFree = _poNode;
}

Reg_CNodePool::~Reg_CNodePool()
{
    while (m_poFirstFree)
    {
        // The successor is read before the delete, since the chain runs through the node being
        // freed.
        Reg_CNode* poNext = m_poFirstFree->m_poNext;
        delete m_poFirstFree;
        m_poFirstFree = poNext;
    }
}
