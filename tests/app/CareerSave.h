// The career save the program tests start on: a headless career of 40 days on seed 7, written
// once per test run by the CTest fixture "career_save" (tests/app/CMakeLists.txt). A test
// executable registered with CAREER_SAVE (vzv_add_test) gets its path; one line puts it in a
// harness run's saves and loads it at the start:
//     fnStartOnCareerSave(oSetup);   // the run enters the game in state 29 (or 28)
#pragma once

#include "app/testkit/ProgramHarness.h"

#include <string>

#ifndef VZV_CAREER_SAVE
#error "the test executable is registered without CAREER_SAVE"
#endif

inline constexpr const char* g_szCareerSave = VZV_CAREER_SAVE;

inline void fnStartOnCareerSave(AppTestkit_SHarnessSetup& _roSetup, const std::string& _strName = "career7")
{
    AppTestkit_fnStartOnSave(_roSetup, g_szCareerSave, _strName);
}
