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

// SDL offers no video driver of that name: no window can be made.
TEST(PlayDisplay, NoWindow)
{
    const char* szDriver = std::getenv("SDL_VIDEODRIVER");
    const std::string strDriver = szDriver != nullptr ? szDriver : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    RealHarnessDisplay oDisplay;
    fnPlayNoWindowLife(oDisplay);
    if (szDriver != nullptr)
        setenv("SDL_VIDEODRIVER", strDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
