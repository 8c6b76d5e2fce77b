#pragma once
// The live-wallpaper companion link. This platform has no live-wallpaper host, so the
// link is never made: -wallpaper logs that once and the game runs on as a window.

class NetworkManager;

// Start-up in wallpaper mode.
void WallpaperNetwork_Init();
// The process's link: always null here.
NetworkManager* GetWallpaperNetworkManager();
