// The builder's steps on riders, licences and equipment: skins and extras, the names and photos
// a licence gives, surname variations and short names, equipment names and selections, ages,
// contracts, and the checks of countries, probabilities, contracts and potentials.
#include "app/preprocess/DatabaseBuilder.h"

#include "WorkingDatabase.h"
#include "support/LogCapture.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "picture/TgaPicture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {


// A time zone for the test, the machine's back after it.
class CTimeZone
{
public:
    // The old value is copied into a string before setenv runs, because the pointer getenv returns
    // may no longer be valid once the environment changes. A machine without TZ leaves m_bHadOld
    // false.
    explicit CTimeZone(const char* _szZone)
    {
        if (const char* szOld = std::getenv("TZ"))
            m_strOld = szOld, m_bHadOld = true;
        setenv("TZ", _szZone, 1);
        // The C library takes over a changed TZ only when tzset runs, and not all of its time
        // functions call it themselves, so it follows the change here and again in the destructor.
        tzset();
    }
    ~CTimeZone()
    {
        if (m_bHadOld)
            setenv("TZ", m_strOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would put the old zone back a second time, possibly in the middle of another test.
    CTimeZone(const CTimeZone&) = delete;
    CTimeZone& operator=(const CTimeZone&) = delete;

private:
    std::string m_strOld;
    // Tells an unset TZ from an empty one. An empty TZ is a setting of its own, so an empty
    // m_strOld alone could not say which of the two to restore.
    bool m_bHadOld = false;
};

// The date at noon UTC.
std::int32_t fnNoon(int _iYear, int _iMonth, int _iDay)
{
    // The tm structure counts years from 1900 and months from 0: 1 December 2006 goes in as year
    // 106, month 11, day 1. The fields not set below stay 0.
    std::tm oTime{};
    oTime.tm_year = _iYear - 1900;
    oTime.tm_mon = _iMonth - 1;
    oTime.tm_mday = _iDay;
    oTime.tm_hour = 12;
    // timegm reads the fields as UTC whatever TZ says, where mktime would follow the zone under
    // test. The seconds fit 32 bits until January 2038, far beyond the years used here.
    return static_cast<std::int32_t>(timegm(&oTime));
}

// A TGA of one colour.
void fnWritePicture(const std::string& _strPath, int _iWidth, int _iHeight, std::uint32_t _uiColour)
{
    // The folder must exist before the picture is saved. Folders already there are no error, so
    // several pictures can share one.
    fs::create_directories(fs::path(_strPath).parent_path());
    // The width is widened before the multiplication, so the product is formed in size_t and not
    // in int.
    std::vector<std::uint32_t> auiPixels(static_cast<std::size_t>(_iWidth) * _iHeight, _uiColour);
    Pic_CTGA oWriter;
    // A failed ASSERT leaves only this function, not the calling test, which then goes on without
    // the picture. It also requires the function to return void.
    ASSERT_EQ(oWriter.m_fn_eSave(_strPath.c_str(), 0, auiPixels.data(), _iWidth, _iHeight, Pic_eSaveFormat_32), Pic_eResult_OK);
}

// The first pixel of a TGA, 0 when it cannot be read.
std::uint32_t fnFirstPixel(const std::string& _strPath)
{
    // The 0 for a failed read cannot be mistaken for a colour of these tests: those all have their
    // top byte set to 0xFF. A picture read here must have at least one pixel.
    Pic_CTGA oReader;
    Pic_CLoadOptions oInfo;
    // The size has to be known first, as the caller provides the buffer the pixels are loaded
    // into.
    if (oReader.m_fn_eGetInfo(_strPath.c_str(), 0, &oInfo) != Pic_eResult_OK)
        return 0;
    std::vector<std::uint32_t> auiPixels(static_cast<std::size_t>(oInfo.m_uiWidth) * oInfo.m_uiHeight);
    if (oReader.m_fn_eLoad(_strPath.c_str(), 0, auiPixels.data(), oInfo.m_uiWidth, oInfo.m_uiHeight, 0, 0, nullptr, nullptr,
                           nullptr) != Pic_eResult_OK)
        return 0;
    return auiPixels[0];
}

// Runs the test in a folder below its own, so that the photos' mirror ("../PreProcess/") is
// the test's too.
class CRunFolder
{
public:
    // The home folder is noted in the initializer list, before the body changes the current one.
    // An existing "run" folder is simply used again.
    CRunFolder() : m_oHome(fs::current_path())
    {
        fs::create_directories("run");
        fs::current_path("run");
    }
    // Runs also when an ASSERT ends the test early, so the tests after it start from the folder
    // they expect.
    ~CRunFolder() { fs::current_path(m_oHome); }
    CRunFolder(const CRunFolder&) = delete;
    CRunFolder& operator=(const CRunFolder&) = delete;

private:
    fs::path m_oHome;
};

// Rows of type ID and type name. The second column of the STA_equipment rows in the selection test
// refers to these IDs, so a changed number here changes what counts as a frame or a head there.
const std::vector<std::string> g_astrEquipmentTypes = {"1\tframe", "2\twheel", "3\thelmet", "4\thead"};

} // namespace

TEST(DatabaseBuilderRiders, PicksTheSkinWhoseShareHoldsTheDraw)
{
    // The weights add up to 10, so the shares are each weight divided by 10: 0, 0.1, 0.1, 0.5 and
    // 0.3. With a sum of 0 there is nothing to divide by, and the five skins get an equal 0.2.
    const float afGroupA[] = {0, 1, 1, 5, 3};
    const float afNone[] = {0, 0, 0, 0, 0};
    const auto afA = DatabaseBuilder::s_fn_afNormalizeSkinWeights(afGroupA);
    EXPECT_EQ(afA, (std::array<float, 5>{0.0f, 0.1f, 0.1f, 0.5f, 0.3f}));
    EXPECT_EQ(DatabaseBuilder::s_fn_afNormalizeSkinWeights(afNone), (std::array<float, 5>{0.2f, 0.2f, 0.2f, 0.2f, 0.2f}));
    // The shares are laid end to end, with upper bounds 0, 0.1, 0.2, 0.7 and 1. A draw of 0.05
    // passes over the empty first share and lands in index 1, 0.69 still falls in index 3, and 1.5
    // lies beyond them all and gives -1. The draws keep clear of the bounds, so rounding in the
    // running sum cannot tip them.
    const std::pair<float, int> aoDraws[] = {{0.05f, 1}, {0.15f, 2}, {0.25f, 3}, {0.69f, 3}, {0.75f, 4}, {0.99f, 4}, {1.5f, -1}};
    for (const auto& [fDraw, iSkin] : aoDraws)
        EXPECT_EQ(DatabaseBuilder::s_fn_iPickSkin(afA, fDraw), iSkin) << fDraw;
}

TEST(DatabaseBuilderRiders, GivesTheRidersWithoutSkinOneOfTheirCountrysAndSomeAnExtra)
{
    // 300 riders: of a country whose first skin weighs nothing (1), of one of the second group
    // (4), of any other (2); each tenth already has a skin and an extra.
    std::vector<std::string> astrRiders;
    for (int iRider = 1; iRider <= 300; ++iRider)
    {
        const bool bDone = iRider % 10 == 0;
        // The values of the finished riders, 751 and 758, are ones the draw could also give. Only
        // the exact comparison further down shows that they were kept.
        astrRiders.push_back(std::to_string(iRider) + "\t" + std::to_string(iRider % 3 == 0 ? 1 : iRider % 3 == 1 ? 4 : 2) + "\t" +
                             (bDone ? "751\t758" : "0\t0"));
    }
    std::vector<std::vector<int>> aaiRuns;
    // Both passes load a fresh database and set the same seed. Without the fresh load the second
    // pass would find the skins already given and draw nothing for them.
    for (int iRun = 0; iRun < 2; ++iRun)
    {
        const auto poDatabase = CWorkingText()
                                    .m_fn_roTable("DYN_cyclist", {"IDcyclist", "fkIDcountry", "fkIDskin", "fkIDskin_extra"}, astrRiders)
                                    .m_fn_poLoad();
        // Must stand before the builder's call and inside the loop, so that the second pass starts
        // from the same point of the random sequence as the first.
        CRunSeed oSeed(21);
        DatabaseBuilder(poDatabase.get()).m_fn_vRandomizeTextureComposition();
        std::vector<int> aiDrawn;
        int iExtras = 0;
        for (int iRider = 1; iRider <= 300; ++iRider)
        {
            const int iSkin = fnInt(*poDatabase, DYN_cyclist_fkIDskin, iRider);
            const int iExtra = fnInt(*poDatabase, DYN_cyclist_fkIDskin_extra, iRider);
            aiDrawn.push_back(iSkin);
            aiDrawn.push_back(iExtra);
            if (iRider % 10 == 0)
            {
                EXPECT_EQ(iSkin, 751) << iRider;
                EXPECT_EQ(iExtra, 758) << iRider;
                continue;
            }
            EXPECT_TRUE(iSkin >= 750 && iSkin <= 754) << iRider;
            if (iRider % 3 == 0)
            {
                EXPECT_NE(iSkin, 753) << iRider; // its weight is 0
            }
            EXPECT_TRUE(iExtra == 0 || (iExtra >= 755 && iExtra <= 758)) << iRider;
            iExtras += iExtra != 0 ? 1 : 0;
        }
        // About 30 % of the 270 riders without one.
        EXPECT_GT(iExtras, 50);
        // The expected number is 81 with a standard deviation of about 7.5, so both bounds lie
        // more than four deviations away. A change in the order of draws should stay within them,
        // a changed share should not.
        EXPECT_LT(iExtras, 115);
        aaiRuns.push_back(aiDrawn);
    }
    // Compares skins and extras rider by rider, so one additional or missing draw in either pass
    // would show from that rider on.
    EXPECT_EQ(aaiRuns[0], aaiRuns[1]);
}

TEST(DatabaseBuilderRiders, VariesASurnameInItsFirstVowelOrKatakana)
{
    struct SCase
    {
        const char* m_szName;
        int m_iDraw;
        const char* m_szVaried; // null: unchanged
    };
    // Small vowels move by the draw through a, e, i, o, u and wrap round: "Bram" with 4 goes from
    // a to u. Capitals move by the draw plus one: "OHL" with 3 goes four places from O, past U and
    // A and E, to I. Only the first vowel changes, as "dokker" keeps its e. Names without a Latin
    // vowel fall to the katakana rule, which moves one full-size sign to the next and uses no
    // draw.
    const SCase aoCases[] = {
        {"Bram", 1, "Brem"},
        {"Bram", 4, "Brum"},
        {"Brun", 1, "Bran"},            // u wraps round to a
        {"UHL", 0, "AHL"},              // capitals move one place more
        {"OHL", 3, "IHL"},
        {"KRZ", 2, nullptr},            // no vowel at all
        {"Brm", 1, nullptr},
        {"", 1, nullptr},
        {"dokker", 4, "dakker"},        // would read "dikker"
        {"botero", 2, "batero"},        // would read "bitero"
        {"zabel", 3, "zebel"},          // would read "zobel"
        {"\xD8str\xF8m", 1, nullptr},   // Windows-1252 without a Latin vowel: not UTF-8, unchanged
        {"\xE3\x82\xB5\xE3\x83\x88\xE3\x82\xA6", 1, "\xE3\x82\xB6\xE3\x83\x88\xE3\x82\xA6"}, // サトウ: サ -> ザ
        {"\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x8E", 1, "\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\x8F"}, // キャノ: キ before a small ャ stays
        {"\xE3\x83\xB9", 1, "\xE3\x82\xA2"},                                                // the last full-size wraps to ア
        {"\xE3\x83\x83\xE3\x83\x88", 1, "\xE3\x83\x83\xE3\x83\x89"},                        // a small ッ is passed over
        {"\xE6\x9D\xB1", 1, nullptr},                                                       // kanji only
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szName);
        std::string strName = roCase.m_szName;
        std::vector<std::pair<int, int>> aoRanges;
        // The draw is handed in as a function, so the table decides its result and the test can
        // note which range was asked for. No random source takes part.
        const bool bVaried = DatabaseBuilder::s_fn_bVarySurname(strName, [&](int _iMin, int _iMax) {
            aoRanges.emplace_back(_iMin, _iMax);
            return roCase.m_iDraw;
        });
        EXPECT_EQ(bVaried, roCase.m_szVaried != nullptr);
        // An unchanged name must come back byte for byte, which matters for the Windows-1252 and
        // kanji rows, where a change of a single byte would make another character.
        EXPECT_EQ(strName, roCase.m_szVaried != nullptr ? roCase.m_szVaried : roCase.m_szName);
        // One draw, 1 to 4 for a small vowel, 0 to 3 for a capital, none otherwise.
        if (strName.find_first_of("aeiouAEIOU") != std::string::npos)
            ASSERT_EQ(aoRanges.size(), 1u);
        else
            EXPECT_TRUE(aoRanges.empty());
        // The range is looked at only when there is one, as the names without a Latin vowel leave
        // the list empty.
        if (aoRanges.size() == 1)
        {
            // The original name is searched here because strName may already hold the varied one.
            // Any small vowel counts as a small first vowel, which holds as long as no name in the
            // table mixes small and capital vowels.
            EXPECT_EQ(aoRanges[0], std::string(roCase.m_szName).find_first_of("aeiou") != std::string::npos ? std::make_pair(1, 4)
                                                                                                              : std::make_pair(0, 3));
        }
    }
}

TEST(DatabaseBuilderRiders, MakesTheShortNamesInTheirTwoForms)
{
    struct SCase
    {
        const char* m_szFirst;
        const char* m_szLast;
        const char* m_szShort; // null: none made
    };
    // The initial is one character, not one byte: 0xC9 followed by a plain m is a single
    // Windows-1252 letter, while 0xC5 0x8C is one UTF-8 letter of two bytes. Kana first names stay
    // whole and are joined with a space instead of a point. The literals with "e" set apart are
    // split because the hex escape would otherwise take that e as a further digit.
    const SCase aoCases[] = {
        {"Jan", "Ullrich", "J.Ullrich"},
        {"\xC9mile", "Id\xE9" "e", "\xC9.Id\xE9" "e"},                                  // Windows-1252 bytes
        {"\xC5\x8Csaka", "Ito", "\xC5\x8C.Ito"},                                          // UTF-8 Ō: its two bytes
        {"\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6", "Sato", "\xE3\x82\xBF\xE3\x83\xAD\xE3\x82\xA6 Sato"}, // katakana
        {"\xE3\x81\x82\xE3\x81\x8D", "Ono", "\xE3\x81\x82\xE3\x81\x8D Ono"},             // hiragana
        {"", "Nobody", nullptr},
        {"Anon", "", nullptr},
    };
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.m_szFirst);
        // A value no case produces, so that the refused cases can show the output was left
        // untouched.
        std::string strShort = "old";
        EXPECT_EQ(DatabaseBuilder::s_fn_bMakeShortName(roCase.m_szFirst, roCase.m_szLast, &strShort), roCase.m_szShort != nullptr);
        EXPECT_EQ(strShort, roCase.m_szShort != nullptr ? roCase.m_szShort : "old");
    }

    // On the riders: the one without first name keeps his short name, and says so.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "gene_sz_lastname", "gene_sz_firstname", "gene_sz_shortname"},
                          {"1\tUllrich\tJan\tx", "2\tNobody\t\tkept"})
            .m_fn_poLoad();
    CReportsToLog oReports(false);
    LogCapture oLog;
    // Runs the same rule over the table: rider 1's "x" is replaced, while rider 2 lacks a first
    // name and so must end up in the log with his short name unchanged.
    DatabaseBuilder(poDatabase.get()).m_fn_vCreateCyclistFirstLastName();
    EXPECT_EQ(fnText(*poDatabase, DYN_cyclist_gene_sz_shortname, 1), "J.Ullrich");
    EXPECT_EQ(fnText(*poDatabase, DYN_cyclist_gene_sz_shortname, 2), "kept");
    EXPECT_TRUE(oLog.m_fn_bContains("rider 2 has no first name or no surname")) << oLog.m_fn_strText();
}

TEST(DatabaseBuilderRiders, GivesTeamsTheirLicencesNamesAndRidersTheirLicencesPhotos)
{
    // Comes first so that all the relative paths below lie in the run folder, and as the first
    // object it is also the last to go.
    CRunFolder oRun;
    // Each variant has a colour of its own, so the first pixel of the shown photo tells which
    // variant it was copied from.
    const std::uint32_t uiLicence = 0xFFFF0000u;
    const std::uint32_t uiNoLicence = 0xFF00FF00u;
    fnWritePicture("Photos/Licence/a.tga", 4, 2, uiLicence);
    // The shown photo starts in a third colour. Finding the licence colour there later proves that
    // an existing photo was overwritten.
    fnWritePicture("Photos/a.tga", 4, 2, 0xFF0000FFu);
    fnWritePicture("Photos/NoLicence/b.tga", 2, 2, uiNoLicence);
    // The limit of 131072 is 512 times 256, so this picture exceeds it by exactly one row of 512
    // pixels.
    fnWritePicture("Photos/Licence/big.tga", 512, 257, uiLicence); // 131584 pixels
    // A picture cut short after its header.
    fnWritePicture("Photos/Licence/bad.tga", 4, 2, uiLicence);
    // A TGA header takes 18 bytes, which leaves 7 for the picture, where 8 raw pixels of 32 bits
    // fill 32. The size can still be read from the header, but loading the pixels fails.
    fs::resize_file("Photos/Licence/bad.tga", 25);

    // Team 1 has one licensed entry among its three and still shows three brand names, so the
    // state belongs to the team and not to the single licence. Riders 1, 4 and 5 look for
    // "Licence" variants and rider 2 for a "NoLicence" one. Rider 3's file has no variant, and
    // rider 6 has no photo at all. Row 74 is the default, for which the row is enough: its file is
    // never written.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_licence", {"IDlicence", "gene_sz_licensed", "gene_sz_unlicensed", "gene_i_licensed"},
                          {"1\tBrand One\tGeneric One\t1", "2\tBrand Two\tGeneric Two\t0", "3\tBrand Three\tGeneric Three\t0",
                           "4\tBrand Four\tGeneric Four\t0"})
            .m_fn_roTable("DYN_team", {"IDteam", "gene_sz_name", "gene_sz_name_2", "gene_sz_name_3", "fkIDlicence_1", "fkIDlicence_2",
                                       "fkIDlicence_3"},
                          {"1\t\t\t\t1\t2\t3", "2\t\t\t\t4\t2\t3"})
            .m_fn_roTable("STA_directory", {"IDdirectory", "gene_sz_folder"}, {"1\tPhotos"})
            .m_fn_roTable("STA_TGA", {"IDTGA", "fkIDdirectory", "gene_sz_file"},
                          {"1\t1\ta.tga", "2\t1\tb.tga", "3\t1\tnone.tga", "4\t1\tbig.tga", "5\t1\tbad.tga", "74\t1\tdefault.tga"})
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "gene_sz_lastname", "fkIDteam", "fkIDphoto"},
                          {"1\tBram\t1\t1", "2\tBram\t2\t2", "3\tBrm\t2\t3", "4\tBig\t1\t4", "5\tBad\t1\t5", "6\tNone\t1\t0"})
            .m_fn_poLoad();

    CReportsToLog oReports(true);
    LogCapture oLog;
    CRunSeed oSeed(4);
    DatabaseBuilder(poDatabase.get()).m_fn_vInitDivision();
    // Taken before the later runs, so the messages checked below come from the first one alone.
    const std::string strLog = oLog.m_fn_strText();

    // A licensed team shows the brands, an unlicensed one the generic names.
    const std::pair<int, std::vector<std::string>> aoNames[] = {{1, {"Brand One", "Brand Two", "Brand Three"}},
                                                                {2, {"Generic Four", "Generic Two", "Generic Three"}}};
    for (const auto& [iTeam, astrNames] : aoNames)
    {
        EXPECT_EQ(fnText(*poDatabase, DYN_team_gene_sz_name, iTeam), astrNames[0]);
        EXPECT_EQ(fnText(*poDatabase, DYN_team_gene_sz_name_2, iTeam), astrNames[1]);
        EXPECT_EQ(fnText(*poDatabase, DYN_team_gene_sz_name_3, iTeam), astrNames[2]);
    }
    // The licensed team's rider keeps his surname and shows the "Licence" photo; the other
    // team's rider has his surname varied and shows the "NoLicence" one.
    EXPECT_EQ(fnText(*poDatabase, DYN_cyclist_gene_sz_lastname, 1), "Bram");
    EXPECT_EQ(fnFirstPixel("Photos/a.tga"), uiLicence);
    // The builder keeps a copy of the variant under "../PreProcess/", beside the run folder. The
    // end of this test relies on that copy's time to make the variant count as changed.
    EXPECT_TRUE(fs::is_regular_file("../PreProcess/Photos/Licence/a.tga"));
    const std::string strVaried = fnText(*poDatabase, DYN_cyclist_gene_sz_lastname, 2);
    // The draw for a small vowel runs from 1 to 4, so "Bram" can become any of these four but
    // never stay as it is. The test thus does not depend on which one the seed gives.
    EXPECT_TRUE(strVaried == "Brem" || strVaried == "Brim" || strVaried == "Brom" || strVaried == "Brum") << strVaried;
    EXPECT_EQ(fnFirstPixel("Photos/b.tga"), uiNoLicence);
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 1), 1);
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 2), 2);
    // Without a variant: the warning and the default photo.
    EXPECT_EQ(fnText(*poDatabase, DYN_cyclist_gene_sz_lastname, 3), "Brm");
    // Rider 3 is called "Brm" because a name without a vowel cannot be varied, which keeps the
    // text of the warning predictable.
    EXPECT_NE(strLog.find("## unlicensed cyclist (Brm) has no photo (none.tga)"), std::string::npos) << strLog;
    // With photo 0 there is no file to name, so the parentheses stay empty.
    EXPECT_NE(strLog.find("## licensed cyclist (None) has no photo ()"), std::string::npos) << strLog;
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 3), 74);
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 6), 74);
    // Too large, or damaged: said, and the shown photo is not written.
    EXPECT_NE(strLog.find("photo Photos/Licence/big.tga has 131584 pixels, more than 131072"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("photo Photos/Licence/bad.tga cannot be read"), std::string::npos) << strLog;
    EXPECT_FALSE(fs::exists("Photos/big.tga"));
    EXPECT_FALSE(fs::exists("Photos/bad.tga"));
    // A variant that exists but cannot be used is not the same as none: riders 4 and 5 keep their
    // photo IDs and do not get the default 74.
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 4), 4);
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 5), 5);

    // A second run rewrites no photo whose variant has not changed since; a changed one is.
    std::ofstream("Photos/a.tga", std::ios::binary) << "kept";
    DatabaseBuilder(poDatabase.get()).m_fn_vInitDivision();
    // The text is no picture, so any copy made by the second run would have replaced it.
    EXPECT_EQ(fnReadFile("Photos/a.tga"), "kept");
    // Only the time is changed, not the content: the variant becomes ten seconds newer than its
    // mirror copy, and that alone must cause a new copy. Ten seconds is also wide enough for file
    // systems with coarse time stamps.
    fs::last_write_time("Photos/Licence/a.tga", fs::last_write_time("../PreProcess/Photos/Licence/a.tga") + std::chrono::seconds(10));
    DatabaseBuilder(poDatabase.get()).m_fn_vInitDivision();
    EXPECT_EQ(fnFirstPixel("Photos/a.tga"), uiLicence);
}

TEST(DatabaseBuilderRiders, WithoutTheDefaultPictureTheRidersWithoutPhotoKeepTheirs)
{
    CRunFolder oRun;
    // The picture table has no rows, so the default 74 does not exist. Giving it out anyway would
    // leave the rider pointing at a missing picture, so his 0 has to stay.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_licence", {"IDlicence", "gene_sz_licensed", "gene_sz_unlicensed", "gene_i_licensed"}, {"1\tBrand\tGeneric\t1"})
            .m_fn_roTable("DYN_team", {"IDteam", "fkIDlicence_1", "fkIDlicence_2", "fkIDlicence_3"}, {"1\t1\t1\t1"})
            .m_fn_roTable("STA_TGA", {"IDTGA", "gene_sz_file"}, {})
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "gene_sz_lastname", "fkIDteam", "fkIDphoto"}, {"1\tBram\t1\t0"})
            .m_fn_poLoad();
    CReportsToLog oReports(true);
    LogCapture oLog;
    DatabaseBuilder(poDatabase.get()).m_fn_vInitDivision();
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDphoto, 1), 0);
    // The missing default is reported once, and the rider's own warning below still appears beside
    // it.
    EXPECT_EQ(oLog.m_fn_uiCount("the default photo 74 is not a picture"), 1u) << oLog.m_fn_strText();
    EXPECT_EQ(oLog.m_fn_uiCount("## licensed cyclist (Bram) has no photo ()"), 1u) << oLog.m_fn_strText();
}

TEST(DatabaseBuilderRiders, ChecksCountriesAndNormalizesTheProbabilities)
{
    // Rider 1 matches his national team's country and rider 2 does not. Rider 3 has no national
    // team and must not be reported, although his country 5 matches neither team.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("DYN_team", {"IDteam", "fkIDcountry", "gene_b_national"}, {"101\t1\t1", "102\t2\t1"})
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "fkIDcountry", "fkIDnationalteam"}, {"1\t1\t101", "2\t1\t102", "3\t5\t0"})
            .m_fn_roTable("STA_injury_label", {"IDinjury_label", "gene_lf_probabilities"}, {"1\t(2,1,1)", "2\t(3,0)", "3\t(0,0)", "4\t()"})
            .m_fn_poLoad();
    CReportsToLog oReports(false);
    LogCapture oLog;
    DatabaseBuilder oBuilder(poDatabase.get());
    oBuilder.m_fn_vCheckCountry();
    oBuilder.m_fn_vNormalizeProbabilityLists();
    EXPECT_EQ(oLog.m_fn_uiCount("country of cyclist and national team are different"), 1u) << oLog.m_fn_strText();
    // Three zeros are counted: one in the list (3,0) and two in (0,0). The empty list has no entry
    // to report.
    EXPECT_EQ(oLog.m_fn_uiCount("NULL probability found in '"), 3u) << oLog.m_fn_strText();
    // The first list adds up to 4, giving 2/4, 1/4 and 1/4. The list of zeros stays as it is,
    // since its sum cannot be divided by. These results are exact in binary, so the floats can be
    // compared for equality.
    const std::pair<int, std::vector<float>> aoLists[] = {{1, {0.5f, 0.25f, 0.25f}}, {2, {1.0f, 0.0f}}, {3, {0.0f, 0.0f}}, {4, {}}};
    DBS_CAccessor oList(poDatabase.get(), STA_injury_label_gene_lf_probabilities);
    for (const auto& [iRow, afExpected] : aoLists)
    {
        std::vector<float> afValues;
        for (int i = 0; i < oList.GetListSize(EROW_Key, iRow); ++i)
            afValues.push_back(oList.fListGet(EROW_Key, iRow, i));
        EXPECT_EQ(afValues, afExpected) << iRow;
    }
}

TEST(DatabaseBuilderRiders, NamesTheEquipmentByItsLicence)
{
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_licence", {"IDlicence", "gene_sz_licensed", "gene_sz_unlicensed", "gene_i_licensed"},
                          {"1\tReal Frame\tFrame\t1", "2\tReal Wheel\tWheel\t0"})
            .m_fn_roTable("STA_equipment", {"ID", "fkIDlicence", "gene_sz_name"}, {"91\t1\told", "96\t2\told", "119\t0\told", "120\t1\told"})
            .m_fn_poLoad();
    // The row is loaded with licence 1 and only then pointed at licence 9, for which the table has
    // no row. This is a different case from equipment 119, whose licence is 0, and it has its own
    // message.
    DBS_CAccessor(poDatabase.get(), STA_equipment_fkIDlicence).iSet(EROW_Key, 120, 9);
    CReportsToLog oReports(true);
    LogCapture oLog;
    DatabaseBuilder(poDatabase.get()).m_fn_vInitLicence();
    EXPECT_EQ(fnText(*poDatabase, STA_equipment_gene_sz_name, 91), "Real Frame");
    EXPECT_EQ(fnText(*poDatabase, STA_equipment_gene_sz_name, 96), "Wheel");
    // Where no licence can be found the old name stays and is not emptied.
    EXPECT_EQ(fnText(*poDatabase, STA_equipment_gene_sz_name, 119), "old");
    EXPECT_EQ(fnText(*poDatabase, STA_equipment_gene_sz_name, 120), "old");
    EXPECT_TRUE(oLog.m_fn_bContains("Equipment ID=119 has no licence string")) << oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains("equipment 120: licence 9 does not exist")) << oLog.m_fn_strText();
}

TEST(DatabaseBuilderRiders, GivesEveryTeamSixSelectionsOfTheDefaultEquipmentAndAHead)
{
    // The default frame, wheel and helmet with their right types. Heads 73 to 80 follow, and 81 is
    // entered as a frame so that a team can carry a head of the wrong type.
    std::vector<std::string> astrEquipment = {"91\t1", "96\t2", "119\t3"};
    for (int iHead = 73; iHead <= 80; ++iHead)
        astrEquipment.push_back(std::to_string(iHead) + "\t4");
    astrEquipment.push_back("81\t1"); // not a head
    // Team 5 has three sets in both lists and is left alone. Team 8's lists are incomplete and are
    // filled anew. Its old set 7 has another frame and another head, so a copy of it would be
    // noticed in the checks below.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("STA_type_equipment", {"IDtype_equipment", "gene_sz_name"}, g_astrEquipmentTypes)
            .m_fn_roTable("STA_equipment", {"ID", "fkIDtype_equipment"}, astrEquipment)
            .m_fn_roTable("DYN_equipment_set",
                          {"IDequipment_set", "fkIDequipment_frame", "fkIDequipment_front_wheel", "fkIDequipment_helmet",
                           "fkIDequipment_rear_wheel", "fkIDequipment_head"},
                          {"1\t91\t96\t119\t96\t77", "2\t91\t96\t119\t96\t77", "3\t91\t96\t119\t96\t77", "4\t91\t96\t119\t96\t77",
                           "5\t91\t96\t119\t96\t77", "6\t91\t96\t119\t96\t77", "7\t92\t96\t119\t96\t73"})
            .m_fn_roTable("DYN_team", {"IDteam", "fkIDequipment_head", "gene_li_equipment_road", "gene_li_equipment_tt"},
                          {"5\t77\t(1,3,5)\t(2,4,6)", // the world's selections: kept
                           "8\t81\t(7)\t()",          // a head that is not one
                           "9\t0\t()\t()"})           // position 2, no head
            .m_fn_poLoad();
    CReportsToLog oReports(false);
    LogCapture oLog;
    DatabaseBuilder(poDatabase.get()).m_fn_vInitEquipmentSelection();

    EXPECT_EQ(fnIntList(*poDatabase, DYN_team_gene_li_equipment_road, 5), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(fnIntList(*poDatabase, DYN_team_gene_li_equipment_tt, 5), (std::vector<int>{2, 4, 6}));
    // Counted from 0, team 9 is in position 2 of the table, and 73 plus 2 gives head 75.
    EXPECT_EQ(fnInt(*poDatabase, DYN_team_fkIDequipment_head, 9), 75);
    // The wrong head is reported but not replaced, and team 8's new sets below carry it too.
    EXPECT_EQ(fnInt(*poDatabase, DYN_team_fkIDequipment_head, 8), 81);
    EXPECT_TRUE(oLog.m_fn_bContains("Error : Cyclist Head ID81 is not a head.")) << oLog.m_fn_strText();
    EXPECT_EQ(oLog.m_fn_uiCount("Error : "), 1u) << oLog.m_fn_strText();
    const std::pair<int, int> aoHeads[] = {{8, 81}, {9, 75}};
    // Gathers the sets of both teams and both lists. An insertion that fails means a set is
    // shared, so that changing it for one selection would change another.
    std::set<int> oNewSets;
    for (const auto& [iTeam, iHead] : aoHeads)
        for (int iList : {DYN_team_gene_li_equipment_road, DYN_team_gene_li_equipment_tt})
        {
            const std::vector<int> aiSets = fnIntList(*poDatabase, iList, iTeam);
            ASSERT_EQ(aiSets.size(), 3u);
            for (int iSet : aiSets)
            {
                SCOPED_TRACE(iSet);
                EXPECT_GT(iSet, 7);
                EXPECT_TRUE(oNewSets.insert(iSet).second);
                EXPECT_EQ(fnInt(*poDatabase, DYN_equipment_set_fkIDequipment_frame, iSet), 91);
                EXPECT_EQ(fnInt(*poDatabase, DYN_equipment_set_fkIDequipment_helmet, iSet), 119);
                EXPECT_EQ(fnInt(*poDatabase, DYN_equipment_set_fkIDequipment_front_wheel, iSet), 96);
                EXPECT_EQ(fnInt(*poDatabase, DYN_equipment_set_fkIDequipment_rear_wheel, iSet), 96);
                EXPECT_EQ(fnInt(*poDatabase, DYN_equipment_set_fkIDequipment_head, iSet), iHead);
            }
        }
    // Two teams with two lists of three sets make the 12 new rows. Set 7 stays in the table
    // although team 8 no longer uses it.
    EXPECT_EQ(fnKeysOf(*poDatabase, DYN_equipment_set).size(), 7u + 12u);

    // The default equipment of another type is said.
    const auto poWrong = CWorkingText()
                             .m_fn_roTable("STA_type_equipment", {"IDtype_equipment", "gene_sz_name"}, g_astrEquipmentTypes)
                             .m_fn_roTable("STA_equipment", {"ID", "fkIDtype_equipment"}, {"91\t2", "96\t1", "119\t3"})
                             .m_fn_poLoad();
    LogCapture oWrongLog;
    DatabaseBuilder(poWrong.get()).m_fn_vInitEquipmentSelection();
    for (const char* szError : {"Error : Equipement ID91 is not a frame.", "Error : Equipement ID96 is not a front wheel.",
                                "Error : Equipement ID96 is not a rear wheel."})
        EXPECT_TRUE(oWrongLog.m_fn_bContains(szError)) << szError;
    EXPECT_FALSE(oWrongLog.m_fn_bContains("is not a helmet")) << oWrongLog.m_fn_strText();
}

TEST(DatabaseBuilderRiders, AgesAndContractsCountFromTheConfigurationsYear)
{
    // A function, because ages and contracts are written into the database and each zone needs an
    // untouched one.
    const auto fnLoad = [] {
        return CWorkingText()
            .m_fn_roTable("GAM_config", {"IDconfig", "gene_i_year"}, {"1\t2007"})
            .m_fn_roTable("DYN_team", {"IDteam", "gene_b_national"}, {"5\t0", "61\t0", "62\t0", "100\t1"})
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "fkIDteam", "gene_i_birth_year", "gene_i_age", "fkIDcontract_cyclist"},
                          {"1\t5\t1980\t0\t0", "2\t5\t1985\t0\t0", "3\t61\t1970\t0\t0", "4\t62\t1988\t0\t0", "5\t100\t1979\t0\t0",
                           "6\t5\t1990\t0\t0"})
            .m_fn_roTable("DYN_contract_cyclist",
                          {"IDcontract_cyclist", "fkIDcyclist", "fkIDteam", "finan_f_salary_band", "finan_f_salary", "gene_i_date_end",
                           "gene_i_date_start", "gene_i_flag"},
                          {"50\t1\t5\t0\t0\t0\t0\t0"})
            .m_fn_poLoad();
    };
    std::vector<std::int32_t> aiEnds;
    for (const char* szZone : {"UTC", "America/New_York", "Asia/Tokyo"})
    {
        SCOPED_TRACE(szZone);
        // Set before the database is loaded and put back at the end of each pass, so the zones do
        // not build on one another.
        CTimeZone oZone(szZone);
        const auto poDatabase = fnLoad();
        CRunSeed oSeed(9);
        DatabaseBuilder oBuilder(poDatabase.get());
        oBuilder.m_fn_vInitAge();
        oBuilder.m_fn_vInitCyclistsContracts();
        // The age is one less than the difference of the years: 2007 - 1980 - 1 = 26, and for
        // rider 6 it is 2007 - 1990 - 1 = 16.
        EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_gene_i_age, 1), 26);
        EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_gene_i_age, 6), 16);
        // The rider with a contract is given it; the teamless, the young free rider and the
        // national team's rider get none.
        EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDcontract_cyclist, 1), 50);
        for (int iRider : {3, 4, 5})
            EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDcontract_cyclist, iRider), 0) << iRider;
        // Contract 50 and one new contract each for riders 2 and 6.
        ASSERT_EQ(fnKeysOf(*poDatabase, DYN_contract_cyclist).size(), 3u);
        for (int iRider : {2, 6})
        {
            SCOPED_TRACE(iRider);
            const int iContract = fnInt(*poDatabase, DYN_cyclist_fkIDcontract_cyclist, iRider);
            // The ID serves as a key in the checks that follow, so a missing contract has to end
            // the test here.
            ASSERT_GT(iContract, 0);
            ASSERT_NE(iContract, 50);
            EXPECT_EQ(fnInt(*poDatabase, DYN_contract_cyclist_fkIDcyclist, iContract), iRider);
            EXPECT_EQ(fnInt(*poDatabase, DYN_contract_cyclist_fkIDteam, iContract), 5);
            EXPECT_EQ(fnInt(*poDatabase, DYN_contract_cyclist_gene_i_flag, iContract), 1);
            // The expected salary is asked of the event instead of being written down, so this
            // check does not depend on the formula. The comparison is exact, so the event must
            // still give the value that was stored.
            EXPECT_EQ(fnFloat(*poDatabase, DYN_contract_cyclist_finan_f_salary, iContract),
                      RegFire1(fn_poEvent_GetCyclistSalary(), iRider));
            EXPECT_EQ(fnFloat(*poDatabase, DYN_contract_cyclist_finan_f_salary_band, iContract),
                      RegFire1(fn_poEvent_GetCyclistSalaryBand(), iRider));
            // Contracts start on 1 December of the year before the configuration's. Noon UTC falls
            // on the same calendar day in all three zones: 7 in the morning in New York, 9 in the
            // evening in Tokyo.
            EXPECT_EQ(fnInt(*poDatabase, DYN_contract_cyclist_gene_i_date_start, iContract), fnNoon(2006, 12, 1));
            const std::int32_t iEnd = fnInt(*poDatabase, DYN_contract_cyclist_gene_i_date_end, iContract);
            // The end is 31 October of the configuration's year or of one of the two after it. The
            // draw decides, so the test accepts all three.
            EXPECT_TRUE(iEnd == fnNoon(2007, 10, 31) || iEnd == fnNoon(2008, 10, 31) || iEnd == fnNoon(2009, 10, 31)) << iEnd;
            aiEnds.push_back(iEnd);
        }
    }
    // The zone changes nothing: the same seed, the same dates.
    ASSERT_EQ(aiEnds.size(), 6u);
    // The ends are stored in pairs, rider 2 before rider 6, for UTC, New York and Tokyo in turn.
    // Index 0 against 2 compares rider 2 in UTC and New York, and 1 against 5 compares rider 6 in
    // UTC and Tokyo.
    EXPECT_EQ(aiEnds[0], aiEnds[2]);
    EXPECT_EQ(aiEnds[1], aiEnds[5]);
}

TEST(DatabaseBuilderRiders, CorrectsTheContractsWithAnotherTeamAndReportsPotentialsReached)
{
    // Only contract 1 disagrees with its rider's team. The stored total is 0 for all three riders,
    // so it cannot tell riders 1 and 2 apart, who have the same potential: the five values have to
    // be added up.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("DYN_team", {"IDteam", "gene_sz_name"}, {"5\tBlue Team", "6\tRed Team"})
            .m_fn_roTable("DYN_cyclist",
                          {"IDcyclist", "gene_sz_lastname", "gene_sz_firstname", "fkIDteam", "gene_i_potential", "gene_f_total_carac", "charac_f_plain",
                           "charac_f_mountain", "charac_f_hill", "charac_f_sprint", "charac_f_timetrial"},
                          {"1\tUllrich\tJan\t5\t1\t0\t61\t61\t61\t61\t61",   // 305: at his cap
                           "2\tPantani\tMarco\t6\t1\t0\t60\t60\t60\t60\t60",  // 300
                           "3\tZabel\tErik\t6\t8\t0\t80\t80\t80\t80\t80"})    // 400, under 420
            .m_fn_roTable("DYN_contract_cyclist", {"IDcontract_cyclist", "fkIDcyclist", "fkIDteam"}, {"1\t1\t6", "2\t2\t6", "3\t3\t6"})
            .m_fn_poLoad();
    // The stream is a temporary and closes at the end of the statement, so the old line is on disk
    // before the builder opens the file.
    std::ofstream("CheckDBErrors.txt") << "an old run's report\n";
    CReportsToLog oReports(false);
    LogCapture oLog;
    DatabaseBuilder oBuilder(poDatabase.get());
    oBuilder.m_fn_vCheckCyclistsContract();
    oBuilder.m_fn_vCheckCyclistsPotential();
    // Compared letter for letter with what the builder writes, its wording and spelling included,
    // so a change to either text has to be made in both places.
    const std::string strContract =
        "Problem with Jan Ullrich's contract : wrong team, corrected as it is in DYN_cyclist_fkIDteam (now his contract is with Blue Team)\n";
    const std::string strPotential = "Cyclist ID 1 (Jan Ullrich) has overpassed is potential\n";
    // The old line must be gone while both new ones are there in the order of the calls: the
    // second check adds to the report and does not start it again. The exact match also excludes
    // lines on riders 2 and 3.
    EXPECT_EQ(fnReadFile("CheckDBErrors.txt"), strContract + strPotential);
    EXPECT_EQ(fnInt(*poDatabase, DYN_contract_cyclist_fkIDteam, 1), 5);
    EXPECT_EQ(fnInt(*poDatabase, DYN_contract_cyclist_fkIDteam, 2), 6);
    // The report lines are the assertions' texts too.
    EXPECT_TRUE(oLog.m_fn_bContains(strContract.substr(0, strContract.size() - 1))) << oLog.m_fn_strText();
    EXPECT_TRUE(oLog.m_fn_bContains(strPotential.substr(0, strPotential.size() - 1))) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("Cyclist ID 2")) << oLog.m_fn_strText();
    EXPECT_FALSE(oLog.m_fn_bContains("Cyclist ID 3")) << oLog.m_fn_strText();
}

TEST(DatabaseBuilderRiders, WithoutTheConfigurationsYearAgesStayAndOnlyExistingContractsAreLinked)
{
    // There is no configuration row, so no year to count from. Rider 1 has a contract waiting to
    // be linked and rider 2 has none, which separates linking from making new ones.
    const auto poDatabase =
        CWorkingText()
            .m_fn_roTable("DYN_team", {"IDteam", "gene_b_national"}, {"5\t0"})
            .m_fn_roTable("DYN_cyclist", {"IDcyclist", "fkIDteam", "gene_i_birth_year", "gene_i_age", "fkIDcontract_cyclist"},
                          {"1\t5\t1980\t27\t0", "2\t5\t1985\t22\t0"})
            .m_fn_roTable("DYN_contract_cyclist", {"IDcontract_cyclist", "fkIDcyclist", "fkIDteam"}, {"50\t1\t5"})
            .m_fn_poLoad();
    CReportsToLog oReports(false);
    LogCapture oLog;
    DatabaseBuilder oBuilder(poDatabase.get());
    oBuilder.m_fn_vInitAge();
    oBuilder.m_fn_vInitCyclistsContracts();
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_gene_i_age, 1), 27);
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDcontract_cyclist, 1), 50);
    EXPECT_EQ(fnInt(*poDatabase, DYN_cyclist_fkIDcontract_cyclist, 2), 0);
    // A new contract would need dates derived from the year, so the table must still hold contract
    // 50 alone.
    EXPECT_EQ(fnKeysOf(*poDatabase, DYN_contract_cyclist), std::vector<int>{50});
    EXPECT_TRUE(oLog.m_fn_bContains("gives no current year")) << oLog.m_fn_strText();
}
