// The build-information record: the few switches and texts that differ between builds of the
// same program, read at start-up from the build file installed with it ("./DomeLights/
// DL_Average.nif", an XML document despite its name: its root's first element carries them).
// One program-wide record, from start-up to shutdown.
#pragma once

#include <string>

struct CBuildInfo
{
    bool m_bAso = true;
    // Set: the advertising kit is never turned off by the stage rules.
    bool m_bRadAll = false;
    // Always set: handed to the advertising kit when it starts.
    bool m_bAdvertising = true;
    std::string m_strDistributor = "Vazuvav";
    std::string m_strVersionInfo = "goldmaster";

    // The build file, relative to the installation folder.
    static constexpr const char* s_szFile = "./DomeLights/DL_Average.nif";

    // Creates the record with its defaults and reads the build file (_szFile, the installed one
    // by default); does nothing when the record exists. A missing file keeps the defaults; one
    // that does not parse keeps them too and is reported.
    static void m_fn_vCreateBuildInfo(const char* _szFile = s_szFile);
    // Frees the record (shutdown); nothing when there is none.
    static void m_fn_vFreeBuildInfo();
};

// The record; null before start-up created it or after shutdown freed it.
const CBuildInfo* fn_poGetBuildInfo();

// 1 when the file can be opened for reading (it is closed again at once), else 0.
bool fn_bFileExists(const char* _szPath);
