// The steps of a save from inside a game, as a player takes them: the game section's save page
// opened from the hub, then "Save", the name typed in the dialog (over the name it offers) and
// "Save" again, the dialog closed. Only steps: no state or control constants of its own, so any
// walk may include it beside its own.
#pragma once

#include "app/testkit/ProgramHarness.h"

#include <string>

// The hub's game section (the last of a career's sections) and its save page (its first entry).
inline void fnAddOpenSavePage(AppTestkit_CProgramHarness& _roRun)
{
    _roRun.m_fn_vClick("game-section", "section6");
    _roRun.m_fn_vWaitForControl("game-entries", "section.item0");
    _roRun.m_fn_vClick("save-page", "section.item0");
    _roRun.m_fn_vWaitForControl("save-page-shown", "gamesave.save");
}

// On the save page: the game saved under a name. A check given runs once the dialog asks.
inline void fnAddSaveAs(AppTestkit_CProgramHarness& _roRun, const std::string& _strName,
                        const AppTestkit_CProgramHarness::FCheck& _fnOnAsked = nullptr)
{
    _roRun.m_fn_vClick("save", "gamesave.save");
    _roRun.m_fn_vWaitForControl("save-asked", "save.name");
    if (_fnOnAsked)
        _roRun.m_fn_vCheck("save-dialog", _fnOnAsked);
    _roRun.m_fn_vClick("save-field", "save.name");
    _roRun.m_fn_vType("save-name", _strName);
    _roRun.m_fn_vClick("save-ok", "save.ok");
    _roRun.m_fn_vWaitForControl("saved", "save.name", false);
}
