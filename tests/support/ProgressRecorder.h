// Test support: records every step the progress signal reports, as "step/count text", for as
// long as the recorder lives.
#pragma once

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/signal/Slot.h"

#include <string>
#include <vector>

class ProgressRecorder
{
public:
    ProgressRecorder()
    {
        m_oSlot.m_fn_vSetDelegate(this, &ProgressRecorder::m_fn_iUpdate);
        Reg_fnConnect(UpdateProgress(), &m_oSlot);
    }
    ~ProgressRecorder() { Reg_fnDisconnect(UpdateProgress(), &m_oSlot); }
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    const std::vector<std::string>& m_fn_vecSteps() const { return m_vecSteps; }

private:
    int m_fn_iUpdate(int _iStep, int _iCount, float, float, const char* _szText)
    {
        m_vecSteps.push_back(std::to_string(_iStep) + "/" + std::to_string(_iCount) + " " + _szText);
        return 0;
    }

    std::vector<std::string> m_vecSteps;
    Reg_CSlot<int(int, int, float, float, const char*)> m_oSlot;
};
