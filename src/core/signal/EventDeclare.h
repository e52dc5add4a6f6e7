// What a header needs to declare global signals: the signal template, undefined, and the
// declaration of a signal's getter. Firing and answering need core/signal/Event.h.
#pragma once

template <typename TSignature>
class Reg_CEvent;

// REG_DECLARE_EVENT(fn_poEvent_MakeDate, int(int, int, int)) declares the getter
//     Reg_CEvent<int(int, int, int)>* fn_poEvent_MakeDate();
#define REG_DECLARE_EVENT(name, ...) Reg_CEvent<__VA_ARGS__>* name()
