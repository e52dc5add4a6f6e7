// Temporary files beside the files they replace, copies through them, and the removal of those
// that crashed or killed processes left behind.
#include "core/file/TemporaryFile.h"

#include "core/basic/Format.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_iTemporarySequence{0};

// The whole text as a decimal number; false for anything else.
bool fnParseNumber(std::string_view _oText, long long* _pllValue)
{
    if (_oText.empty())
        return false;
    const std::from_chars_result oResult = std::from_chars(_oText.data(), _oText.data() + _oText.size(), *_pllValue);
    return oResult.ec == std::errc() && oResult.ptr == _oText.data() + _oText.size();
}

// The process id in a temporary file's name, or 0 when the name is no temporary file's.
long long fnTemporaryFileProcess(std::string_view _oName)
{
    static constexpr std::string_view s_oSuffix = ".tmp";
    if (_oName.size() <= s_oSuffix.size() || _oName.substr(_oName.size() - s_oSuffix.size()) != s_oSuffix)
        return 0;
    std::string_view oStem = _oName.substr(0, _oName.size() - s_oSuffix.size());
    long long llProcess = 0;
    long long llSequence = 0;
    // "<file>.<pid>.<n>"
    const std::size_t uiLastDot = oStem.rfind('.');
    if (uiLastDot != std::string_view::npos && uiLastDot > 0)
    {
        const std::size_t uiDot = oStem.rfind('.', uiLastDot - 1);
        if (uiDot != std::string_view::npos && uiDot > 0 && fnParseNumber(oStem.substr(uiLastDot + 1), &llSequence) &&
            fnParseNumber(oStem.substr(uiDot + 1, uiLastDot - uiDot - 1), &llProcess))
            return llProcess;
    }
    // "compress_<pid>_<n>" and "decompress_<pid>_<n>"
    for (std::string_view oPrefix : {std::string_view("compress_"), std::string_view("decompress_")})
    {
        if (oStem.substr(0, oPrefix.size()) != oPrefix)
            continue;
        const std::string_view oNumbers = oStem.substr(oPrefix.size());
        const std::size_t uiUnderscore = oNumbers.find('_');
        if (uiUnderscore != std::string_view::npos && fnParseNumber(oNumbers.substr(0, uiUnderscore), &llProcess) &&
            fnParseNumber(oNumbers.substr(uiUnderscore + 1), &llSequence))
            return llProcess;
    }
    return 0;
}

bool fnIsProcessGone(long long _llProcess)
{
    if (_llProcess <= 0 || _llProcess > INT32_MAX)
        return false;
    return kill(static_cast<pid_t>(_llProcess), 0) != 0 && errno == ESRCH;
}

} // namespace

std::string File_fnTemporaryPath(const std::string& _strFile)
{
    return Basic_fnFormatStd("%s.%d.%d.tmp", _strFile.c_str(), static_cast<int>(getpid()), ++g_iTemporarySequence);
}

bool File_fnIsRegularFile(const std::string& _strPath)
{
    std::error_code oError;
    return fs::is_regular_file(Plat_fnResolvePath(_strPath), oError);
}

bool File_fnCopyReplacing(const std::string& _strSource, const std::string& _strDestination, std::string* _pstrError)
{
    const std::string strSource = Plat_fnResolvePath(_strSource);
    const std::string strDestination = Plat_fnResolvePath(_strDestination);
    // Copying from a pipe or a device could wait forever.
    if (!File_fnIsRegularFile(strSource))
    {
        if (_pstrError != nullptr)
            *_pstrError = strSource + " is not a regular file";
        return false;
    }
    const std::string strTemporary = File_fnTemporaryPath(strDestination);
    std::error_code oError;
    fs::copy_file(strSource, strTemporary, fs::copy_options::overwrite_existing, oError);
    if (!oError)
        fs::rename(strTemporary, strDestination, oError);
    if (!oError)
        return true;
    if (_pstrError != nullptr)
        *_pstrError = oError.message();
    fs::remove(strTemporary, oError);
    return false;
}

int File_fnRemoveStaleTemporaryFiles(const std::string& _strFolder)
{
    int iRemoved = 0;
    std::error_code oError;
    for (fs::directory_iterator oEntry(Plat_fnResolvePath(_strFolder), oError), oEnd; !oError && oEntry != oEnd;
         oEntry.increment(oError))
    {
        const long long llProcess = fnTemporaryFileProcess(oEntry->path().filename().string());
        if (llProcess == 0 || llProcess == getpid() || !fnIsProcessGone(llProcess))
            continue;
        std::error_code oStatusError;
        if (!oEntry->is_directory(oStatusError) && fs::remove(oEntry->path(), oStatusError))
            ++iRemoved;
    }
    return iRemoved;
}
