// The pre-process mode of the program ("-preprocess"): in the working folder it loads the
// working database "Database/DatabaseTemp.cdb", runs the database builder on it and writes the
// shipped databases, with its own run log "Vazuvav Pre Process.log". No profile, script machine
// or window exists in this mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr const char* Prep_szWorkingDatabase = "Database/DatabaseTemp.cdb";
inline constexpr const char* Prep_szPreProcessLogName = "Vazuvav Pre Process";

struct Prep_SPreProcessRun
{
    // The run's seed, for every draw of the steps: the same seed repeats the same databases.
    bool m_bSeed = false;
    std::uint32_t m_uiSeed = 0;
};

struct Prep_SPreProcessReport
{
    // Why nothing was exported (the working database did not load, or loaded empty); empty
    // when the steps ran.
    std::string m_strProblem;
    bool m_bLocalSaved = false;
    bool m_bOfficialSaved = false;
    std::string m_strLogFile;
    // Each step's duration in milliseconds, in the run's order.
    std::array<std::uint32_t, 27> m_auiStepMs{};
    std::uint32_t m_uiExportMs = 0;
};

// The whole mode; the exit status: 0 when the shipped databases were written, 1 when they
// could not be (the files on disk are then the old ones).
int Prep_fnRunPreProcess(const Prep_SPreProcessRun& _roRun, Prep_SPreProcessReport* _poReport);
