// A player's game in two lives of the program on the null devices: the career begun through the
// menus, played for thirty days and saved; then loaded and played on.
#include "PlayWalk.h"

TEST(Play, Career)
{
    NullHarnessDisplay oDisplay;
    fnPlayCareerLife(oDisplay, "null");
}

TEST(Play, Resume)
{
    NullHarnessDisplay oDisplay;
    fnPlayResumeLife(oDisplay, "null");
}

// A player who only goes on plays the headless career: the same game database after 30 days.
TEST(Play, Passive)
{
    NullHarnessDisplay oDisplay;
    fnPlayPassiveLife(oDisplay, "null");
}

TEST(Play, DamagedSave)
{
    NullHarnessDisplay oDisplay;
    fnPlayDamagedSaveLife(oDisplay);
}
