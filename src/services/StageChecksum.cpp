// The scrambled checksum of a stage description file.
#include "services/StageChecksum.h"

#include "core/file/File.h"

// Reads a stage file's MD5 text and combines it with a repeating key. Exclusive-or undoes itself,
// so scrambling the result again gives the digest back.
std::string Svc_fnScrambleStageDigest(std::string_view _oDigest)
{
    std::string strScrambled;
    strScrambled.reserve(_oDigest.size());
    for (std::size_t i = 0; i < _oDigest.size(); ++i)
    {
        // Character 5 takes key byte 1, as 5 % 4 is 1.
        const char c = static_cast<char>(_oDigest[i] ^ Svc_g_acStageChecksumKey[i % sizeof(Svc_g_acStageChecksumKey)]);
        if (c == '\0')
            break;
        strScrambled += c;
    }
    return strScrambled;
}

std::string Svc_fnGetStageChecksum(const std::string& _strPath)
{
    C_File oFile;
    if (oFile.m_fn_eOpen(_strPath.c_str(), C_File_eMode_READ_BINARY) != C_File_eError_OK)
        return std::string();
    // Room for 32 characters and the terminator.
    char szDigest[33] = {};
    oFile.m_fn_vGetMD5(szDigest);
    oFile.m_fn_eClose();
    return Svc_fnScrambleStageDigest(szDigest);
}
