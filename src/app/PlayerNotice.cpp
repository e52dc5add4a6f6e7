// The player told of a run that did not go as he asked: the error stream, the run log, a box.
#include "app/PlayerNotice.h"

#include "core/basic/Log.h"
#include "core/file/InstallationFiles.h"
#include "platform/CodePage.h"

#include <cstdio>
#include <vector>

void App_fnTellPlayer(const std::string& _strProduct, const std::string& _strText, bool _bBox, unsigned _uiStyle)
{
    // One line on the terminal, whatever line breaks the box's text holds.
    std::string strLine = _strText;
    for (char& c : strLine)
        if (c == '\n')
            c = ' ';
    std::fprintf(stderr, "%s: %s\n", _strProduct.c_str(), Plat_fnCp1252ToUtf8(strLine).c_str());
    std::fflush(stderr);
    if (Log_fnIsStarted())
    {
        Log_fnText(strLine);
        Log_fnFlush();
    }
    if (_bBox)
        Plat_fnMessageBox(_strProduct.c_str(), _strText.c_str(), _uiStyle);
}

std::string App_fnUnloadedFilesText(std::size_t _uiFrom)
{
    const std::string strFiles = File_fnDescribeUnloadedFiles(_uiFrom, App_g_uiMaxNamedFiles);
    if (strFiles.empty())
        return "";
    return "Some files of the game's installation could not be loaded (missing or damaged). The game goes on "
           "without them, as well as it can:\n\n" +
           strFiles + "\nInstalling the game again brings them back.";
}

void App_fnTellUnloadedFiles(const std::string& _strProduct, std::size_t* _puiTold, bool _bBox)
{
    const std::vector<File_SUnloadedFile> aoFiles = File_fnGetUnloadedInstallationFiles();
    if (*_puiTold >= aoFiles.size())
        return;
    // Every file in the log; the box names the first ones.
    for (std::size_t i = *_puiTold; i < aoFiles.size() && Log_fnIsStarted(); ++i)
        Log_fnText("The installation's " + aoFiles[i].m_strKind + " " + aoFiles[i].m_strPath +
                   " could not be loaded: what needed it goes on without it");
    const std::string strText = App_fnUnloadedFilesText(*_puiTold);
    *_puiTold = aoFiles.size();
    if (Log_fnIsStarted())
        Log_fnFlush();
    if (_bBox)
        Plat_fnMessageBox(_strProduct.c_str(), strText.c_str(), Plat_eMB_OK | Plat_eMB_IconWarning);
}
