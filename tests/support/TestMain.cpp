// The main of every test executable: each test runs in a scratch folder of its own, named
// after it, so tests that write files never meet, even when CTest runs them side by side.
// The game's tests (VZV_GAME_TESTS) also check that typed database reads match the column types.
#include <gtest/gtest.h>

#ifdef VZV_GAME_TESTS
#include "database/AccessTypeCheck.h"
#endif

#include <filesystem>

namespace {

class SScratchFolders : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& _roTest) override
    {
        m_oHome = std::filesystem::current_path();
        std::string strName = std::string(_roTest.test_suite_name()) + "." + _roTest.name();
        for (char& c : strName)
            if (c == '/')
                c = '_';
        std::filesystem::remove_all(strName);
        std::filesystem::create_directories(strName);
        std::filesystem::current_path(strName);
    }
    void OnTestEnd(const ::testing::TestInfo&) override { std::filesystem::current_path(m_oHome); }

private:
    std::filesystem::path m_oHome;
};

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    ::testing::InitGoogleTest(&_iArgc, _aszArgv);
#ifdef VZV_GAME_TESTS
    DBS_fnSetAccessTypeCheck(true);
#endif
    ::testing::UnitTest::GetInstance()->listeners().Append(new SScratchFolders);
    return RUN_ALL_TESTS();
}
