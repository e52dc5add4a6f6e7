// A player's game in two lives of the program on the real devices (SDL's offscreen driver, the
// sound's loopback output), a frame kept for every step: the career begun through the menus,
// played for thirty days and saved; then loaded and played on.
#include "PlayWalk.h"

TEST(PlayDisplay, Career)
{
    RealHarnessDisplay oDisplay;
    fnPlayCareerLife(oDisplay, "display");
}

TEST(PlayDisplay, Resume)
{
    RealHarnessDisplay oDisplay;
    fnPlayResumeLife(oDisplay, "display");
}
