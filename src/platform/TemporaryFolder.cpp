// Folders of a run's own under the temporary folder, made by mkdtemp.
#include "platform/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t g_uiMaxLabelLength = 96;

} // namespace

std::string Plat_fnGetTemporaryRoot()
{
    // A TMPDIR that names no folder is not passed over for /tmp: what asked for it is told, and
    // nothing is written where it did not ask.
    const char* szRoot = std::getenv("TMPDIR");
    if (szRoot == nullptr || *szRoot == '\0')
        return "/tmp";
    std::string strRoot = szRoot;
    while (strRoot.size() > 1 && strRoot.back() == '/')
        strRoot.pop_back();
    return strRoot;
}

std::string Plat_fnMakeTemporaryFolder(std::string_view _oLabel, std::string* _pstrError)
{
    std::string strLabel;
    for (const char c : _oLabel.substr(0, g_uiMaxLabelLength))
    {
        const bool bKept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        strLabel += bKept ? c : '_';
    }
    // A label of dots alone would name the folder above.
    if (strLabel.empty() || strLabel.find_first_not_of('.') == std::string::npos)
        strLabel = "scratch" + strLabel;
    const std::string strTemplate = Plat_fnGetTemporaryRoot() + "/" + strLabel + "-XXXXXX";
    std::vector<char> acPath(strTemplate.begin(), strTemplate.end());
    acPath.push_back('\0');
    if (mkdtemp(acPath.data()) == nullptr)
    {
        const int iErrno = errno;
        if (_pstrError != nullptr)
            *_pstrError = "cannot make the folder " + strTemplate + ": " + std::strerror(iErrno);
        return std::string();
    }
    std::error_code oError;
    const std::filesystem::path oAbsolute = std::filesystem::absolute(acPath.data(), oError);
    return oError ? std::string(acPath.data()) : oAbsolute.string();
}

Plat_CTemporaryFolder::Plat_CTemporaryFolder(std::string_view _oLabel)
{
    // In the body: the error is a member declared after the path.
    m_strPath = Plat_fnMakeTemporaryFolder(_oLabel, &m_strError);
}

Plat_CTemporaryFolder::~Plat_CTemporaryFolder()
{
    if (m_strPath.empty() || m_bKeep)
        return;
    std::error_code oError;
    if (std::filesystem::remove_all(m_strPath, oError) != static_cast<std::uintmax_t>(-1) && !oError)
        return;
    // Whoever wrote in it may have taken the rights away (a read-only folder under test): they
    // come back to the owner, and the removal is tried once more.
    namespace fs = std::filesystem;
    fs::permissions(m_strPath, fs::perms::owner_all, fs::perm_options::add, oError);
    for (fs::recursive_directory_iterator it(m_strPath, oError), itEnd; !oError && it != itEnd; it.increment(oError))
        if (it->is_directory(oError))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, oError);
    fs::remove_all(m_strPath, oError);
}
