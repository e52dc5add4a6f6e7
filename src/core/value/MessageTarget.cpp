// The handles of message targets: one program-wide handle table whose slots point at the
// targets, so that a handle outlived by its target, or a number that was never a handle, finds
// nothing.
#include "core/value/MessageTarget.h"

#include "core/basic/HandleTable.h"

namespace {

using TargetTable = Basic_CHandleTable<Net_CMessageTarget, Net_CMessageTarget*>;

// Never destroyed: a target that lives in a static object may give its handle back while the
// program exits.
TargetTable& fnTargets()
{
    static auto* s_poTargets = new TargetTable(Basic_eHandleKind_MessageTarget, "message target");
    return *s_poTargets;
}

} // namespace

Net_CMessageTarget::Net_CMessageTarget() : m_iHandle(fnTargets().m_fn_iAdd(this))
{
}

Net_CMessageTarget::~Net_CMessageTarget()
{
    if (m_iHandle != 0)
        fnTargets().m_fn_oRemove(m_iHandle);
}

void Net_CMessageTarget::m_fn_vRenewHandle()
{
    if (m_iHandle != 0)
        fnTargets().m_fn_oRemove(m_iHandle);
    m_iHandle = fnTargets().m_fn_iAdd(this);
    m_fn_vForgetWatchers();
}

Net_CMessageTarget* Net_CMessageTarget::s_fn_poFromHandle(std::int32_t _iHandle)
{
    // Quiet: scripts may hold a component that is gone, and its users say what that means.
    return fnTargets().m_fn_poFind(_iHandle);
}
