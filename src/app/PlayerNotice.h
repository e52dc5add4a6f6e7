// What a player must know of a run that did not go as he asked (its profile in use, its
// installation missing or damaged, a graphics card the renderer cannot start on): said where he
// looks. A player who starts the game from a desktop sees no terminal: a run with a window tells
// him in a message box too, through the platform's one hook (a dialog on a display someone sees,
// the text on the error stream otherwise, an injected answer in tests).
#pragma once

#include "platform/MessageBox.h"

#include <cstddef>
#include <string>

// The largest number of files one box names; the others are counted ("and N more").
constexpr std::size_t App_g_uiMaxNamedFiles = 12;

// Tells the player of a problem: "<product>: <text>" as one line on the error stream, the text
// in the run log when it runs, and, when _bBox, in a box of that style titled with the product.
void App_fnTellPlayer(const std::string& _strProduct, const std::string& _strText, bool _bBox,
                      unsigned _uiStyle = Plat_eMB_OK | Plat_eMB_IconError);

// The installation files noted as unloaded from the *_puiTold-th on (core/file/InstallationFiles.h):
// each named in the run log, and all of them in one warning box when _bBox; *_puiTold then
// counts them all. Nothing when none was noted since.
void App_fnTellUnloadedFiles(const std::string& _strProduct, std::size_t* _puiTold, bool _bBox);

// The box's text for the files noted from the _uiFrom-th on; empty when there is none.
std::string App_fnUnloadedFilesText(std::size_t _uiFrom);
