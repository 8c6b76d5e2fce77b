#include "Files/Graphics_API/GpuDevice.h"

const HostGpuDevice* g_pGpuDevice = nullptr;

void Gpu_SetDevice(const HostGpuDevice* device) { g_pGpuDevice = device; }
