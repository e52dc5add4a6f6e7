// Test support: interfaces whose handlers write each call into a journal ("tag:name values"),
// so that tests see which handler ran, in which order, with which values, and can make a
// handler act (delete, post, remove) while it runs.
#pragma once

#include "core/value/NetMessage.h"
#include "gui/Interface.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeHandler : public Gui_CHandler
{
public:
    FakeHandler(std::string _strEntry, std::vector<Net_EArgumentType> _aeTypes, std::vector<std::string>* _pastrJournal)
        : m_strEntry(std::move(_strEntry)), m_aeTypes(std::move(_aeTypes)), m_pastrJournal(_pastrJournal)
    {
    }

    int m_fn_iGetNumParameters() const override { return static_cast<int>(m_aeTypes.size()); }
    Net_EArgumentType m_fn_eGetParameterType(int _iIndex) const override { return m_aeTypes[static_cast<std::size_t>(_iIndex)]; }

    bool m_fn_bRun(const Net_CArgument* _aoValues, int _iNumValues, Net_CArgument* _poResult) override
    {
        ++m_iNumRuns;
        if (m_pastrJournal != nullptr)
        {
            std::string strEntry = m_strEntry;
            for (int i = 0; i < _iNumValues; ++i)
            {
                Net_CArgument oValue = _aoValues[i];
                if (oValue.GetType() == i32t)
                    strEntry += " " + std::to_string(oValue.m_i32Value);
                else if (oValue.GetType() == f32t)
                    strEntry += " f";
                else if (oValue.GetType() == szt)
                    strEntry += std::string(" '") + oValue.Get_szValue() + "'";
                else
                    strEntry += " ?";
            }
            m_pastrJournal->push_back(strEntry);
        }
        for (int i = 0; i < _iNumValues && i < static_cast<int>(m_aoLastValues.size()); ++i)
                m_aoLastValues[static_cast<std::size_t>(i)] = _aoValues[i];
        if (m_fnOnRun)
            m_fnOnRun();
        _poResult->Set_i32Value(m_iAnswer);
        return !m_bFails;
    }

    int m_iNumRuns = 0;
    int m_iAnswer = 1;
    bool m_bFails = false;
    // The values of the last call, as many as the test sized it for (copied without a journal).
    std::vector<Net_CArgument> m_aoLastValues;
    std::function<void()> m_fnOnRun;

private:
    std::string m_strEntry;
    std::vector<Net_EArgumentType> m_aeTypes;
    std::vector<std::string>* m_pastrJournal;
};

class FakeInterface : public Gui_CInterface
{
public:
    FakeInterface(std::string _strTag, std::vector<std::string>* _pastrJournal)
        : m_strTag(std::move(_strTag)), m_pastrJournal(_pastrJournal)
    {
    }

    // Adds a handler of that name with those parameter types.
    FakeHandler& m_fn_roAdd(const std::string& _strName, std::vector<Net_EArgumentType> _aeTypes = {})
    {
        auto poHandler = std::make_unique<FakeHandler>(m_strTag + ":" + _strName, std::move(_aeTypes), m_pastrJournal);
        FakeHandler& roHandler = *poHandler;
        m_apoHandlers[_strName] = std::move(poHandler);
        return roHandler;
    }
    // A handler for each of the mouse and keyboard events, typed as the event table says.
    void m_fn_vAddInputHandlers()
    {
        for (const char* szName : {"MouseMove"})
            m_fn_roAdd(szName, {i32t, i32t});
        for (const char* szName : {"MouseRoll", "MouseDown", "MouseUp", "MouseDblClick", "MouseClick"})
            m_fn_roAdd(szName, {i32t, i32t, i32t});
        m_fn_roAdd("KeyDown", {i32t, i32t});
        m_fn_roAdd("KeyUp", {i32t});
        m_fn_roAdd("Char", {szt, i32t});
        m_fn_roAdd("Loop", {f32t});
    }
    FakeHandler& operator[](const std::string& _strName) { return *m_apoHandlers.at(_strName); }

    Gui_CHandler* m_fn_poGetHandler(const char* _szName) override
    {
        const auto itFound = m_apoHandlers.find(_szName);
        return itFound != m_apoHandlers.end() ? itFound->second.get() : nullptr;
    }

private:
    std::string m_strTag;
    std::vector<std::string>* m_pastrJournal;
    std::map<std::string, std::unique_ptr<FakeHandler>, std::less<>> m_apoHandlers;
};

// A data object that says when it is destroyed.
class FakeData : public Gui_CData
{
public:
    explicit FakeData(int* _piNumDestroyed) : m_piNumDestroyed(_piNumDestroyed) {}
    ~FakeData() override { ++*m_piNumDestroyed; }

private:
    int* m_piNumDestroyed;
};
