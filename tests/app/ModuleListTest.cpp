// The start-up list: modules start in order, link their natives in order and stop backwards.
#include "app/ModuleList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three modules that write what they do into a journal; the one named in _szRefusing answers
// that the run cannot go on. The middle one has no natives.
std::vector<App_SModule> fnJournaled(std::vector<std::string>* _poJournal, const std::string& _strRefusing = "")
{
    std::vector<App_SModule> aoModules;
    for (const std::string strName : {"a", "b", "c"})
    {
        App_SModule oModule;
        oModule.m_fnStart = [=] {
            _poJournal->push_back("start " + strName);
            return strName != _strRefusing;
        };
        if (strName != "b")
            oModule.m_fnLinkNatives = [=] { _poJournal->push_back("natives " + strName); };
        oModule.m_fnStop = [=] { _poJournal->push_back("stop " + strName); };
        aoModules.push_back(oModule);
    }
    return aoModules;
}

using CJournal = std::vector<std::string>;

} // namespace

TEST(ModuleList, ShutdownIsTheReverseOfTheStartUp)
{
    CJournal oJournal;
    App_CModuleList oList(fnJournaled(&oJournal));
    ASSERT_TRUE(oList.m_fn_bStart());
    oList.m_fn_vLinkNatives();
    oList.m_fn_vStop();
    oList.m_fn_vStop();
    EXPECT_EQ(oJournal, (CJournal{"start a", "start b", "start c", "natives a", "natives c", "stop c", "stop b", "stop a"}));
}

TEST(ModuleList, AModuleThatCannotStartEndsTheStartUpAndIsStoppedWithThoseBefore)
{
    CJournal oJournal;
    App_CModuleList oList(fnJournaled(&oJournal, "b"));
    EXPECT_FALSE(oList.m_fn_bStart());
    oList.m_fn_vStop();
    EXPECT_EQ(oJournal, (CJournal{"start a", "start b", "stop b", "stop a"}));
}

TEST(ModuleList, WhatIsStartedIsStoppedWhenTheListGoes)
{
    CJournal oJournal;
    {
        App_CModuleList oList(fnJournaled(&oJournal));
        ASSERT_TRUE(oList.m_fn_bStart());
    }
    EXPECT_EQ(oJournal, (CJournal{"start a", "start b", "start c", "stop c", "stop b", "stop a"}));

    // A list never started stops nothing.
    oJournal.clear();
    {
        App_CModuleList oList(fnJournaled(&oJournal));
    }
    EXPECT_TRUE(oJournal.empty());
}

TEST(ModuleList, EmptyStepsAreSkipped)
{
    CJournal oJournal;
    App_CModuleList oList({{nullptr, nullptr, [&] { oJournal.push_back("stop only"); }},
                           {[&] { oJournal.push_back("start only"); return true; }, nullptr, nullptr}});
    ASSERT_TRUE(oList.m_fn_bStart());
    oList.m_fn_vLinkNatives();
    oList.m_fn_vStop();
    EXPECT_EQ(oJournal, (CJournal{"start only", "stop only"}));
}
