#pragma once
// The extension functions compiled into the runner. A game's data file declares
// packages whose functions live in native libraries; this runner never loads a
// library named by a data file, options file or script. Instead every package it
// supports contributes its functions here, under the package name and the export
// name the package declares, and preparation binds the declared functions to them.
#include <cstddef>

#include "Files/Code/CallFrame.h"

struct QXRunnerInterface;

// The package's initialisation with the runner interface (what a library's
// QXExtensionInitialise receives): the table and its size in bytes.
typedef void (*ExtensionInterfaceInit)(const QXRunnerInterface* runner, size_t size);

// Adds (or replaces) a function. A routine receives its arguments converted as the
// declaration types them: a real for each real argument, a string (or undefined for
// no text) for each text argument; its result is read back as the declared type.
void ExtensionRegistry_Add(const char* package, const char* function, TRoutine routine);
void ExtensionRegistry_AddInitialise(const char* package, ExtensionInterfaceInit init);
// Null when the package has no such function / no initialisation.
TRoutine ExtensionRegistry_Find(const char* package, const char* function);
ExtensionInterfaceInit ExtensionRegistry_FindInitialise(const char* package);
// Forgets every entry (shutdown and tests).
void ExtensionRegistry_Clear();
