// Checks of a page's texts the page walks share: the controls whose ids start with a prefix are
// each shown whole, none cut to its control's width with "...".
#pragma once

#include "app/testkit/ProgramHarness.h"

#include <string>

inline AppTestkit_CProgramHarness::FCheck fnNoneCut(const std::string& _strPrefix)
{
    return [_strPrefix](AppTestkit_CProgramHarness& _roRun) -> std::string {
        const std::string strCut = _roRun.m_fn_strCallScript("UiTest_FirstCutOf", {_strPrefix});
        return strCut.empty() ? "" : "the text of \"" + strCut + "\" is cut: \"" + _roRun.m_fn_strControlText(strCut) + "\"";
    };
}
