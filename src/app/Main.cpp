// The executable: the program's entry on the system's display, renderer and sound output.
#include "app/Program.h"

#include "devices/audio/real/SoundMixerDevice.h"
#include "devices/gl/real/GlDisplayProbe.h"
#include "devices/gl/real/GlGpuDevice.h"
#include "devices/video/Windows.h"
#include "devices/video/real/SdlVideoDevice.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class SSystemDevices final : public App_IProgramDevices
{
public:
    void m_fn_vOpenDisplay() override { m_poDisplay = std::make_unique<Plat_CSdlVideoDevice>(); }
    void m_fn_vCloseDisplay() override { m_poDisplay.reset(); }

    // The system's renderer on the game's window (a GL 3.3 core context) and its sound output.
    Game_Vazuvav::SRendererServices m_fn_oGetRendererServices() override
    {
        Plat_CSdlVideoDevice& roDisplay = *m_poDisplay;
        Game_Vazuvav::SRendererServices oServices;
        oServices.m_fnCreateRenderer = [&roDisplay](const Game_Vazuvav::SRendererRequest& _roRequest) -> std::unique_ptr<Plat_CGpuDevice> {
            // The window's frame is made without multisampling: a request for samples is refused,
            // and the start asks again without them.
            if (_roRequest.m_oSettings.m_iMultisamples > 1)
                return nullptr;
            // The render window is a child of the main window: the context is made on the system
            // window they share.
            Plat_HWindow hWindow = _roRequest.m_hWindow;
            while (roDisplay.m_fn_poGetNativeWindow(hWindow) == nullptr && Plat_fnGetParent(hWindow) != nullptr)
                hWindow = Plat_fnGetParent(hWindow);
            return Plat_CGlGpuDevice::m_fn_poCreate(roDisplay.m_fn_poGetNativeWindow(hWindow));
        };
        oServices.m_fnCreateSoundOutput = [] { return Plat_fnNewDeviceSoundOutput(); };
        oServices.m_fnProbeDisplay = [] { return Plat_fnProbeGlDisplay(); };
        return oServices;
    }

private:
    std::unique_ptr<Plat_CSdlVideoDevice> m_poDisplay;
};

// A variable's value, "" when it is not set.
std::string fnVariable(const char* _szName)
{
    const char* szValue = std::getenv(_szName);
    return szValue != nullptr ? szValue : "";
}

} // namespace

int main(int _iArgc, char** _aszArgv)
{
    App_SProgramSetup oSetup;
    oSetup.m_strVersion = VZV_VERSION;
    std::error_code oError;
    oSetup.m_oInstallPlaces.m_strStartFolder = std::filesystem::current_path(oError).string();
    const std::filesystem::path oExecutable = std::filesystem::read_symlink("/proc/self/exe", oError);
    if (!oError)
        oSetup.m_oInstallPlaces.m_strExecutableFolder = oExecutable.parent_path().string();
    oSetup.m_oInstallPlaces.m_strVariable = fnVariable("VZV_INSTALL_DIR");
    oSetup.m_oInstallPlaces.m_strBuiltIn = VZV_DEFAULT_INSTALL_DIR;
    oSetup.m_strScriptsVariable = fnVariable("VZV_SCRIPTS_DIR");
    oSetup.m_strBuiltInScriptsFolder = VZV_DEFAULT_SCRIPTS_DIR;
    SSystemDevices oDevices;
    return App_fnRunProgram(std::vector<std::string>(_aszArgv + 1, _aszArgv + _iArgc), oSetup, oDevices);
}
