// The peer lists of signals and slots.
#include "core/signal/SignalBase.h"

#include "core/basic/Assert.h"

// Keeps an object's peers in a ring closed by an embedded head, so inserting and erasing need no
// special case at the ends. Linking both ways puts a node in each object's list, and disconnecting
// all has the peers drop their nodes before this list is emptied. No lock is taken on the lists
// here; only the node pool locks itself.
Reg_CBase::Reg_CBase() : m_oHead{&m_oHead, &m_oHead, nullptr, false}, m_poCursor(&m_oHead)
{
    // The pool is made before any signal or slot, so it outlives those of static storage.
    Reg_CNodePool::s_fn_roGet();
}

Reg_CBase::~Reg_CBase()
{
    m_fn_vDisconnectAll();
}

bool Reg_CBase::m_fn_bIsLinkedTo(const Reg_CBase* _poPeer) const
{
    for (const Reg_CNode* poNode = m_oHead.m_poNext; poNode != &m_oHead; poNode = poNode->m_poNext)
        if (poNode->m_poPeer == _poPeer)
            return true;
    return false;
}

Reg_CNode* Reg_CBase::m_fn_poLink(Reg_CBase* _poPeer, bool _bAtBack, bool _bAllowTwice)
{
    if (!VZ_CHECK(_poPeer != nullptr, "Reg : linking a null peer"))
        return nullptr;
    if (!_bAllowTwice)
        for (Reg_CNode* poNode = m_oHead.m_poNext; poNode != &m_oHead; poNode = poNode->m_poNext)
            if (poNode->m_poPeer == _poPeer)
                return poNode;
    // Inserting before the head appends, and before the first node prepends; in an empty list both
    // are the head.
    m_fn_vPushBack(_bAtBack ? &m_oHead : m_oHead.m_poNext, _poPeer);
    return _bAtBack ? m_oHead.m_poPrev : m_oHead.m_poNext;
}

void Reg_CBase::m_fn_vLinkBoth(Reg_CBase* _poOther, bool _bAtBack)
{
    if (!VZ_CHECK(_poOther != nullptr, "Reg : linking a null peer") || _poOther == this)
        return;
    // An existing link keeps the direction it was made with.
    if (!m_fn_bIsLinkedTo(_poOther))
        m_fn_poLink(_poOther, _bAtBack, false)->m_bCall = m_fn_bFires();
    // Between two signals, this list's node gets true and the other's false. When a slot links to
    // a signal, the slot's node gets false and the signal's true.
    if (!_poOther->m_fn_bIsLinkedTo(this))
        _poOther->m_fn_poLink(this, _bAtBack, false)->m_bCall = _poOther->m_fn_bFires() && !m_fn_bFires();
}

void Reg_CBase::m_fn_vPushBack(Reg_CNode* _poPosition, Reg_CBase* _poPeer)
{
    Reg_CNode* poNode = Reg_CNodePool::s_fn_roGet().m_fn_poTake();
    poNode->m_poPeer = _poPeer;
    poNode->m_poNext = _poPosition;
    poNode->m_poPrev = _poPosition->m_poPrev;
    _poPosition->m_poPrev->m_poNext = poNode;
    _poPosition->m_poPrev = poNode;
    ++m_iNumPeers;
}

Reg_CNode* Reg_CBase::m_fn_poErase(Reg_CNode* _poNode)
{
    // Read before the node is given back, because the pool reuses m_poNext for its free chain.
    Reg_CNode* poNext = _poNode->m_poNext;
    _poNode->m_poPrev->m_poNext = poNext;
    poNext->m_poPrev = _poNode->m_poPrev;
    Reg_CNodePool::s_fn_roGet().m_fn_vGiveBack(_poNode);
    --m_iNumPeers;
    return poNext;
}

void Reg_CBase::m_fn_vDisconnect(Reg_CBase* _poPeer)
{
    for (Reg_CNode* poNode = m_oHead.m_poNext; poNode != &m_oHead; poNode = poNode->m_poNext)
    {
        if (poNode->m_poPeer != _poPeer)
            continue;
        // The cursor must move before the erase, or the firing would continue into the pool's free
        // chain. From the last node it moves to the head.
        if (poNode == m_poCursor)
            m_poCursor = poNode->m_poNext;
        m_fn_poErase(poNode);
        return;
    }
}

void Reg_CBase::m_fn_vClear()
{
    Reg_CNode* poNode = m_oHead.m_poNext;
    while (poNode != &m_oHead)
        poNode = m_fn_poErase(poNode);
    m_poCursor = &m_oHead;
}

void Reg_CBase::m_fn_vDisconnectAll()
{
    // Each call removes one link, so a peer held by two nodes is asked twice.
    for (Reg_CNode* poNode = m_oHead.m_poNext; poNode != &m_oHead; poNode = poNode->m_poNext)
        poNode->m_poPeer->m_fn_vDisconnect(this);
    m_fn_vClear();
}
