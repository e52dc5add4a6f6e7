// The fixture of the full simulation's tests: a field of race riders on the full simulation's
// fixture database, the date, the characteristics the tour coefficient reads, and a record of
// the withdrawals and injuries the simulation signals.
#pragma once

#include "RaceHarness.h"
#include "SimulationLibraries.h"

#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/Random.h"
#include "rules/ManagerSignals.h"
#include "rules/checkpoints/SprintList.h"
#include "race/quicksim/CheckpointCyclist.h"
#include "race/quicksim/SimulatedRace.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The full simulation with its race steps open to the tests and a count of its breakaways.
class CTestSimulatedRace : public IRS2_CSimulatedRace
{
public:
    using IRS2_CSimulatedRace::IRS2_CSimulatedRace;
    using IRS2_CSimulatedRace::m_fn_bAcceptInGroup;
    using IRS2_CSimulatedRace::m_fn_fGetBreakAwayCatchProbability;
    using IRS2_CSimulatedRace::m_fn_fGetPunchersCatchProbability;
    using IRS2_CSimulatedRace::m_fn_poCreatePunchers;
    using IRS2_CSimulatedRace::m_fn_vDrawIncidents;
    using IRS2_CSimulatedRace::m_fn_vResolveCheckpoints;
    using IRS2_CSimulatedRace::m_fn_vSplitBreakAway;
    int m_iNumBreakAwayCalls = 0;

    IRS2_CSimulatedGroup* m_fn_poCreateBreakAway() override
    {
        ++m_iNumBreakAwayCalls;
        return IRS2_CSimulatedRace::m_fn_poCreateBreakAway();
    }
    // The simulated rider of a cyclist id, null when none.
    IRS2_CSimulatedCyclistBase* m_fn_poCyclist(int _iID) const
    {
        for (const auto& poCyclist : m_fn_roGetCyclists())
            if (poCyclist->m_iID == _iID)
                return poCyclist.get();
        return nullptr;
    }
    // The group of that name, null when none.
    IRS2_CSimulatedGroup* m_fn_poGroup(const std::string& _strName) const
    {
        for (const auto& poGroup : m_fn_roGetGroups())
            if (poGroup->m_strName == _strName)
                return poGroup.get();
        return nullptr;
    }
    // Clears what the stage decided of every rider: marks, favourites, incidents and time.
    void m_fn_vClearMarks()
    {
        for (const auto& poCyclist : m_fn_roGetCyclists())
        {
            poCyclist->m_iRaceFavouriteRank = INT_MAX;
            poCyclist->m_iStageFavouriteRank = INT_MAX;
            poCyclist->m_iBaroudeur = poCyclist->m_iInBreakAway = poCyclist->m_iInPunchers = 0;
            poCyclist->m_iFell = poCyclist->m_iPuncture = poCyclist->m_iInjured = 0;
            poCyclist->m_fStageTime = -1.0f;
        }
    }
};

class SimulatedRaceTest : public ::testing::Test
{
protected:
    SimulatedRaceTest()
    {
        m_oDateSlot.m_fn_vSetDelegate(this, &SimulatedRaceTest::m_fn_iAnswerDate);
        Reg_fnConnect(fn_poEvent_GetCurrentDate(), &m_oDateSlot);
        m_oCaracSlot.m_fn_vSetDelegate(this, &SimulatedRaceTest::m_fn_fAnswerCarac);
        Reg_fnConnect(GetCyclistCarac(), &m_oCaracSlot);
        m_oWithdrawSlot.m_fn_vSetDelegate(this, &SimulatedRaceTest::m_fn_iWithdraw);
        Reg_fnConnect(fn_poEvent_WithdrawCyclist(), &m_oWithdrawSlot);
        m_oInjurySlot.m_fn_vSetDelegate(this, &SimulatedRaceTest::m_fn_iInjure);
        Reg_fnConnect(fn_poEvent_CreateRaceInjury(), &m_oInjurySlot);
        fn_vDeleteRandom();
        fn_poGetRandom()->m_fn_vSetSeed(43);
    }

    // A race whose riders carry the given ids, with their general-classification ranks; rider
    // i's general-classification time is 3600 + 10 i seconds.
    void m_fn_vField(const std::vector<int>& _vecIDs, const std::vector<int>& _vecRanks = {})
    {
        IRS2_SRaceArguments oArguments;
        m_poRace.reset();
        m_poManager = std::make_unique<CTestCyclistManager>();
        m_poRace = std::make_unique<CTestRace>(oArguments, false, m_poManager.get());
        m_poManager->m_fn_vPopulate(m_poRace.get(), static_cast<int>(_vecIDs.size()));
        m_poRace->m_fn_roGetSprintList().m_fn_vSetNumSprints(1);
        m_vecEntries.assign(_vecIDs.size(), IRS2_CCheckpointCyclist());
        for (std::size_t i = 0; i < _vecIDs.size(); ++i)
        {
            IRS2_CNormalCyclist& roRider = m_poManager->m_fn_roRider(static_cast<int>(i));
            roRider.m_fn_roGetIdentity().m_iID = _vecIDs[i];
            IRS2_SClassificationValues* poTime = roRider.m_fn_roGetClassification().m_fn_pfGet(IRS2_eClassificationKind_Time);
            poTime->m_iRank = i < _vecRanks.size() ? _vecRanks[i] : 0;
            poTime->m_fValue = 3600.0f + 10.0f * static_cast<float>(i);
            m_vecEntries[i].m_poInRaceServerCyclist = &roRider;
        }
    }

    // The race rider of the field's entry i.
    IRS2_CNormalCyclist& m_fn_roRider(int _iIndex) { return m_poManager->m_fn_roRider(_iIndex); }

    std::unique_ptr<CTestSimulatedRace> m_fn_poSimulation(int _iStageID, int _iStageRuleType = eAIRuleType_Stage_Flat)
    {
        return std::make_unique<CTestSimulatedRace>(_iStageRuleType, _iStageID, &m_poRace->m_fn_roGetSprintList(),
                                                    m_vecEntries.data(), static_cast<int>(m_vecEntries.size()));
    }

    int m_fn_iAnswerDate() { return m_iToday; }
    float m_fn_fAnswerCarac(int _iCarac, int _iCyclist)
    {
        const auto it = m_mapCaracs.find(_iCyclist);
        return it != m_mapCaracs.end() && _iCarac == 0 ? it->second : 0.0f;
    }
    int m_fn_iWithdraw(int _iCyclist, int _iRace, int _iStage)
    {
        m_vecSignals.push_back({0, _iCyclist, _iRace, _iStage});
        return 0;
    }
    int m_fn_iInjure(int _iCyclist, int _iRace, int _iStage)
    {
        m_vecSignals.push_back({1, _iCyclist, _iRace, _iStage});
        return 0;
    }

    CFixtureGame m_oGame{"fullsim_db"};
    CRaceReports m_oReports;
    int m_iToday = 10 * 86400;
    // The first characteristic of riders, by cyclist id (the others are 0).
    std::map<int, float> m_mapCaracs;
    // The withdrawals (0) and injuries (1) signalled, with cyclist, race and stage.
    std::vector<std::array<int, 4>> m_vecSignals;
    Reg_CSlot<int()> m_oDateSlot;
    Reg_CSlot<float(int, int)> m_oCaracSlot;
    Reg_CSlot<int(int, int, int)> m_oWithdrawSlot;
    Reg_CSlot<int(int, int, int)> m_oInjurySlot;
    std::unique_ptr<CTestCyclistManager> m_poManager;
    std::unique_ptr<CTestRace> m_poRace;
    std::vector<IRS2_CCheckpointCyclist> m_vecEntries;
};
