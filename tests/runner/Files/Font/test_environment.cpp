#include "fixtures/ScriptNames.h"

// Installed before any test runs (static initialisation of this suite).
static const bool s_installed = (kwtest::InstallScriptNamesListener(), true);
