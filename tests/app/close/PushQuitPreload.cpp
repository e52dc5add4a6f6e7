// Preloaded into the program by the tests that run it (LD_PRELOAD): the desktop's request to end
// the program, pushed into SDL's event queue as the desktop gives it (SDL_QUIT) each time the file
// the variable VZV_PUSH_QUIT_FILE names appears; the file is removed as the event is pushed. The
// program reads it with its next events: nothing else of the program changes.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" int SDL_PollEvent(SDL_Event* _poEvent)
{
    using tdfnPollEvent = int (*)(SDL_Event*);
    static const tdfnPollEvent s_pfnPollEvent = reinterpret_cast<tdfnPollEvent>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    static const char* const s_szTrigger = std::getenv("VZV_PUSH_QUIT_FILE");
    if (s_szTrigger != nullptr && std::remove(s_szTrigger) == 0)
    {
        SDL_Event oQuit{};
        oQuit.type = SDL_QUIT;
        SDL_PushEvent(&oQuit);
    }
    return s_pfnPollEvent != nullptr ? s_pfnPollEvent(_poEvent) : 0;
}
