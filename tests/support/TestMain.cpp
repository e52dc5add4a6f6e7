// The main of every test executable: each test runs in a scratch folder of its own, made by
// mkdtemp under $TMPDIR ("vzv-<Suite>.<Test>-XXXXXX"), with its own profile root
// (XDG_DATA_HOME=<folder>/xdg): tests that write files never meet, whether CTest runs them side
// by side or a former run left files behind. A test that passed leaves nothing; one that failed
// keeps its folder and says where. A folder that cannot be made ends the run with the path and
// the reason before the test starts: no test writes anywhere else instead.
// The game's tests (VZV_GAME_TESTS) also check that typed database reads match the column types.
#include <gtest/gtest.h>

#ifdef VZV_GAME_TESTS
#include "database/AccessTypeCheck.h"
#endif
#include "platform/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <memory>

namespace {

class SScratchFolders : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& _roTest) override
    {
        m_oHome = std::filesystem::current_path();
        // A parameterised test's name holds '/': the folder's label does not.
        const std::string strName = std::string(_roTest.test_suite_name()) + "." + _roTest.name();
        m_poFolder = std::make_unique<Plat_CTemporaryFolder>("vzv-" + strName);
        if (!m_poFolder->m_fn_bIsMade())
        {
            std::fprintf(stderr, "%s: no scratch folder: %s\n", strName.c_str(), m_poFolder->m_fn_strGetError().c_str());
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
        std::filesystem::current_path(m_poFolder->m_fn_strGetPath());
        setenv("XDG_DATA_HOME", (m_poFolder->m_fn_strGetPath() + "/xdg").c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo& _roTest) override
    {
        std::filesystem::current_path(m_oHome);
        if (_roTest.result() != nullptr && _roTest.result()->Failed())
        {
            m_poFolder->m_fn_vKeep();
            std::printf("scratch folder kept: %s\n", m_poFolder->m_fn_strGetPath().c_str());
        }
        m_poFolder.reset();
    }

private:
    std::filesystem::path m_oHome;
    std::unique_ptr<Plat_CTemporaryFolder> m_poFolder;
};

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    // A death test's child run (the "threadsafe" style starts the program again) works in the
    // folder of the test that started it, and makes none of its own it could not remove.
    bool bDeathTestChild = false;
    for (int i = 1; i < _iArgc; ++i)
        bDeathTestChild = bDeathTestChild || std::strncmp(_aszArgv[i], "--gtest_internal_run_death_test", 31) == 0;
    ::testing::InitGoogleTest(&_iArgc, _aszArgv);
#ifdef VZV_GAME_TESTS
    DBS_fnSetAccessTypeCheck(true);
#endif
    if (!bDeathTestChild)
        ::testing::UnitTest::GetInstance()->listeners().Append(new SScratchFolders);
    return RUN_ALL_TESTS();
}
