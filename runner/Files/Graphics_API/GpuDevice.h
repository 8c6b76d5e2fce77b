#pragma once
// The GPU device the graphics layer talks to: the GL device of the host, or whatever a
// test put in its place (a recording device). There is always one. Game thread only.
#include "host/HostGpu.h"

extern const HostGpuDevice* g_pGpuDevice;  // null: the GL device

inline const HostGpuDevice& Gpu() { return g_pGpuDevice ? *g_pGpuDevice : *Host_GLDevice(); }
// Puts a device in place of the GL one (null: the GL one again). The caller keeps it
// alive while it is in use.
void Gpu_SetDevice(const HostGpuDevice* device);
