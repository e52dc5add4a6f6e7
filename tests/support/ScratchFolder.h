// Test support: a folder of a test's own to write in. Every test already runs in one (the test
// main makes it and changes into it, tests/support/TestMain.cpp); a test that needs a second
// one, or a tool or benchmark run from a test, takes a ScratchFolder:
//
//     ScratchFolder oFolder("copied-world");
//     fs::copy(WORLD, oFolder.m_fn_oGetPath() / "world", fs::copy_options::recursive);
//
// It is made by mkdtemp under $TMPDIR, so it is unique per test and per process, whatever
// ran before or runs beside it; it is removed when the test passed, and kept and named when it
// failed. A folder that cannot be made stops the test with the path and the reason (the
// exception fails the test): a test never writes anywhere else instead.
#pragma once

#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

class ScratchFolder
{
public:
    explicit ScratchFolder(std::string_view _oLabel) : m_oFolder(std::string("vzv-") + std::string(_oLabel))
    {
        if (!m_oFolder.m_fn_bIsMade())
            throw std::runtime_error("no scratch folder: " + m_oFolder.m_fn_strGetError());
    }
    ~ScratchFolder()
    {
        if (!::testing::Test::HasFailure())
            return;
        m_oFolder.m_fn_vKeep();
        std::fprintf(stderr, "scratch folder kept: %s\n", m_oFolder.m_fn_strGetPath().c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path m_fn_oGetPath() const { return m_oFolder.m_fn_strGetPath(); }
    const std::string& m_fn_strGetPath() const { return m_oFolder.m_fn_strGetPath(); }

private:
    Plat_CTemporaryFolder m_oFolder;
};
