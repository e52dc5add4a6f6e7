// The program's start-up as one ordered list of modules. Each module starts, then links its
// script natives once every module has started, and is stopped in the reverse order of the
// starts: a module added to the list cannot be started without being stopped.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// One module: any of its three steps may be left empty.
struct App_SModule
{
    // False when the run cannot go on. The module then still counts as started, so that its
    // stop releases what it made before it gave up.
    std::function<bool()> m_fnStart;
    // Registers the module's natives with the script machine.
    std::function<void()> m_fnLinkNatives;
    std::function<void()> m_fnStop;
};

class App_CModuleList
{
public:
    explicit App_CModuleList(std::vector<App_SModule> _aoModules);
    // Stops what is still started.
    ~App_CModuleList();
    App_CModuleList(const App_CModuleList&) = delete;
    App_CModuleList& operator=(const App_CModuleList&) = delete;

    // Starts the modules in order, up to the first one that says the run cannot go on. True
    // when every module started.
    bool m_fn_bStart();
    // Links the natives of the started modules, in list order.
    void m_fn_vLinkNatives();
    // Stops the started modules, the last started first. A second call stops nothing.
    void m_fn_vStop();

private:
    std::vector<App_SModule> m_aoModules;
    std::size_t m_uiNumStarted = 0;
};
