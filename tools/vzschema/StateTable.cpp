// The state table read from its text and made into the program's header and the scripts' file.
#include "StateTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

std::vector<std::string> fnSplit(const std::string& _strLine, char _cSeparator)
{
    std::vector<std::string> oFields;
    std::string::size_type uiStart = 0;
    for (;;)
    {
        const std::string::size_type uiEnd = _strLine.find(_cSeparator, uiStart);
        oFields.push_back(_strLine.substr(uiStart, uiEnd - uiStart));
        if (uiEnd == std::string::npos)
            return oFields;
        uiStart = uiEnd + 1;
    }
}

bool fnIsName(const std::string& _strText)
{
    return !_strText.empty() && std::isalpha(static_cast<unsigned char>(_strText.front())) &&
           std::all_of(_strText.begin(), _strText.end(), [](char _c) { return std::isalnum(static_cast<unsigned char>(_c)) != 0; });
}

// A script name: capitals, digits and '_', a capital first.
bool fnIsScriptName(const std::string& _strText)
{
    const auto fnIsScriptCharacter = [](char _c) {
        const unsigned char ucChar = static_cast<unsigned char>(_c);
        return std::isupper(ucChar) || std::isdigit(ucChar) || _c == '_';
    };
    return !_strText.empty() && std::isupper(static_cast<unsigned char>(_strText.front())) &&
           std::all_of(_strText.begin(), _strText.end(), fnIsScriptCharacter);
}

bool fnReadId(const std::string& _strText, int* _piId)
{
    const char* szEnd = _strText.data() + _strText.size();
    const auto oResult = std::from_chars(_strText.data(), szEnd, *_piId);
    return oResult.ec == std::errc() && oResult.ptr == szEnd && *_piId > 0 && *_piId < 1000;
}

class CReader
{
public:
    explicit CReader(Vzs_SStateTable& _roTable) : m_roTable(_roTable) {}

    bool m_fn_bReadLine(const std::string& _strLine, int _iLine, std::string* _pstrReason)
    {
        const std::vector<std::string> oFields = fnSplit(_strLine, '\t');
        const std::string& strKind = oFields.front();
        if (strKind == "state" || strKind == "action")
        {
            if (oFields.size() != 5)
                return m_fn_bFail(_pstrReason, "a " + strKind + " has 5 fields: kind, id, name, script names, meaning");
            return m_fn_bReadEntry(strKind == "state" ? m_roTable.m_oStates : m_roTable.m_oActions, strKind, oFields, _iLine, _pstrReason);
        }
        if (strKind == "transition")
        {
            if (oFields.size() != 4)
                return m_fn_bFail(_pstrReason, "a transition has 4 fields: kind, state (or *), action, new state");
            return m_fn_bReadTransition(oFields, _iLine, _pstrReason);
        }
        return m_fn_bFail(_pstrReason, "'" + strKind + "' is no kind of line (state, action, transition)");
    }

private:
    static bool m_fn_bFail(std::string* _pstrReason, const std::string& _strReason)
    {
        *_pstrReason = _strReason;
        return false;
    }

    bool m_fn_bReadEntry(std::vector<Vzs_SStateEntry>& _roEntries, const std::string& _strKind, const std::vector<std::string>& _roFields,
                         int _iLine, std::string* _pstrReason)
    {
        Vzs_SStateEntry oEntry;
        oEntry.m_iLine = _iLine;
        if (!fnReadId(_roFields[1], &oEntry.m_iId))
            return m_fn_bFail(_pstrReason, "'" + _roFields[1] + "' is no " + _strKind + " id (1 to 999)");
        if (!_roEntries.empty() && oEntry.m_iId <= _roEntries.back().m_iId)
            return m_fn_bFail(_pstrReason, _strKind + " " + _roFields[1] + " is not above the one before");
        oEntry.m_strName = _roFields[2];
        if (!fnIsName(oEntry.m_strName))
            return m_fn_bFail(_pstrReason, "'" + oEntry.m_strName + "' is no name (letters and digits, a letter first)");
        std::map<std::string, int>& roNames = _strKind == "state" ? m_mapStates : m_mapActions;
        if (!roNames.emplace(oEntry.m_strName, oEntry.m_iId).second)
            return m_fn_bFail(_pstrReason, "the " + _strKind + " name " + oEntry.m_strName + " is given twice");
        if (_roFields[3] != "-")
            for (const std::string& strScript : fnSplit(_roFields[3], ' '))
            {
                if (!fnIsScriptName(strScript))
                    return m_fn_bFail(_pstrReason, "'" + strScript + "' is no script name (capitals, digits and '_')");
                if (!m_setScriptNames.insert(strScript).second)
                    return m_fn_bFail(_pstrReason, "the script name " + strScript + " is given twice");
                oEntry.m_oScriptNames.push_back(strScript);
            }
        oEntry.m_strMeaning = _roFields[4];
        _roEntries.push_back(std::move(oEntry));
        return true;
    }

    bool m_fn_bReadTransition(const std::vector<std::string>& _roFields, int _iLine, std::string* _pstrReason)
    {
        Vzs_STransition oTransition;
        oTransition.m_iLine = _iLine;
        if (_roFields[1] != "*" && !m_fn_bFind(m_mapStates, _roFields[1], "state", &oTransition.m_iState, _pstrReason))
            return false;
        if (!m_fn_bFind(m_mapActions, _roFields[2], "action", &oTransition.m_iAction, _pstrReason) ||
            !m_fn_bFind(m_mapStates, _roFields[3], "state", &oTransition.m_iNewState, _pstrReason))
            return false;
        if (!m_setCells.emplace(oTransition.m_iState, oTransition.m_iAction).second)
            return m_fn_bFail(_pstrReason, "the action " + _roFields[2] + " of " + _roFields[1] + " is led twice");
        m_roTable.m_oTransitions.push_back(oTransition);
        return true;
    }

    static bool m_fn_bFind(const std::map<std::string, int>& _roNames, const std::string& _strName, const char* _szKind, int* _piId,
                           std::string* _pstrReason)
    {
        const auto itName = _roNames.find(_strName);
        if (itName == _roNames.end())
            return m_fn_bFail(_pstrReason, "no " + std::string(_szKind) + " " + _strName + " above this line");
        *_piId = itName->second;
        return true;
    }

    Vzs_SStateTable& m_roTable;
    std::map<std::string, int> m_mapStates;
    std::map<std::string, int> m_mapActions;
    std::set<std::string> m_setScriptNames;
    std::set<std::pair<int, int>> m_setCells;
};

const Vzs_SStateEntry* fnFind(const std::vector<Vzs_SStateEntry>& _roEntries, int _iId)
{
    for (const Vzs_SStateEntry& roEntry : _roEntries)
        if (roEntry.m_iId == _iId)
            return &roEntry;
    return nullptr;
}

} // namespace

bool Vzs_fnReadStateTable(const std::string& _strText, Vzs_SStateTable* _poTable, std::string* _pstrError)
{
    *_poTable = Vzs_SStateTable();
    CReader oReader(*_poTable);
    std::istringstream oText(_strText);
    std::string strLine;
    for (int iLine = 1; std::getline(oText, strLine); ++iLine)
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (strLine.empty() || strLine.front() == '#')
            continue;
        std::string strReason;
        if (!oReader.m_fn_bReadLine(strLine, iLine, &strReason))
        {
            *_pstrError = "line " + std::to_string(iLine) + ": " + strReason;
            return false;
        }
    }
    if (_poTable->m_oStates.empty() || _poTable->m_oActions.empty())
    {
        *_pstrError = "the table has no state or no action";
        return false;
    }
    return true;
}

std::string Vzs_fnMakeStateHeader(const Vzs_SStateTable& _roTable)
{
    std::ostringstream oOut;
    oOut << "// The game's state machine, generated by vzschema from the game's state table (data/flow/states.tsv):\n"
            "// do not edit.\n"
            "#pragma once\n\n";
    const auto fnEnum = [&oOut](const char* _szType, const char* _szPrefix, const std::vector<Vzs_SStateEntry>& _roEntries) {
        oOut << "enum " << _szType << "\n{\n";
        for (const Vzs_SStateEntry& roEntry : _roEntries)
            oOut << "    " << _szPrefix << roEntry.m_strName << " = " << roEntry.m_iId << ", // " << roEntry.m_strMeaning << "\n";
        oOut << "};\n\n";
    };
    fnEnum("App_EGameState", "App_eGameState_", _roTable.m_oStates);
    fnEnum("App_EGameAction", "App_eGameAction_", _roTable.m_oActions);
    oOut << "// The rows and the columns of the state table: one more than the highest state and action.\n"
            "inline constexpr int App_g_iNumGameStates = "
         << _roTable.GetNumStates()
         << ";\n"
            "inline constexpr int App_g_iNumGameActions = "
         << _roTable.GetNumActions()
         << ";\n\n"
            "// From a state (App_g_iEveryGameState: from every state, unless the state has its own), an\n"
            "// action leads to a new state.\n"
            "inline constexpr int App_g_iEveryGameState = "
         << VZS_EVERY_STATE
         << ";\n"
            "struct App_SGameTransition\n{\n    int m_iState;\n    int m_iAction;\n    int m_iNewState;\n};\n\n"
            "inline constexpr App_SGameTransition App_g_aoGameTransitions[] = {\n";
    for (const Vzs_STransition& roTransition : _roTable.m_oTransitions)
    {
        const Vzs_SStateEntry* poState = fnFind(_roTable.m_oStates, roTransition.m_iState);
        oOut << "    {" << (poState != nullptr ? "App_eGameState_" + poState->m_strName : std::string("App_g_iEveryGameState"))
             << ", App_eGameAction_" << fnFind(_roTable.m_oActions, roTransition.m_iAction)->m_strName << ", App_eGameState_"
             << fnFind(_roTable.m_oStates, roTransition.m_iNewState)->m_strName << "},\n";
    }
    oOut << "};\n";
    return oOut.str();
}

std::string Vzs_fnMakeStateScript(const Vzs_SStateTable& _roTable)
{
    std::ostringstream oOut;
    oOut << "// The game's states and actions as the program's state machine numbers them, generated by\n"
            "// vzschema from the game's state table (data/flow/states.tsv): do not edit; `vzschema states-script`\n"
            "// writes it again.\n";
    const auto fnNames = [&oOut](const std::vector<Vzs_SStateEntry>& _roEntries) {
        oOut << "\n";
        for (const Vzs_SStateEntry& roEntry : _roEntries)
            for (const std::string& strName : roEntry.m_oScriptNames)
                oOut << "var i32x " << strName << " = " << roEntry.m_iId << ";\n";
    };
    fnNames(_roTable.m_oStates);
    fnNames(_roTable.m_oActions);
    return oOut.str();
}
