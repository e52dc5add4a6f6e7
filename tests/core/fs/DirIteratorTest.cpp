// Folder walks and the shared pointer that holds their state.
#include "core/fs/DirIterator.h"

#include "core/fs/SharedPointer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(DirIterator, WalksEveryEntryOnce)
{
    fs::create_directories("walk/sub");
    for (const char* szName : {"walk/a.txt", "walk/b.dat"})
        std::ofstream(szName) << "x";
    FS_CDirIterator oIterator;
    // m_fn_bFirst already stands on the first entry, so the loop reads before it advances.
    ASSERT_TRUE(oIterator.m_fn_bFirst(FS_CPath("walk")));
    std::vector<std::string> vecPaths;
    while (!oIterator.m_fn_bIsEnd())
    {
        vecPaths.push_back(oIterator.m_fn_oGetPath().m_fn_strGetString());
        oIterator.m_fn_vNext();
    }
    // A folder gives its entries in no fixed order, so the names are sorted before comparing. The
    // entries "." and ".." are not expected among them.
    std::sort(vecPaths.begin(), vecPaths.end());
    EXPECT_EQ(vecPaths, (std::vector<std::string>{"walk/a.txt", "walk/b.dat", "walk/sub"}));
    EXPECT_EQ(oIterator.m_fn_oGetPath().m_fn_strGetString(), ".");
    oIterator.m_fn_vNext(); // at the end: nothing happens
    EXPECT_TRUE(oIterator.m_fn_bIsEnd());
}

TEST(DirIterator, EmptyFolderEndsAtOnce)
{
    fs::create_directories("empty");
    FS_CDirIterator oIterator;
    // True means that the folder could be read, not that it has an entry: a caller must ask
    // m_fn_bIsEnd before using the path.
    EXPECT_TRUE(oIterator.m_fn_bFirst(FS_CPath("empty")));
    EXPECT_TRUE(oIterator.m_fn_bIsEnd());
    EXPECT_EQ(oIterator.m_fn_oGetPath().m_fn_strGetString(), ".");
}

TEST(DirIterator, MissingFolderIsLoggedOnce)
{
    LogCapture oLog;
    FS_CDirIterator oIterator;
    EXPECT_FALSE(oIterator.m_fn_bFirst(FS_CPath("missing")));
    EXPECT_TRUE(oIterator.m_fn_bIsEnd());
    EXPECT_TRUE(oLog.m_fn_bContains("Could not find first file in missing (error:"));
    // An empty path fails like a missing folder.
    EXPECT_FALSE(oIterator.m_fn_bFirst(FS_CPath()));
}

TEST(DirIterator, PostfixAdvanceStartsAgainOnTheSameFolder)
{
    fs::create_directories("two");
    std::ofstream("two/a") << "x";
    std::ofstream("two/b") << "x";
    FS_CDirIterator oIterator;
    ASSERT_TRUE(oIterator.m_fn_bFirst(FS_CPath("two")));
    const std::string strFirst = oIterator.m_fn_oGetPath().m_fn_strGetString();
    // The returned iterator must stay on the old entry while oIterator moves on, so the two cannot
    // share one position. The test compares with strFirst because either file may come first.
    FS_CDirIterator oAgain = oIterator++;
    EXPECT_EQ(oAgain.m_fn_oGetPath().m_fn_strGetString(), strFirst);
    EXPECT_NE(oIterator.m_fn_oGetPath().m_fn_strGetString(), strFirst);
}

TEST(SharedPointer, SharesOneObjectAndRefusesToResetToItself)
{
    LogCapture oLog;
    SharedPointer<int> oFirst(new int(5));
    SharedPointer<int> oSecond = oFirst;
    EXPECT_EQ(oFirst.m_fn_lGetUseCount(), 2);
    // Resetting to the object already held must be refused. Carried out, it would delete or
    // recount an object that oSecond still uses; reading 5 through oSecond shows that it lives.
    oFirst.m_fn_vReset(oFirst.m_fn_poGet());
    EXPECT_TRUE(oLog.m_fn_bContains("self-Reset error"));
    EXPECT_EQ(*oSecond, 5);
    // Only oFirst gives up its share, so the count falls from 2 to 1 and the object stays with
    // oSecond.
    oFirst.m_fn_vRelease();
    EXPECT_TRUE(oFirst.m_fn_bIsNull());
    EXPECT_EQ(oSecond.m_fn_lGetUseCount(), 1);
    EXPECT_EQ(oFirst.m_fn_poGet(), nullptr);
    EXPECT_TRUE(oLog.m_fn_bContains("Trying to access invalid pointer"));
}
