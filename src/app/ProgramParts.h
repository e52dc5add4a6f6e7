// What the program's run lends a caller that watches it (the test harness).
#pragma once

class DBS_CDatabaseData;
class Game_Vazuvav;
class Gui_CVMManager;
class Gui_CWindowManager;
class VM_CParser;

// The running program's parts a test looks at and drives, lent while its main loop runs.
struct App_SProgramParts
{
    VM_CParser* m_poParser = nullptr;
    Game_Vazuvav* m_poGame = nullptr;
    Gui_CWindowManager* m_poGuiManager = nullptr;
    Gui_CVMManager* m_poGui = nullptr;
    DBS_CDatabaseData* m_poLocalDatabase = nullptr;
};
