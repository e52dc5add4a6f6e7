// The disk cache of built scenes: entry names, the configuration and the index, eviction and the
// reserve file, access times, stale objects, round trips of buffers, scenes and textures, and
// damaged files (reported, dropped or written again, never a file deleted outside the cache), and
// big entries written in slices.
#include "render/HardDriveCache.h"

#include "RenderTestSupport.h"
#include "devices/gl/null/GpuRecorder.h"
#include "scene/Node.h"
#include "scene/TriShape.h"
#include "support/SliceRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string fnReadText(const fs::path& _oPath)
{
    std::ifstream oFile(_oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// Replaces the whole file and closes it on return, so a cache made next reads the complete text.
// It does not make folders: they have to exist already.
void fnWriteText(const fs::path& _oPath, const std::string& _strText)
{
    std::ofstream oFile(_oPath, std::ios::binary | std::ios::trunc);
    oFile << _strText;
}

// A null argument leaves its element out. The values are texts, so that a case can also write one
// that is not a number, such as "lots".
std::string fnConfig(const char* _szSize, const char* _szWrite, const char* _szRead)
{
    std::string strText = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<hdcache_params>";
    if (_szSize != nullptr)
        strText += std::string("<cache_size>") + _szSize + "</cache_size>";
    if (_szWrite != nullptr)
        strText += std::string("<write_access>") + _szWrite + "</write_access>";
    if (_szRead != nullptr)
        strText += std::string("<read_access>") + _szRead + "</read_access>";
    return strText + "</hdcache_params>\n";
}

// One entry as the index file states it. The time is a text, so that a case can give one that does
// not parse, such as "soon".
struct SIndexEntry
{
    std::string m_strIdentifier;
    std::string m_strFileName;
    std::string m_strTime;
};

// Writes the entries in the order given, duplicates included; the index test relies on it, since
// the first of two equal identifiers is the one kept. The texts are not escaped, so they must hold
// no XML markup characters.
std::string fnIndex(const std::vector<SIndexEntry>& _rvecEntries)
{
    std::string strText = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<hdcache_conf>";
    for (const SIndexEntry& roEntry : _rvecEntries)
        strText += "<file><identifier>" + roEntry.m_strIdentifier + "</identifier><file_name>" + roEntry.m_strFileName +
                   "</file_name><last_access_time>" + roEntry.m_strTime + "</last_access_time></file>";
    return strText + "</hdcache_conf>\n";
}

// The folders are relative paths, so everything happens under the current directory. The stepped
// clock makes access times exact without any waiting.
class HardDriveCacheTest : public ::testing::Test
{
protected:
    // A cache of the quota under "cache", its configuration under "config"; the clock starts at
    // 100 and moves one second a call.
    std::unique_ptr<GFHardDriveCache> m_fn_poMake(std::uint32_t _uiQuota = 1000)
    {
        auto poCache = std::make_unique<GFHardDriveCache>("cache", "config", _uiQuota);
        // The clock holds a pointer to the fixture, so a cache must not outlive its test. The
        // value is given out before it is raised: the first call gets 100, the second 101.
        poCache->SetClock([this]() { return m_iNow++; });
        return poCache;
    }
    // A failed Initialize is recorded, but the cache is still returned: a fatal assertion cannot
    // be used in a function that returns a value.
    std::unique_ptr<GFHardDriveCache> m_fn_poMakeInitialized(std::uint32_t _uiQuota = 1000)
    {
        std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMake(_uiQuota);
        EXPECT_TRUE(poCache->Initialize());
        return poCache;
    }
    static bool s_fn_bSave(GFHardDriveCache& _roCache, const std::string& _strIdentifier, std::size_t _uiSize, std::uint8_t _ui8Fill = 7)
    {
        const std::vector<std::uint8_t> vecBytes(_uiSize, _ui8Fill);
        return _roCache.SaveBuffer(_strIdentifier, vecBytes.data(), static_cast<std::uint32_t>(vecBytes.size()));
    }
    // Looks in the map directly, which neither renews the access time nor ignores case as the
    // cache's own lookups do. A missing entry gives -1, below the times of the stepped clock.
    static std::int64_t s_fn_iAccess(const GFHardDriveCache& _roCache, const std::string& _strIdentifier)
    {
        const auto itEntry = _roCache.GetEntries().find(_strIdentifier);
        return itEntry == _roCache.GetEntries().end() ? -1 : itEntry->second.m_iLastAccess;
    }
    // The names of the files of the cache folder.
    static std::vector<std::string> s_fn_vecFiles()
    {
        std::vector<std::string> vecNames;
        for (const fs::directory_entry& roEntry : fs::directory_iterator("cache"))
            vecNames.push_back(roEntry.path().filename().string());
        // A folder is walked in no fixed order. Sorting goes by byte value, capitals before small
        // letters, and the expected lists are written that way; subfolders are listed too.
        std::sort(vecNames.begin(), vecNames.end());
        return vecNames;
    }

    std::int64_t m_iNow = 100;
    CRenderReports m_oReports;
};

} // namespace

TEST_F(HardDriveCacheTest, IdentifiersAreEscapedIntoFileNamesAndForbiddenOnesLeaveNoEntry)
{
    // Each escaped character becomes a dollar sign and a letter: ':' gives $D, '/' gives $S and
    // '|' gives $P. In the next check the dollar sign before the c was already in the identifier
    // and passes through unchanged.
    EXPECT_EQ(GFHardDriveCache::s_fn_strEscape("road:net/A|B"), "road$Dnet$SA$PB");
    EXPECT_EQ(GFHardDriveCache::s_fn_strEscape("<a>\"b\\$c"), "$La$R$Qb$B$c");
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized();
    EXPECT_TRUE(s_fn_bSave(*poCache, "road:net/A|B", 10));
    EXPECT_TRUE(fs::is_regular_file("cache/road$Dnet$SA$PB.hdc"));
    EXPECT_EQ(fs::file_size("cache/road$Dnet$SA$PB.hdc"), 10u);

    // '*', '?' and a line break get no escape. The save is refused instead, with a report.
    for (const char* szIdentifier : {"all*", "what?", "line\nbreak"})
    {
        EXPECT_FALSE(s_fn_bSave(*poCache, szIdentifier, 10)) << szIdentifier;
        EXPECT_FALSE(poCache->IsCached(szIdentifier)) << szIdentifier;
    }
    EXPECT_TRUE(m_oReports.m_fn_bSaw("cannot name a file"));
    EXPECT_EQ(s_fn_vecFiles(), (std::vector<std::string>{"Garbage.hdg", "HDCache.xml", "road$Dnet$SA$PB.hdc"}));
}

TEST_F(HardDriveCacheTest, EveryCallBeforeInitializeIsReportedAndFails)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMake();
    std::vector<std::uint8_t> vecBytes;
    std::string strPath;
    Scene_TPointer<Scene_CObject> spObject;
    Plat_CGpuRecorder oDevice(16, 16);
    Plat_HGpuTexture hTexture = 0;
    EXPECT_FALSE(poCache->IsCached("a"));
    EXPECT_FALSE(poCache->GetEntryFile("a", strPath));
    EXPECT_FALSE(poCache->LoadBuffer("a", vecBytes));
    EXPECT_FALSE(poCache->LoadObject("a", spObject, nullptr, nullptr, nullptr));
    EXPECT_FALSE(poCache->LoadTexture("a", hTexture, oDevice));
    EXPECT_FALSE(s_fn_bSave(*poCache, "a", 4));
    const Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    EXPECT_FALSE(poCache->SaveObject("a", spNode.get()));
    EXPECT_FALSE(poCache->SaveTexture("a", oDevice, 1));
    EXPECT_FALSE(poCache->Remove("a"));
    EXPECT_FALSE(poCache->Clear());
    EXPECT_FALSE(poCache->Reset());
    EXPECT_FALSE(poCache->Trim());
    // Twelve calls stand above, with one report each, so a call added to the list raises this
    // number.
    EXPECT_EQ(m_oReports.m_fn_uiCount("Attempt to use an uninitialized GFHardDriveCache object."), 12u);
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Call the GFHardDriveCache::Initialize() function before any other."));
    EXPECT_FALSE(fs::exists("cache"));
}

TEST_F(HardDriveCacheTest, TheConfigurationIsWrittenWhenMissingAndReadOtherwise)
{
    {
        // The inner block ends this cache before its configuration is replaced. With no file there
        // yet, the quota given to the constructor is used and written.
        std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized(4096);
        EXPECT_EQ(poCache->GetQuota(), 4096u);
    }
    const std::string strWritten = fnReadText("config/HDCacheConf.xml");
    EXPECT_NE(strWritten.find("<?xml version=\"1.0\" encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(strWritten.find("<cache_size>4096</cache_size>"), std::string::npos);
    EXPECT_NE(strWritten.find("<write_access>1</write_access>"), std::string::npos);
    EXPECT_NE(strWritten.find("<read_access>1</read_access>"), std::string::npos);

    // Without write_access, writing is off; the quota comes from the file.
    fnWriteText("config/HDCacheConf.xml", fnConfig("2000", nullptr, "1"));
    // The constructor is given 4096 but the file says 2000, and the file wins: the argument is
    // only the default for when no usable file exists.
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized(4096);
    EXPECT_EQ(poCache->GetQuota(), 2000u);
    EXPECT_FALSE(poCache->GetWriteAccess());
    EXPECT_TRUE(poCache->GetReadAccess());
    // A save refused by the switch returns false without a report, as the last check shows: it is
    // a setting, not an error.
    EXPECT_FALSE(s_fn_bSave(*poCache, "tile", 10));
    EXPECT_FALSE(fs::exists("cache/tile.hdc"));
    EXPECT_EQ(fs::file_size("cache/Garbage.hdg"), 2000u);
    EXPECT_TRUE(m_oReports.m_strReports.empty()) << m_oReports.m_strReports;
}

TEST_F(HardDriveCacheTest, DamagedConfigurationsAreReportedAndWrittenAgain)
{
    struct SCase
    {
        const char* szName;
        std::string strText;
        std::uint32_t uiQuota;
        const char* szReport;
    };
    // The first 60 characters are the XML declaration with its line break (40), the root tag (16)
    // and "<cac", so the text ends inside a tag. The last case is well-formed, but under another
    // root its quota of 10 is not taken. In each case the constructor's quota is used and written
    // back.
    const SCase aoCases[] = {
        {"cut", fnConfig("2000", "1", "1").substr(0, 60), 4096, "is damaged: written again"},
        {"text quota", fnConfig("lots", "1", "1"), 4096, "is not a number"},
        {"negative quota", fnConfig("-5", "1", "1"), 4096, "is not a number"},
        {"other root", "<hdcache><cache_size>10</cache_size></hdcache>", 4096, "is damaged: written again"},
    };
    for (const SCase& roCase : aoCases)
    {
        fs::create_directories("config");
        fnWriteText("config/HDCacheConf.xml", roCase.strText);
        m_oReports.m_strReports.clear();
        std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized(4096);
        EXPECT_EQ(poCache->GetQuota(), roCase.uiQuota) << roCase.szName;
        // Writing stays on after damage, unlike with a readable file that leaves write_access out,
        // which turns it off.
        EXPECT_TRUE(poCache->GetWriteAccess()) << roCase.szName;
        EXPECT_TRUE(m_oReports.m_fn_bSaw(roCase.szReport)) << roCase.szName << ": " << m_oReports.m_strReports;
        EXPECT_NE(fnReadText("config/HDCacheConf.xml").find("<cache_size>4096</cache_size>"), std::string::npos) << roCase.szName;
    }
}

TEST_F(HardDriveCacheTest, TheLeastRecentlyUsedEntriesGoPastTheQuotaAndTheReserveHoldsTheRest)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized(1000);
    EXPECT_EQ(fs::file_size("cache/Garbage.hdg"), 1000u);
    // The reserve file fills what the entries leave of the quota: 1000 bytes at first, then 1000 -
    // 800 = 200 after two saves of 400.
    EXPECT_TRUE(s_fn_bSave(*poCache, "first", 400));
    EXPECT_TRUE(s_fn_bSave(*poCache, "second", 400));
    EXPECT_EQ(fs::file_size("cache/Garbage.hdg"), 200u);
    // 800 + 300 = 1100 is past the quota, so the oldest entry goes. Without "first" 700 bytes are
    // left, and the reserve grows to 300.
    EXPECT_TRUE(s_fn_bSave(*poCache, "third", 300));
    EXPECT_FALSE(poCache->IsCached("first"));
    EXPECT_FALSE(fs::exists("cache/first.hdc"));
    EXPECT_TRUE(poCache->IsCached("second"));
    EXPECT_TRUE(poCache->IsCached("third"));
    EXPECT_EQ(fs::file_size("cache/Garbage.hdg"), 300u);
    const std::string strIndex = fnReadText("cache/HDCache.xml");
    EXPECT_EQ(strIndex.find("first"), std::string::npos);
    EXPECT_NE(strIndex.find("<identifier>second</identifier>"), std::string::npos) << strIndex;
    EXPECT_NE(strIndex.find("<file_name>second.hdc</file_name>"), std::string::npos) << strIndex;
    // 101 shows that each save reads the clock once and Initialize does not: "first" took 100 and
    // "second" the next value. The index is already on disk while the cache is still alive.
    EXPECT_NE(strIndex.find("<last_access_time>101</last_access_time>"), std::string::npos) << strIndex;

    // Entries filling the quota exactly leave no reserve.
    EXPECT_TRUE(s_fn_bSave(*poCache, "fourth", 300));
    EXPECT_TRUE(poCache->IsCached("second"));
    // 700 + 300 = 1000 is the quota itself, which is still allowed, so nothing is evicted.
    EXPECT_EQ(poCache->GetTotalSize(), 1000u);
    EXPECT_FALSE(fs::exists("cache/Garbage.hdg"));

    // An entry larger than the quota does not stay.
    EXPECT_TRUE(s_fn_bSave(*poCache, "huge", 1200));
    // The save returned true, yet 1000 + 1200 = 2200 is past the quota. The older entries go, 1200
    // is still too much, and so the new one goes as well.
    EXPECT_EQ(poCache->GetTotalSize(), 0u);
    EXPECT_EQ(fs::file_size("cache/Garbage.hdg"), 1000u);
}

TEST_F(HardDriveCacheTest, IsCachedKeepsTheAccessTimeAndEveryOtherUseRenewsIt)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized();
    ASSERT_TRUE(s_fn_bSave(*poCache, "tile", 10));
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    ASSERT_TRUE(poCache->SaveObject("scene", spNode.get()));
    // Read from the map, which does not count as a use, so only the IsCached call below could
    // change the time.
    std::int64_t iLast = s_fn_iAccess(*poCache, "tile");
    EXPECT_TRUE(poCache->IsCached("tile"));
    EXPECT_EQ(s_fn_iAccess(*poCache, "tile"), iLast);

    std::string strPath;
    std::vector<std::uint8_t> vecBytes;
    Scene_TPointer<Scene_CObject> spObject;
    // The uses run in turn, and each must leave a later time than the one before. The clock moves
    // at every call, so a renewed time is strictly greater. Saving over an existing entry counts
    // as a use too.
    const std::function<bool()> afnUses[] = {
        [&]() { return poCache->GetEntryFile("tile", strPath); },
        [&]() { return poCache->LoadBuffer("tile", vecBytes); },
        [&]() { return s_fn_bSave(*poCache, "tile", 10); },
    };
    for (const std::function<bool()>& rfnUse : afnUses)
    {
        EXPECT_TRUE(rfnUse());
        EXPECT_GT(s_fn_iAccess(*poCache, "tile"), iLast);
        iLast = s_fn_iAccess(*poCache, "tile");
    }
    EXPECT_EQ(strPath, fs::absolute("cache/tile.hdc").lexically_normal().string());
    // LoadObject is tried on an entry of its own, because the ten equal bytes of "tile" are not a
    // scene.
    const std::int64_t iScene = s_fn_iAccess(*poCache, "scene");
    EXPECT_TRUE(poCache->LoadObject("scene", spObject, nullptr, nullptr, nullptr));
    EXPECT_GT(s_fn_iAccess(*poCache, "scene"), iScene);

    // Without the read switch the reads fail quietly.
    poCache->SetReadAccess(false);
    // With reading off, IsCached answers no although the entry has not been removed.
    EXPECT_FALSE(poCache->IsCached("tile"));
    EXPECT_FALSE(poCache->LoadBuffer("tile", vecBytes));
    EXPECT_TRUE(m_oReports.m_strReports.empty()) << m_oReports.m_strReports;
}

TEST_F(HardDriveCacheTest, AnObjectWhoseSourceIsNewerIsNotLoadedButStays)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized();
    Scene_TPointer<Scene_CNode> spNode = new Scene_CNode();
    ASSERT_TRUE(poCache->SaveObject("road", spNode.get()));
    fnWriteText("stage.xml", "<stage/>");
    // The times are set relative to the entry's file, an hour to each side, so the result depends
    // neither on the speed of the test nor on how finely the file system keeps time.
    fs::last_write_time("stage.xml", fs::last_write_time("cache/road.hdc") - std::chrono::hours(1));
    Scene_TPointer<Scene_CObject> spObject;
    EXPECT_TRUE(poCache->LoadObject("road", spObject, nullptr, nullptr, "stage.xml"));
    fs::last_write_time("stage.xml", fs::last_write_time("cache/road.hdc") + std::chrono::hours(1));
    // Emptied because the load above filled it, and the check below has to show that a refused
    // load gives out nothing.
    spObject = nullptr;
    EXPECT_FALSE(poCache->LoadObject("road", spObject, nullptr, nullptr, "stage.xml"));
    EXPECT_FALSE(spObject);
    // IsCached does not look at the source, so its yes does not mean that LoadObject will accept
    // the entry.
    EXPECT_TRUE(poCache->IsCached("road"));
    // A source that cannot be read does not make the entry stale.
    EXPECT_TRUE(poCache->LoadObject("road", spObject, nullptr, nullptr, "missing.xml"));
}

TEST_F(HardDriveCacheTest, TheIndexIsReadBackIdentifiersDifferingInCaseAreTwoEntriesAndALookupFindsTheUpperCaseOne)
{
    // "Tile.hdc" and "tile.hdc" have to be two files, so the test needs a file system that tells
    // case apart.
    fs::create_directories("cache");
    fnWriteText("cache/Tile.hdc", "upper");
    fnWriteText("cache/tile.hdc", "lower case");
    fnWriteText("cache/orphan.hdc", "nobody's");
    fnWriteText("cache/notes.txt", "kept");
    fnWriteText("cache/gone.hdc", "");
    fnWriteText("outside.hdc", "not the cache's");
    fs::create_directories("cache/sub");
    fnWriteText("cache/sub/deep.hdc", "below");
    fnWriteText("cache/HDCache.xml", fnIndex({{"tile", "tile.hdc", "300"},
                                             {"Tile", "Tile.hdc", "200"},
                                             {"Tile", "tile.hdc", "250"},
                                             {"empty", "gone.hdc", "5"},
                                             {"missing", "missing.hdc", "5"},
                                             {"escape", "../outside.hdc", "5"},
                                             {"deep", "sub/deep.hdc", "5"},
                                             {"late", "tile.hdc", "soon"}}));
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized();
    // Two of the eight entries are left. The second "Tile" is a duplicate, "gone.hdc" is empty,
    // "missing.hdc" does not exist, two names hold a folder part, and "soon" is not a time.
    ASSERT_EQ(poCache->GetEntries().size(), 2u);
    // 200 and not 250: of two equal identifiers the first in the file stays, even when the later
    // one was used more recently.
    EXPECT_EQ(s_fn_iAccess(*poCache, "Tile"), 200);
    // The index holds no sizes, so this one comes from the file: "lower case" is 10 bytes long.
    EXPECT_EQ(poCache->GetEntries().at("tile").m_uiSize, 10u);
    std::string strPath;
    // Lookups ignore case, and "Tile" is taken although another entry is spelled exactly "tile".
    EXPECT_TRUE(poCache->GetEntryFile("tile", strPath));
    EXPECT_TRUE(strPath.ends_with("/Tile.hdc")) << strPath;
    // Files without a good entry go, every other file stays; nothing outside the cache is touched.
    EXPECT_EQ(s_fn_vecFiles(), (std::vector<std::string>{"Garbage.hdg", "HDCache.xml", "Tile.hdc", "notes.txt", "sub", "tile.hdc"}));
    EXPECT_TRUE(fs::exists("outside.hdc"));
    EXPECT_TRUE(fs::exists("cache/sub/deep.hdc"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("names the file \"../outside.hdc\": entry dropped"));
    // This file lies inside the cache folder and its entry is dropped all the same: a name has to
    // stand directly in the folder, without a path.
    EXPECT_TRUE(m_oReports.m_fn_bSaw("names the file \"sub/deep.hdc\": entry dropped"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("holds \"Tile\" twice"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("access time \"soon\""));

    // Removing and clearing touch only the cache's files.
    EXPECT_TRUE(poCache->Remove("TILE"));
    // A third spelling reaches "Tile.hdc" as well, since Remove looks up without regard to case.
    EXPECT_FALSE(fs::exists("cache/Tile.hdc"));
    EXPECT_TRUE(poCache->Reset());
    // Reset leaves a cache in working order: the entry files are gone, while the reserve and an
    // index without entries are there.
    EXPECT_EQ(s_fn_vecFiles(), (std::vector<std::string>{"Garbage.hdg", "HDCache.xml", "notes.txt", "sub"}));
    EXPECT_EQ(fnReadText("cache/HDCache.xml").find("<file>"), std::string::npos);
}

TEST_F(HardDriveCacheTest, ADamagedIndexStartsTheCacheEmpty)
{
    fs::create_directories("cache");
    fnWriteText("cache/tile.hdc", "bytes");
    // Fifty characters are the declaration with its line break (40) and "<hdcache_c", so the root
    // tag itself is cut.
    fnWriteText("cache/HDCache.xml", fnIndex({{"tile", "tile.hdc", "300"}}).substr(0, 50));
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized();
    EXPECT_TRUE(poCache->GetEntries().empty());
    // With the index unreadable no entry names this file, so it goes like any orphan.
    EXPECT_FALSE(fs::exists("cache/tile.hdc"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("is damaged: the cache starts empty"));
    // Searched without the closing bracket, so that an empty root in its short form matches as
    // well.
    EXPECT_NE(fnReadText("cache/HDCache.xml").find("<hdcache_conf"), std::string::npos);
}

TEST_F(HardDriveCacheTest, AnEntryOfSeveralMegabytesIsWrittenInPiecesEachEndedByTheBuildsSignal)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized(16u << 20);
    SliceRecorder oSlices;
    // One megabyte or less: one piece, no signal.
    ASSERT_TRUE(s_fn_bSave(*poCache, "small", std::size_t{1} << 20));
    // Exactly one megabyte is the border case, and it still counts as a single piece.
    EXPECT_TRUE(oSlices.m_fn_vecSlices().empty());
    // Two and a half: three pieces, a signal between each two.
    std::vector<std::uint8_t> vecBuffer((std::size_t{5} << 20) / 2);
    // The product alone repeats every 256 bytes. Adding i / 4096 moves the pattern on by one at
    // each 4096 bytes, so a block of that size lost or shifted on the way changes the result.
    for (std::size_t i = 0; i < vecBuffer.size(); ++i)
        vecBuffer[i] = static_cast<std::uint8_t>(i * 131 + i / 4096);
    ASSERT_TRUE(poCache->SaveBuffer("big", vecBuffer.data(), static_cast<std::uint32_t>(vecBuffer.size())));
    // 2.5 megabytes are cut as 1 + 1 + 0.5, which gives two signals; none follows the last piece.
    EXPECT_EQ(oSlices.m_fn_vecSlices(), (std::vector<std::string>{"disk cache: file", "disk cache: file"}));
    std::vector<std::uint8_t> vecLoaded;
    ASSERT_TRUE(poCache->LoadBuffer("big", vecLoaded));
    EXPECT_EQ(vecLoaded, vecBuffer);
}

TEST_F(HardDriveCacheTest, BuffersScenesAndTexturesComeBackEqual)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized(1 << 20);
    std::vector<std::uint8_t> vecBuffer(777);
    // 31 is odd, so the 777 bytes go through all 256 values, among them 0 and the line-break
    // codes, which a file not handled as binary could alter.
    for (std::size_t i = 0; i < vecBuffer.size(); ++i)
        vecBuffer[i] = static_cast<std::uint8_t>(i * 31);
    ASSERT_TRUE(poCache->SaveBuffer("buffer", vecBuffer.data(), static_cast<std::uint32_t>(vecBuffer.size())));
    std::vector<std::uint8_t> vecLoaded;
    ASSERT_TRUE(poCache->LoadBuffer("buffer", vecLoaded));
    EXPECT_EQ(vecLoaded, vecBuffer);

    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("sector");
    // The plain pointers are used again in the comparisons below, so spRoot, which holds the shape
    // and through it the data, has to live until then.
    auto* poData = new Scene_CTriShapeData();
    poData->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 2}});
    poData->SetTriangles({{0, 1, 2}});
    auto* poShape = new Scene_CTriShape(poData);
    poShape->SetName("ground");
    poShape->SetTranslate({5.0f, 6.0f, 7.0f});
    spRoot->AttachChild(poShape);
    ASSERT_TRUE(poCache->SaveObject("scene", spRoot.get()));
    Scene_TPointer<Scene_CObject> spObject;
    ASSERT_TRUE(poCache->LoadObject("scene", spObject, nullptr, nullptr, nullptr));
    ASSERT_NE(spObject->AsNode(), nullptr);
    EXPECT_EQ(spObject->GetName(), "sector");
    auto* poLoaded = static_cast<Scene_CTriShape*>(spObject->AsNode()->GetAt(0));
    ASSERT_NE(poLoaded, nullptr);
    EXPECT_EQ(poLoaded->GetName(), "ground");
    EXPECT_EQ(poLoaded->GetTranslate(), poShape->GetTranslate());
    ASSERT_NE(poLoaded->GetTriData(), nullptr);
    EXPECT_EQ(poLoaded->GetTriData()->m_vecPositions, poData->m_vecPositions);
    EXPECT_EQ(poLoaded->GetTriData()->GetTriangles(), poData->GetTriangles());

    // A 32-bit texture with its mip levels, through the recorder.
    Plat_CGpuRecorder oDevice(16, 16);
    // The format keeps its default, which the checks below show to be RGBA8. The three levels are
    // 8 x 4, 4 x 2 and 2 x 1 pixels, or 128, 32 and 8 bytes.
    Plat_SGpuTextureDesc oDesc;
    oDesc.m_iWidth = 8;
    oDesc.m_iHeight = 4;
    oDesc.m_iLevels = 3;
    const Plat_HGpuTexture hTexture = oDevice.m_fn_hCreateTextureOf(oDesc);
    for (int iLevel = 0; iLevel < 3; ++iLevel)
    {
        std::vector<std::uint8_t> vecLevel(Plat_fnGpuLevelSize(oDesc.m_eFormat, Plat_fnGpuLevelSide(8, iLevel), Plat_fnGpuLevelSide(4, iLevel)));
        for (std::size_t i = 0; i < vecLevel.size(); ++i)
            vecLevel[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(iLevel));
        ASSERT_TRUE(oDevice.m_fn_bUploadTextureLevel(hTexture, 0, iLevel, vecLevel.data(), vecLevel.size()));
    }
    ASSERT_TRUE(poCache->SaveTexture("texture", oDevice, hTexture));
    Plat_HGpuTexture hLoaded = 0;
    ASSERT_TRUE(poCache->LoadTexture("texture", hLoaded, oDevice));
    ASSERT_NE(hLoaded, 0u);
    const Plat_SGpuTextureDesc oLoadedDesc = oDevice.m_fn_oGetTextureDesc(hLoaded);
    EXPECT_EQ(oLoadedDesc.m_iWidth, 8);
    EXPECT_EQ(oLoadedDesc.m_iLevels, 3);
    EXPECT_EQ(oLoadedDesc.m_eFormat, Plat_EGpuFormat::RGBA8);
    for (int iLevel = 0; iLevel < 3; ++iLevel)
        EXPECT_EQ(*oDevice.m_fn_pvecGetTextureLevel(hLoaded, 0, iLevel), *oDevice.m_fn_pvecGetTextureLevel(hTexture, 0, iLevel)) << iLevel;

    // A DXT5 file is uploaded as its blocks on a card that has them.
    const std::vector<std::uint8_t> vecDds = fnDdsFile(Pic_EDdsFormat::DXT5, 8, 8, 2);
    // A whole DDS file stored with SaveBuffer can be read by LoadTexture: the content of the entry
    // counts, not the call that stored it.
    ASSERT_TRUE(poCache->SaveBuffer("blocks", vecDds.data(), static_cast<std::uint32_t>(vecDds.size())));
    ASSERT_TRUE(poCache->LoadTexture("blocks", hLoaded, oDevice));
    EXPECT_EQ(oDevice.m_fn_oGetTextureDesc(hLoaded).m_eFormat, Plat_EGpuFormat::DXT5);
    // Level 1 of 8 x 8 is 4 x 4 pixels, a single DXT5 block of 16 bytes.
    EXPECT_EQ(*oDevice.m_fn_pvecGetTextureLevel(hLoaded, 0, 1), std::vector<std::uint8_t>(16, 2));

    // No temporary file is left behind.
    for (const std::string& strName : s_fn_vecFiles())
        EXPECT_FALSE(strName.ends_with(".tmp")) << strName;
}

TEST_F(HardDriveCacheTest, EntriesCutShortOrNotScenesFailToLoadAndAFolderThatCannotBeMadeLeavesTheCacheUnusable)
{
    std::unique_ptr<GFHardDriveCache> poCache = m_fn_poMakeInitialized();
    ASSERT_TRUE(s_fn_bSave(*poCache, "cut", 100));
    // The file shrinks from 100 to 40 bytes behind the cache's back, after the entry was recorded.
    // Each kind of load has to fail on it and leave its output empty.
    fs::resize_file("cache/cut.hdc", 40);
    std::vector<std::uint8_t> vecBytes;
    EXPECT_FALSE(poCache->LoadBuffer("cut", vecBytes));
    EXPECT_TRUE(vecBytes.empty());
    Scene_TPointer<Scene_CObject> spObject;
    EXPECT_FALSE(poCache->LoadObject("cut", spObject, nullptr, nullptr, nullptr));
    Plat_CGpuRecorder oDevice(16, 16);
    Plat_HGpuTexture hTexture = 0;
    EXPECT_FALSE(poCache->LoadTexture("cut", hTexture, oDevice));
    EXPECT_EQ(hTexture, 0u);
    // A texture the device cannot read back is not stored.
    EXPECT_FALSE(poCache->SaveTexture("none", oDevice, 99));
    EXPECT_FALSE(poCache->IsCached("none"));

    // The cache folder is a file: nothing can be made there.
    fnWriteText("blocked", "a file");
    GFHardDriveCache oBlocked("blocked", "config", 1000);
    EXPECT_FALSE(oBlocked.Initialize());
    // After a failed Initialize the cache counts as uninitialized, so later calls fail as they do
    // before it.
    EXPECT_FALSE(oBlocked.IsInitialized());
    EXPECT_FALSE(oBlocked.IsCached("cut"));
    EXPECT_TRUE(m_oReports.m_fn_bSaw("Unable to make the cache folder"));
    // The file in the way keeps its content: it is not replaced to make room for the folder.
    EXPECT_EQ(fnReadText("blocked"), "a file");
}
