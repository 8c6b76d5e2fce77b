#pragma once
// The virtual-key table's block in a saved game. Game thread only.
#include <cstdint>

class IBuffer;
struct VirtualKey;

constexpr int32_t VIRTUAL_KEY_BLOCK_FORMAT = 852;

// Appends the block at the buffer's position: 852, the slot count, then every slot.
void IO_WriteVirtualKeysToBuffer(IBuffer* buffer);
// Reads a block into keys (a table of IO_VIRTUAL_KEY_COUNT records) without touching
// the running table: false when it does not start with 852, holds more slots than the
// table or ends early (keys then partly written). Slots past the block's count keep
// what keys held; each slot keeps its own index whatever the block says.
bool IO_ParseVirtualKeys(IBuffer* buffer, VirtualKey* keys);
// The same into the running table, which a refused block leaves as it was.
bool IO_ReadVirtualKeysFromBuffer(IBuffer* buffer);
