// Test support: an Ogg Vorbis file read whole by the sound library's reader.
#pragma once

#include "devices/audio/SoundDecoder.h"
#include "devices/audio/SoundSample.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The frames of an Ogg file; no frames when the reader refuses it.
inline Plat_SSoundPcm fnDecodeOggFile(const std::string& _strPath)
{
    std::ifstream oFile(_strPath, std::ios::binary);
    auto poImage = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(oFile),
                                                               std::istreambuf_iterator<char>());
    int iError = 0;
    std::unique_ptr<Plat_CSoundDecoder> poDecoder = Plat_fnOpenOggVorbisDecoder(poImage, _strPath.c_str(), &iError);
    Plat_SSoundPcm oPcm;
    if (poDecoder == nullptr)
        return oPcm;
    oPcm.m_iRate = poDecoder->m_fn_iGetRate();
    oPcm.m_iChannels = poDecoder->m_fn_iGetChannels();
    std::vector<std::int16_t> asBuffer(4096 * static_cast<std::size_t>(oPcm.m_iChannels));
    int iRead;
    while ((iRead = poDecoder->m_fn_iRead(asBuffer.data(), 4096)) > 0)
        oPcm.m_asSamples.insert(oPcm.m_asSamples.end(), asBuffer.begin(), asBuffer.begin() + iRead * oPcm.m_iChannels);
    return oPcm;
}
