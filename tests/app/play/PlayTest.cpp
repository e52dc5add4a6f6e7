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

// Not run yet: the two games part from their start. The day turns run the same processes in the
// same order, but the menus' career asks its player's team's invitations at the start (the
// headless career leaves that team to the computer's rules), so the rows of the teams' races,
// the weather drawn and from there every result differ.
TEST(Play, DISABLED_Passive)
{
    NullHarnessDisplay oDisplay;
    fnPlayPassiveLife(oDisplay, "null");
}

TEST(Play, DamagedSave)
{
    NullHarnessDisplay oDisplay;
    fnPlayDamagedSaveLife(oDisplay);
}
