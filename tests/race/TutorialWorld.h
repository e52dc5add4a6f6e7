// The tutorial race's world: a small fixture database of its own (TUTORIAL_DB: a one-day race
// whose riders include 13 and 1455), a local database naming the missions (TUTORIAL_LOCAL_DB),
// a course, and the road race built on them in a game mode.
#pragma once

#include "RaceHarness.h"

#include "manager/base/GameManager_Common.h"
#include "race/server/kinds/NormalRace.h"

#include <filesystem>
#include <memory>

class CTutorialWorld
{
public:
    static constexpr int s_iGameModeTutorial = 6;

    explicit CTutorialWorld(float _fCourseLength) : m_oGame(TUTORIAL_DB), m_oLocal(TUTORIAL_LOCAL_DB)
    {
        // The game's database is a host's, which sends the race indices of each set-up.
        m_oGame.m_fn_roGetDatabase().BeginSynchronize();
        std::filesystem::create_directories("Tutorial");
        m_oCourse = fnBuildCourse(fnTestRoute(_fCourseLength));
    }

    // The road race of stage 1 in a game mode (the one before it destroyed first).
    IRS2_CNormalRace& m_fn_roMake(int _iGameMode = s_iGameModeTutorial)
    {
        m_poRace.reset();
        m_oGame.m_fn_vSetGameMode(_iGameMode);
        m_poRace = std::make_unique<IRS2_CNormalRace>(fnRaceArguments(1, m_oCourse));
        return *m_poRace;
    }
    // The race's rider of a database id, null when he is not in the race.
    IRS2_CAbstractCyclist* m_fn_poRider(int _iID)
    {
        const int iIndex = m_poRace->m_fn_iGetCyclistIndexFromId(_iID);
        return iIndex >= 0 ? m_poRace->m_fn_poGetCyclistManager()->m_fn_poGetCyclist(iIndex) : nullptr;
    }

    CFixtureGame m_oGame;
    CLocalDatabase m_oLocal;
    GM2_CGameManager_Common m_oCommon;
    CTestCourse m_oCourse;
    std::unique_ptr<IRS2_CNormalRace> m_poRace;
};
