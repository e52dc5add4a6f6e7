// The framework's signals, each with the combiner that keeps the last answer.
#include "signals/FrameworkSignals.h"

#include "core/signal/Event.h"

GF_FRAMEWORK_EVENTS(REG_DEFINE_EVENT)

namespace {

template <typename TSignature>
void fnStopAtFirstAnswer(Reg_CEvent<TSignature>* _poSignal)
{
    CMutexLock oLock(_poSignal->m_fn_poGetMutex());
    _poSignal->m_fn_vSetCombiner(&Reg_fnCombineUntilNonZero<int>);
}

} // namespace

void GF_fnObjectQueriesStopAtFirstAnswer()
{
    fnStopAtFirstAnswer(GFGetObject());
    fnStopAtFirstAnswer(GFGetObject2());
    fnStopAtFirstAnswer(GFGetObject3());
    fnStopAtFirstAnswer(GFGetObjectEx());
    fnStopAtFirstAnswer(GFGetObject2Ex());
    fnStopAtFirstAnswer(GFGetObject3Ex());
}
