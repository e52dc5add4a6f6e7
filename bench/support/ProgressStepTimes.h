// Benchmark support: the seconds from each report of the progress signal to the next, summed by
// the report's text, for as long as the recorder lives (the last step runs until m_fn_vClose).
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"

#include <chrono>
#include <map>
#include <string>

class CProgressStepTimes
{
public:
    using Clock = std::chrono::steady_clock;

    CProgressStepTimes()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CProgressStepTimes::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    int m_fn_iUpdate(int, int, float, float, const char* _szText)
    {
        m_fn_vClose();
        m_strCurrent = _szText;
        m_oStart = Clock::now();
        return 0;
    }
    // Ends the step under way.
    void m_fn_vClose()
    {
        if (!m_strCurrent.empty())
            m_mapSeconds[m_strCurrent] += std::chrono::duration<double>(Clock::now() - m_oStart).count();
        m_strCurrent.clear();
    }
    // The seconds of a step's text; 0 for a step never reported.
    double m_fn_dSeconds(const std::string& _strStep) const
    {
        const auto it = m_mapSeconds.find(_strStep);
        return it != m_mapSeconds.end() ? it->second : 0.0;
    }
    std::map<std::string, double> m_mapSeconds;

private:
    std::string m_strCurrent;
    Clock::time_point m_oStart;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};
