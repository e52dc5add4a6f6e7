// Test support: records the text of every end of a slice a long build signals (BuildSlice), in
// order, for as long as the recorder lives.
#pragma once

#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/signal/Slot.h"

#include <algorithm>
#include <string>
#include <vector>

class SliceRecorder
{
public:
    SliceRecorder()
    {
        m_oSlot.m_fn_vSetDelegate(this, &SliceRecorder::m_fn_iSlice);
        Reg_fnConnect(BuildSlice(), &m_oSlot);
    }
    ~SliceRecorder() { Reg_fnDisconnect(BuildSlice(), &m_oSlot); }
    SliceRecorder(const SliceRecorder&) = delete;
    SliceRecorder& operator=(const SliceRecorder&) = delete;

    const std::vector<std::string>& m_fn_vecSlices() const { return m_vecSlices; }
    // How many slice ends bore the text.
    long m_fn_lCount(const std::string& _strText) const { return std::count(m_vecSlices.begin(), m_vecSlices.end(), _strText); }
    void m_fn_vClear() { m_vecSlices.clear(); }

private:
    int m_fn_iSlice(const char* _szText)
    {
        m_vecSlices.emplace_back(_szText != nullptr ? _szText : "");
        return 0;
    }

    std::vector<std::string> m_vecSlices;
    Reg_CSlot<int(const char*)> m_oSlot;
};
