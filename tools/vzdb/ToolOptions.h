// The command line of the content tools (vzworld, vzroute): "--name value" options, "--name"
// switches and one folder, in any order.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// An option and where its value goes; a switch and the flag it sets.
struct Vzdb_SToolOption
{
    std::string_view m_strName;
    std::string* m_pstrValue;
};
struct Vzdb_SToolSwitch
{
    std::string_view m_strName;
    bool* m_pbOn;
};

// Reads _oArgs from _uiFirst on. False when an argument is neither an option, a switch nor the
// folder, an option has no value or an empty one, or a second folder is given.
inline bool Vzdb_fnReadToolOptions(const std::vector<std::string>& _oArgs, std::size_t _uiFirst,
                                   std::initializer_list<Vzdb_SToolOption> _aoOptions,
                                   std::initializer_list<Vzdb_SToolSwitch> _aoSwitches, std::string* _pstrFolder)
{
    for (std::size_t i = _uiFirst; i < _oArgs.size(); ++i)
    {
        const std::string& strArgument = _oArgs[i];
        auto fnNamed = [&](const auto& _roEntry) { return _roEntry.m_strName == strArgument; };
        if (const auto* poSwitch = std::find_if(_aoSwitches.begin(), _aoSwitches.end(), fnNamed);
            poSwitch != _aoSwitches.end())
            *poSwitch->m_pbOn = true;
        else if (const auto* poOption = std::find_if(_aoOptions.begin(), _aoOptions.end(), fnNamed);
                 poOption != _aoOptions.end())
        {
            if (i + 1 >= _oArgs.size() || _oArgs[i + 1].empty())
                return false;
            *poOption->m_pstrValue = _oArgs[++i];
        }
        else if (_pstrFolder->empty() && !strArgument.empty() && strArgument[0] != '-')
            *_pstrFolder = strArgument;
        else
            return false;
    }
    return true;
}
