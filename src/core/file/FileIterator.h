// FileIterator: the sorted names of the files (or sub-folders) of a folder that match a
// Windows file mask, with a search by MD5 digest.
#pragma once

#include <string>
#include <vector>

enum FileIterator_EKind
{
    FileIterator_eKind_Files = 0,       // files of the folder
    FileIterator_eKind_Directories = 1, // sub-folders of the folder
    FileIterator_eKind_FilesDeep = 2,   // files of the folder and of all its sub-folders
};

class FileIterator
{
public:
    // _szPattern is a folder and a mask ("data/*.txt"); '*' and '?' match as Windows does,
    // without regard to case, and "*.*" matches every name. The names are sorted without
    // regard to case.
    FileIterator(const char* _szPattern, int _iKind);

    int m_fn_iGetNumFile() const { return static_cast<int>(m_vecFilenames.size()); }
    // The name at _iIndex (no folder); "" for an index out of range.
    const char* m_fn_szGetFile(int _iIndex) const;
    // The index of the first listed file whose digest is the 32-digit text _szMD5, or -1.
    // Names found in sub-folders are looked for in the top folder.
    int m_fn_iFindFileByMD5(const char* _szMD5, int _iLocation) const;
    // The newest last-write time of the files listed, in seconds since 1970; 0 when none.
    long long m_fn_llGetNewestWriteTime() const { return m_llNewestWriteTime; }

private:
    void m_fn_vList(const std::string& _strDirectory, const std::string& _strMask, int _iKind);

    long long m_llNewestWriteTime = 0;
    std::vector<std::string> m_vecFilenames;
    std::string m_strPattern;
};

// True when _szName matches the Windows file mask _szMask.
bool File_fnMatchMask(const char* _szMask, const char* _szName);
