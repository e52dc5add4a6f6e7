// The watchers of message receivers.
#include "core/value/MessageReceiver.h"

#include <algorithm>
#include <vector>

namespace {

struct SWatcher
{
    void* m_pWatcher;
    Net_CMessageReceiver::tdfnForget m_pfnForget;
};

// Never destroyed: receivers may go away during the program's exit.
std::vector<SWatcher>& fnWatchers()
{
    static auto* s_poWatchers = new std::vector<SWatcher>;
    return *s_poWatchers;
}

} // namespace

Net_CMessageReceiver::~Net_CMessageReceiver()
{
    m_fn_vForgetWatchers();
}

void Net_CMessageReceiver::m_fn_vForgetWatchers()
{
    // A copy: a watcher may stop watching while it forgets.
    const std::vector<SWatcher> aoWatchers = fnWatchers();
    for (const SWatcher& roWatcher : aoWatchers)
        roWatcher.m_pfnForget(roWatcher.m_pWatcher, this);
}

void Net_CMessageReceiver::s_fn_vWatch(void* _pWatcher, tdfnForget _pfnForget)
{
    s_fn_vUnwatch(_pWatcher);
    fnWatchers().push_back(SWatcher{_pWatcher, _pfnForget});
}

void Net_CMessageReceiver::s_fn_vUnwatch(void* _pWatcher)
{
    std::vector<SWatcher>& raoWatchers = fnWatchers();
    raoWatchers.erase(std::remove_if(raoWatchers.begin(), raoWatchers.end(),
                                     [&](const SWatcher& _roWatcher) { return _roWatcher.m_pWatcher == _pWatcher; }),
                      raoWatchers.end());
}
