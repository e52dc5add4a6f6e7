// What the service objects of the game's rules share: how an answer is connected to its
// global signal, and the game database every answer works on.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"
#include "database/DatabaseData.h"

// Binds a slot to its answering member function and connects it to the signal at once, so
// that a constructor connects its slots one by one, in the order a later answer relies on
// (the answer connected last is the result).
template <typename TSignature, typename TObject, typename TMethod>
void GM2_fnConnectAnswer(Reg_CEvent<TSignature>* _poSignal, Reg_CSlot<TSignature>& _roSlot, TObject* _poObject,
                         TMethod _pfnAnswer)
{
    _roSlot.m_fn_vSetDelegate(_poObject, _pfnAnswer);
    Reg_fnConnect(_poSignal, &_roSlot);
}

// The game database, as GetDatabase answers it: every answer asks anew and keeps no pointer.
inline DBS_CDatabaseData* GM2_fnGetDatabase()
{
    return RegFire0(fn_poEvent_GetDatabase());
}

// Sends the game database's changes to the players, from a host's copy only
// (DBS_CDatabaseData::SendHostChanges).
inline void GM2_fnSynchronize(DBS_CDatabaseData* _poDatabase)
{
    if (_poDatabase != nullptr)
        _poDatabase->SendHostChanges();
}
