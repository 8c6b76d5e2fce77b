#pragma once
// The interaction group of built-ins (keyboard, mouse, dialogs, high scores).
#include <cstdint>
#include <string>

#include "Files/Code/RValue.h"

class QXObjectBase;

struct InteractionState {
  std::string caption;      // the dialogs' title: the window caption at registration
  bool doubleClick = true;  // device_mouse_dbclick_enable; nothing else reads it
  bool operator==(const InteractionState&) const = default;
};
extern InteractionState g_Interaction;

// Registers the group in its table order (the "Interaction.." step).
void InitInteractionFunctions();

// The mouse-button queries of every device: button 0 none held (pressed, released),
// -1 any, 1-5 that button, anything else false.
bool IO_CheckMouseButton(int device, int button);
bool IO_CheckMouseButtonPressed(int device, int button);
bool IO_CheckMouseButtonReleased(int device, int button);

// Entry points for compiled code.
bool KTS_keyboard_check(uint64_t key);
bool KTS_keyboard_check_direct(int32_t key);

void F_KeyboardCheckDirect(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
