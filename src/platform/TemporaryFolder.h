// Folders of a run's own under the system's temporary folder: what tests, tools and benchmarks
// write in when their files need not outlive them. Each is made by mkdtemp under $TMPDIR (or
// /tmp), so no other call, process or user is ever handed the same one, and nothing a former
// run left there can be mistaken for its content.
#pragma once

#include <string>
#include <string_view>

// The temporary folder: $TMPDIR when it is set, /tmp otherwise.
std::string Plat_fnGetTemporaryRoot();

// A new, empty folder "<root>/<label>-XXXXXX", readable by its owner only. The label keeps its
// letters, digits, '.', '_' and '-' (anything else, a '/' above all, becomes '_') and at most 96
// of them. Its path, or empty with the path tried and the reason in *_pstrError.
std::string Plat_fnMakeTemporaryFolder(std::string_view _oLabel, std::string* _pstrError);

// A folder made by Plat_fnMakeTemporaryFolder and removed with all it holds when the object
// goes, unless it was kept (a test that failed keeps its files to be looked at).
class Plat_CTemporaryFolder
{
public:
    // Whether it could be made: m_fn_strGetError says why not.
    explicit Plat_CTemporaryFolder(std::string_view _oLabel);
    ~Plat_CTemporaryFolder();
    Plat_CTemporaryFolder(const Plat_CTemporaryFolder&) = delete;
    Plat_CTemporaryFolder& operator=(const Plat_CTemporaryFolder&) = delete;

    bool m_fn_bIsMade() const { return !m_strPath.empty(); }
    // The folder's absolute path, without a trailing '/'; empty when it could not be made.
    const std::string& m_fn_strGetPath() const { return m_strPath; }
    // The path tried and the reason, when it could not be made.
    const std::string& m_fn_strGetError() const { return m_strError; }
    // Leaves the folder and its files in place when the object goes.
    void m_fn_vKeep() { m_bKeep = true; }

private:
    std::string m_strPath;
    std::string m_strError;
    bool m_bKeep = false;
};
