#include "wallpaper/wallpaper_network.h"

#include "Files/Code/Console.h"

void WallpaperNetwork_Init() {
  Console_DebugPrintf("Live wallpaper is not supported on this platform: no companion link is made\n");
}

NetworkManager* GetWallpaperNetworkManager() { return nullptr; }
