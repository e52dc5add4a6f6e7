// The game's state machine as vzschema reads it from its source (data/flow/states.tsv): the states
// and the actions, each with its id, its name and the names the scripts give it, and the
// transitions (a state, an action, the state it leads to). README.md in this folder describes the
// file.
#pragma once

#include <string>
#include <vector>

// A state or an action.
struct Vzs_SStateEntry
{
    int m_iId = 0;
    // The name of its row in the local database (SYS_game_state_<name>, SYS_game_action_<name>).
    std::string m_strName;
    // The scripts' names of it, none or more.
    std::vector<std::string> m_oScriptNames;
    std::string m_strMeaning;
    int m_iLine = 0;
};

// The state every state is, in a transition that every state has.
constexpr int VZS_EVERY_STATE = -1;

struct Vzs_STransition
{
    int m_iState = VZS_EVERY_STATE;
    int m_iAction = 0;
    int m_iNewState = 0;
    int m_iLine = 0;
};

struct Vzs_SStateTable
{
    // In id order.
    std::vector<Vzs_SStateEntry> m_oStates;
    std::vector<Vzs_SStateEntry> m_oActions;
    // In the file's order.
    std::vector<Vzs_STransition> m_oTransitions;

    // One more than the highest id: the rows of the program's table and its columns.
    int GetNumStates() const { return m_oStates.empty() ? 0 : m_oStates.back().m_iId + 1; }
    int GetNumActions() const { return m_oActions.empty() ? 0 : m_oActions.back().m_iId + 1; }
};

// Reads and checks the table. False, with "line <n>: reason", for a line of no known kind or with
// another number of fields, an id that is not above the one before, a name or a script name
// given twice, a transition naming no state or action, or one state's action led twice.
bool Vzs_fnReadStateTable(const std::string& _strText, Vzs_SStateTable* _poTable, std::string* _pstrError);

// The program's header: the states and actions as constants, their counts and the transitions.
std::string Vzs_fnMakeStateHeader(const Vzs_SStateTable& _roTable);

// The scripts' file: every script name with the id it names.
std::string Vzs_fnMakeStateScript(const Vzs_SStateTable& _roTable);
