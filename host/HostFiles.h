#pragma once
// File-system services of the host that the runner needs before its file layer.

// Folder of the running executable, ending in '/'; "" when it cannot be found.
const char* Host_ProgramFolder();
// True when path names an existing regular file.
bool Host_FileExists(const char* path);
