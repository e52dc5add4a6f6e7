// The common base of signals and slots: an ordered list of connected peers, kept on both
// sides so that destroying either side disconnects it from the other, and the firing cursor
// that lets a peer disconnect itself or others while a signal fires.
#pragma once

#include "core/signal/NodePool.h"

class Reg_CBase
{
public:
    Reg_CBase(const Reg_CBase&) = delete;
    Reg_CBase& operator=(const Reg_CBase&) = delete;

    // Removes the first link to the peer (from the front); nothing when there is none. When
    // that link is the next one a firing will visit, the firing goes on after it.
    void m_fn_vDisconnect(Reg_CBase* _poPeer);
    // Asks every peer to disconnect this object, then empties this object's list.
    void m_fn_vDisconnectAll();

    int m_fn_iGetNumPeers() const { return m_iNumPeers; }
    bool m_fn_bIsLinkedTo(const Reg_CBase* _poPeer) const;

protected:
    Reg_CBase();
    virtual ~Reg_CBase();

    // True for signals: they call their peers when fired.
    virtual bool m_fn_bFires() const { return false; }

    // Links a peer into this object's list only, at the back or the front. Unless
    // _bAllowTwice, a link that already holds the peer is returned instead.
    Reg_CNode* m_fn_poLink(Reg_CBase* _poPeer, bool _bAtBack, bool _bAllowTwice);
    // Links both ways without duplicates; nothing when _poOther is this object. The signal
    // side calls the other; between two signals, this one calls _poOther and not the reverse,
    // so that chained signals never call each other in a circle.
    void m_fn_vLinkBoth(Reg_CBase* _poOther, bool _bAtBack);
    // Unlinks a node, gives it back and returns the node that followed it.
    Reg_CNode* m_fn_poErase(Reg_CNode* _poNode);
    // Inserts a new link to the peer before the position.
    void m_fn_vPushBack(Reg_CNode* _poPosition, Reg_CBase* _poPeer);
    // Gives every node back.
    void m_fn_vClear();

    Reg_CNode m_oHead;
    int m_iNumPeers = 0;
    Reg_CNode* m_poCursor; // the next node a firing visits; the head when none
};

// The part of signals and slots that depends on the signature: the call through which a
// signal reaches its peers. Only peers of one signature are linked together.
template <typename TSignature>
class Reg_CPeer;

template <typename TResult, typename... TArgs>
class Reg_CPeer<TResult(TArgs...)> : public Reg_CBase
{
public:
    // A slot calls its delegate; a signal fires itself, so signals can be chained.
    virtual TResult m_fn_rCall(TArgs... _args) = 0;

    Reg_CNode* m_fn_poLink(Reg_CPeer* _poPeer, bool _bAtBack, bool _bAllowTwice)
    {
        return Reg_CBase::m_fn_poLink(_poPeer, _bAtBack, _bAllowTwice);
    }
    void m_fn_vLinkBoth(Reg_CPeer* _poOther, bool _bAtBack) { Reg_CBase::m_fn_vLinkBoth(_poOther, _bAtBack); }
};
