// Until the save-area file layer exists, no file can be read through it.
#include "Files/IO/LoadSave.h"

char* LoadSave_ReadSaveFile(const char*, int32_t*) { return nullptr; }
char* LoadSave_ReadBundleFile(const char*, int32_t*) { return nullptr; }
