// The scrambled checksum of a stage file: never a zero byte, the digest back by the key, and
// nothing for a file that is not there.
#include "services/StageChecksum.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

// Scrambling is an exclusive or with a key of four bytes that repeats along the digest. A byte
// becomes zero exactly when the digit equals the key byte at its place, so all sixteen digits are
// tried at all places.
TEST(StageChecksum, NoHexadecimalDigitAtAnyPlaceScramblesToZeroAndTheKeyGivesItBack)
{
    const std::string strDigits = "0123456789abcdef";
    for (std::size_t uiPlace = 0; uiPlace < Svc_g_uiStageChecksumSize; ++uiPlace)
        for (char cDigit : strDigits)
        {
            std::string strDigest(Svc_g_uiStageChecksumSize, '0');
            strDigest[uiPlace] = cDigit;
            const std::string strScrambled = Svc_fnScrambleStageDigest(strDigest);
            ASSERT_EQ(strScrambled.size(), Svc_g_uiStageChecksumSize) << uiPlace << " " << cDigit;
            // Applying the same key a second time undoes the first, so the digest must come back
            // digit by digit.
            for (std::size_t i = 0; i < strScrambled.size(); ++i)
                EXPECT_EQ(static_cast<char>(strScrambled[i] ^ Svc_g_acStageChecksumKey[i % 4]), strDigest[i]);
        }
}

TEST(StageChecksum, OfAFileIsItsDigestScrambledAndOfNoFileNothing)
{
    struct SCase
    {
        const char* m_szContent;
        const char* m_szDigest;
    };
    // These are the MD5 digests of the contents in lower-case hexadecimal. An empty file has a
    // digest of its own, unlike a missing one, which gives an empty text.
    const SCase aoCases[] = {
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
    };
    for (const SCase& roCase : aoCases)
    {
        // Binary mode keeps the bytes as they are, and truncating removes what a longer content
        // left before.
        std::ofstream("stage.xml", std::ios::binary | std::ios::trunc) << roCase.m_szContent;
        EXPECT_EQ(Svc_fnGetStageChecksum("stage.xml"), Svc_fnScrambleStageDigest(roCase.m_szDigest)) << roCase.m_szContent;
    }
    EXPECT_EQ(Svc_fnGetStageChecksum("missing.xml"), "");
}
