// Temporary files beside the files they replace, copies through them, and the removal of those
// that crashed or killed processes left behind.
#include "core/file/TemporaryFile.h"

#include "core/basic/Format.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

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

// Copies the bytes of _strSource into a new file at _strTarget, with the source's permissions;
// 0, or the errno of the first step that failed (the file system's own: a full disk is ENOSPC).
int fnCopyFile(const std::string& _strSource, const std::string& _strTarget)
{
    const int iSource = open(_strSource.c_str(), O_RDONLY | O_CLOEXEC);
    if (iSource < 0)
        return errno;
    struct stat oStat = {};
    if (fstat(iSource, &oStat) != 0)
    {
        const int iError = errno;
        close(iSource);
        return iError;
    }
    const int iTarget = open(_strTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, oStat.st_mode & 0777);
    if (iTarget < 0)
    {
        const int iError = errno;
        close(iSource);
        return iError;
    }
    int iError = 0;
    std::vector<char> acBuffer(1 << 16);
    while (iError == 0)
    {
        const ssize_t iRead = read(iSource, acBuffer.data(), acBuffer.size());
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
        {
            iError = iRead < 0 ? errno : 0;
            break;
        }
        for (ssize_t iWritten = 0; iWritten < iRead && iError == 0;)
        {
            const ssize_t iPart = write(iTarget, acBuffer.data() + iWritten, static_cast<std::size_t>(iRead - iWritten));
            if (iPart < 0 && errno != EINTR)
                iError = errno;
            else if (iPart > 0)
                iWritten += iPart;
        }
    }
    close(iSource);
    // Some file systems tell of a full disk only when the file is closed.
    if (close(iTarget) != 0 && iError == 0)
        iError = errno;
    return iError;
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
    std::error_code oError;
    if (fs::is_directory(strDestination, oError))
    {
        if (_pstrError != nullptr)
            *_pstrError = strDestination + " is a folder: no file can replace it";
        return false;
    }
    const std::string strTemporary = File_fnTemporaryPath(strDestination);
    const int iError = fnCopyFile(strSource, strTemporary);
    if (iError == 0)
    {
        fs::rename(strTemporary, strDestination, oError);
        if (!oError)
            return true;
    }
    if (_pstrError != nullptr)
    {
        // A full disk is said as such: it is what the player can mend.
        if (iError == ENOSPC || iError == EDQUOT)
            *_pstrError = "the disk holding " + strDestination + " is full (" + (iError == ENOSPC ? "ENOSPC" : "EDQUOT") +
                          "): " + std::strerror(iError);
        else
            *_pstrError = (iError != 0 ? std::string(std::strerror(iError)) : oError.message()) + " (" + strDestination + ")";
    }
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
