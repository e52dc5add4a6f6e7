// The video memory of the display adapters, as the option detection asks for it. The driver
// knows best, but only while a drawing context is current: the GL device installs its query
// when it makes one. Without an answer from it, the memory files the kernel's drivers publish
// for each card stand in; a machine that says nothing has 0.
#pragma once

#include <cstdint>
#include <string>

// The driver's answer in bytes, 0 when it has none.
using Plat_PFNVideoMemoryQuery = std::uint64_t (*)();

// Installs the driver's query (null: none); answers the previous one.
Plat_PFNVideoMemoryQuery Plat_fnSetVideoMemoryQuery(Plat_PFNVideoMemoryQuery _pfnQuery);

// The largest video memory of the adapters in bytes: the driver's answer, else the cards'
// memory files below the folder of the kernel's display devices, else 0.
std::uint64_t Plat_fnGetVideoMemoryBytes(const std::string& _strDeviceFolder = "/sys/class/drm");

// The largest "mem_info_vram_total" (bytes) of the cards "card<N>/device/" below the folder;
// 0 when none can be read.
std::uint64_t Plat_fnReadVideoMemoryFiles(const std::string& _strDeviceFolder);
