// The log of a simulated race, written while the debug option is on: each line carries the
// place in the code that wrote it. The race's riders, groups and teams write to it without
// knowing the race.
#pragma once

#include <string>

class IRS2_CSimulationLog
{
public:
    bool m_fn_bIsLogOn() const;
    // A line of the simulation log, with the place of the code that writes it.
    void m_fn_vLog(const char* _szFile, int _iLine, const char* _szFormat, ...) __attribute__((format(printf, 4, 5)));
    const std::string& m_fn_strGetLogName() const { return m_strLogName; }

protected:
    IRS2_CSimulationLog() = default;
    ~IRS2_CSimulationLog() = default;

    std::string m_strLogName;
};

// A time of the simulation (seconds) for the logs: "1h02'03''", "2'03''" or "3''".
const char* fn_szFormatSimulationTime(float _fSeconds);

// A line of the simulation log with the place in the code that writes it.
#define IRS2_SIMLOG(log, ...) (log).m_fn_vLog(__FILE__, __LINE__, __VA_ARGS__)
