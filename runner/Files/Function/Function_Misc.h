#pragma once
// The miscellaneous group of built-in functions: events, alarms and game speed
// (Function_Event.cpp), external functions (Files/Support/NativeLibrary.cpp), the
// window handles and debug output with the collector controls (Function_Debug.cpp),
// GIF writing, variable and struct reflection (Function_Variable.cpp), the clipboard,
// dates (Function_Date.cpp) and extension queries (Function_Extension.cpp).
// InitMiscFunctions registers the whole group in its fixed order.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

// Registers the group: 110 entries, less the external-function section under -steam
// and the GIF and collector sections outside the newer runtime.
void InitMiscFunctions();

// --- typed entry points of compiled code ---------------------------------------------------
// event_inherited: the parent's handler of the running event on self.
void KTS_event_inherited(QXObjectBase* self, QXObjectBase* other);
// event_user: Other event 10 + n on self.
void KTS_event_user(QXObjectBase* self, QXObjectBase* other, int n);

// Prints a value as one line of the output console (show_debug_message), in pieces of
// at most 1023 bytes, and queues it for the debugger.
void DebugMessage_Print(const RValue* value);

// --- diagnostics state ------------------------------------------------------------------------
// Bits of the runner debug flags word (g_Options.debugFlags).
constexpr uint32_t DEBUGFLAG_OVERLAY = 0x2;
constexpr uint32_t DEBUGFLAG_OVERLAY_SHOWN_BY_SCRIPT = 0x40000000;

struct DebugState {
  bool vmBadRefsIgnore = false;   // "VMBadRefsIgnore": pass over out-of-range variable references
  bool breakOnError = false;      // "BreakOnError": the error dialog first breaks into a debugger
  bool operator==(const DebugState&) const = default;
};
extern DebugState g_Debug;
void Debug_Reset();
