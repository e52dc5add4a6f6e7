// Net_CMessageTarget: a message receiver (what network connections and script timers post to)
// that scripts name by an integer handle. The handles live beside the receiver, so that the
// core's script libraries turn a script's component value into a receiver without knowing
// the GUI.
#pragma once

#include "core/value/MessageReceiver.h"

#include <cstdint>

class Net_CMessageTarget : public Net_CMessageReceiver
{
public:
    // Takes a handle of its own.
    Net_CMessageTarget();
    // Gives the handle up: from now on it names nothing.
    ~Net_CMessageTarget() override;

    Net_CMessageTarget(const Net_CMessageTarget&) = delete;
    Net_CMessageTarget& operator=(const Net_CMessageTarget&) = delete;

    // The handle scripts hold for this target; never 0 (0 names nothing). A target made when
    // every handle is in use has none (0).
    std::int32_t m_fn_iGetHandle() const { return m_iHandle; }
    // Gives the handle up and takes a new one, and has the watchers forget the target: a
    // target that is recycled (a pooled GUI component) is reached no more through what its
    // former holders kept.
    void m_fn_vRenewHandle();
    // The live target of a handle; null for 0, a handle whose target is gone, or any other
    // number.
    static Net_CMessageTarget* s_fn_poFromHandle(std::int32_t _iHandle);

private:
    std::int32_t m_iHandle;
};
