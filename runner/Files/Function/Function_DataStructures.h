#pragma once
// The data-structure group of built-ins (the "DS.." step of the registration): one
// X-macro line per built-in with its name, implementation and declared argument count
// (-1: any number), in table order. Nothing checks the count; each built-in reads
// missing fixed arguments as undefined.
#include "Files/Code/CallFrame.h"

#define KW_DS_BUILTINS(X) \
  X("ds_set_precision", F_DsSetPrecision, 1) \
  X("ds_exists", F_DsExists, 2) \
  X("ds_stack_create", F_DsStackCreate, 0) \
  X("ds_stack_destroy", F_DsStackDestroy, 1) \
  X("ds_stack_clear", F_DsStackClear, 1) \
  X("ds_stack_copy", F_DsStackCopy, 2) \
  X("ds_stack_size", F_DsStackSize, 1) \
  X("ds_stack_empty", F_DsStackEmpty, 1) \
  X("ds_stack_push", F_DsStackPush, -1) \
  X("ds_stack_pop", F_DsStackPop, 1) \
  X("ds_stack_top", F_DsStackTop, 1) \
  X("ds_stack_write", F_DsStackWrite, 1) \
  X("ds_stack_read", F_DsStackRead, 2) \
  X("ds_queue_create", F_DsQueueCreate, 0) \
  X("ds_queue_destroy", F_DsQueueDestroy, 1) \
  X("ds_queue_clear", F_DsQueueClear, 1) \
  X("ds_queue_copy", F_DsQueueCopy, 2) \
  X("ds_queue_size", F_DsQueueSize, 1) \
  X("ds_queue_empty", F_DsQueueEmpty, 1) \
  X("ds_queue_enqueue", F_DsQueueEnqueue, -1) \
  X("ds_queue_dequeue", F_DsQueueDequeue, 1) \
  X("ds_queue_head", F_DsQueueHead, 1) \
  X("ds_queue_tail", F_DsQueueTail, 1) \
  X("ds_queue_write", F_DsQueueWrite, 1) \
  X("ds_queue_read", F_DsQueueRead, 2) \
  X("ds_list_create", F_DsListCreate, 0) \
  X("ds_list_destroy", F_DsListDestroy, 1) \
  X("ds_list_clear", F_DsListClear, 1) \
  X("ds_list_copy", F_DsListCopy, 2) \
  X("ds_list_size", F_DsListSize, 1) \
  X("ds_list_empty", F_DsListEmpty, 1) \
  X("ds_list_add", F_DsListAdd, -1) \
  X("ds_list_insert", F_DsListInsert, 3) \
  X("ds_list_replace", F_DsListReplace, 3) \
  X("ds_list_delete", F_DsListDelete, 2) \
  X("ds_list_find_index", F_DsListFindIndex, 2) \
  X("ds_list_find_value", F_DsListFindValue, 2) \
  X("ds_list_is_map", F_DsListIsMap, 2) \
  X("ds_list_is_list", F_DsListIsList, 2) \
  X("ds_list_mark_as_list", F_DsListMarkAsList, 2) \
  X("ds_list_mark_as_map", F_DsListMarkAsMap, 2) \
  X("ds_list_sort", F_DsListSort, 2) \
  X("ds_list_shuffle", F_DsListShuffle, 1) \
  X("ds_list_write", F_DsListWrite, 1) \
  X("ds_list_read", F_DsListRead, 2) \
  X("ds_list_set", F_DsListSet, 3) \
  X("ds_list_set_post", F_DsListSetPost, 3) \
  X("ds_list_set_pre", F_DsListSetPre, 3) \
  X("ds_map_create", F_DsMapCreate, 0) \
  X("ds_map_destroy", F_DsMapDestroy, 1) \
  X("ds_map_clear", F_DsMapClear, 1) \
  X("ds_map_copy", F_DsMapCopy, 2) \
  X("ds_map_size", F_DsMapSize, 1) \
  X("ds_map_empty", F_DsMapEmpty, 1) \
  X("ds_map_add", F_DsMapAdd, 3) \
  X("ds_map_set", F_DsMapSet, 3) \
  X("ds_map_set_pre", F_DsMapSetPre, 3) \
  X("ds_map_set_post", F_DsMapSetPost, 3) \
  X("ds_map_add_list", F_DsMapAddList, 3) \
  X("ds_map_add_map", F_DsMapAddMap, 3) \
  X("ds_map_replace", F_DsMapReplace, 3) \
  X("ds_map_replace_list", F_DsMapReplaceList, 3) \
  X("ds_map_replace_map", F_DsMapReplaceMap, 3) \
  X("ds_map_delete", F_DsMapDelete, 2) \
  X("ds_map_exists", F_DsMapExists, 2) \
  X("ds_map_keys_to_array", F_DsMapKeysToArray, -1) \
  X("ds_map_values_to_array", F_DsMapValuesToArray, -1) \
  X("ds_map_find_value", F_DsMapFindValue, 2) \
  X("ds_map_is_map", F_DsMapIsMap, 2) \
  X("ds_map_is_list", F_DsMapIsList, 2) \
  X("ds_map_find_previous", F_DsMapFindPrevious, 2) \
  X("ds_map_find_next", F_DsMapFindNext, 2) \
  X("ds_map_find_first", F_DsMapFindFirst, 1) \
  X("ds_map_find_last", F_DsMapFindLast, 1) \
  X("ds_map_write", F_DsMapWrite, 1) \
  X("ds_map_read", F_DsMapRead, 2) \
  X("ds_map_secure_save", F_DsMapSecureSave, 2) \
  X("ds_map_secure_load", F_DsMapSecureLoad, 1) \
  X("ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1) \
  X("ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2) \
  X("ds_priority_create", F_DsPriorityCreate, 0) \
  X("ds_priority_destroy", F_DsPriorityDestroy, 1) \
  X("ds_priority_clear", F_DsPriorityClear, 1) \
  X("ds_priority_copy", F_DsPriorityCopy, 2) \
  X("ds_priority_size", F_DsPrioritySize, 1) \
  X("ds_priority_empty", F_DsPriorityEmpty, 1) \
  X("ds_priority_add", F_DsPriorityAdd, 3) \
  X("ds_priority_change_priority", F_DsPriorityChangePriority, 3) \
  X("ds_priority_find_priority", F_DsPriorityFindPriority, 2) \
  X("ds_priority_delete_value", F_DsPriorityDeleteValue, 2) \
  X("ds_priority_delete_min", F_DsPriorityDeleteMin, 1) \
  X("ds_priority_find_min", F_DsPriorityFindMin, 1) \
  X("ds_priority_delete_max", F_DsPriorityDeleteMax, 1) \
  X("ds_priority_find_max", F_DsPriorityFindMax, 1) \
  X("ds_priority_write", F_DsPriorityWrite, 1) \
  X("ds_priority_read", F_DsPriorityRead, 2) \
  X("ds_grid_create", F_DsGridCreate, 2) \
  X("ds_grid_destroy", F_DsGridDestroy, 1) \
  X("ds_grid_copy", F_DsGridCopy, 2) \
  X("ds_grid_resize", F_DsGridResize, 3) \
  X("ds_grid_width", F_DsGridWidth, 1) \
  X("ds_grid_height", F_DsGridHeight, 1) \
  X("ds_grid_clear", F_DsGridClear, 2) \
  X("ds_grid_set", F_DsGridSet, 4) \
  X("ds_grid_set_pre", F_DsGridSetPre, 4) \
  X("ds_grid_set_post", F_DsGridSetPost, 4) \
  X("ds_grid_add", F_DsGridAdd, 4) \
  X("ds_grid_multiply", F_DsGridMultiply, 4) \
  X("ds_grid_set_region", F_DsGridSetRegion, 6) \
  X("ds_grid_add_region", F_DsGridAddRegion, 6) \
  X("ds_grid_multiply_region", F_DsGridMultiplyRegion, 6) \
  X("ds_grid_set_disk", F_DsGridSetDisk, 5) \
  X("ds_grid_add_disk", F_DsGridAddDisk, 5) \
  X("ds_grid_multiply_disk", F_DsGridMultiplyDisk, 5) \
  X("ds_grid_set_grid_region", F_DsGridSetGridRegion, 8) \
  X("ds_grid_add_grid_region", F_DsGridAddGridRegion, 8) \
  X("ds_grid_multiply_grid_region", F_DsGridMultiplyGridRegion, 8) \
  X("ds_grid_get", F_DsGridGet, 3) \
  X("ds_grid_get_sum", F_DsGridGetSum, 5) \
  X("ds_grid_get_max", F_DsGridGetMax, 5) \
  X("ds_grid_get_min", F_DsGridGetMin, 5) \
  X("ds_grid_get_mean", F_DsGridGetMean, 5) \
  X("ds_grid_get_disk_sum", F_DsGridGetDiskSum, 4) \
  X("ds_grid_get_disk_max", F_DsGridGetDiskMax, 4) \
  X("ds_grid_get_disk_min", F_DsGridGetDiskMin, 4) \
  X("ds_grid_get_disk_mean", F_DsGridGetDiskMean, 4) \
  X("ds_grid_value_exists", F_DsGridValueExists, 6) \
  X("ds_grid_value_x", F_DsGridValueX, 6) \
  X("ds_grid_value_y", F_DsGridValueY, 6) \
  X("ds_grid_value_disk_exists", F_DsGridValueDiskExists, 5) \
  X("ds_grid_value_disk_x", F_DsGridValueDiskX, 5) \
  X("ds_grid_value_disk_y", F_DsGridValueDiskY, 5) \
  X("ds_grid_shuffle", F_DsGridShuffle, 1) \
  X("ds_grid_write", F_DsGridWrite, 1) \
  X("ds_grid_read", F_DsGridRead, 2) \
  X("ds_grid_sort", F_DsGridSort, 3) \
  X("ds_grid_to_mp_grid", F_DsGridToMpGrid, -1)

#define KW_DS_BUILTIN_DECLARE(n, f, c) void f(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
KW_DS_BUILTINS(KW_DS_BUILTIN_DECLARE)
#undef KW_DS_BUILTIN_DECLARE

constexpr int DS_BUILTIN_COUNT = 137;

// The fast forms release mode puts in place of ds_grid_get and ds_grid_set.
void F_DsGridGetFast(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_DsGridSetFast(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);

// --- shared by the implementations ----------------------------------------------------------------
// A built-in called with fewer than n arguments reads the missing ones as undefined: the
// given ones are copied into the caller's block of n and the rest filled.
RValue* DS_PadArgs(RValue* padded, int argc, const RValue* args, int n);
#define DS_ARGS(n)                  \
  RValue ds_padded_[n];             \
  if (argc < (n)) args = DS_PadArgs(ds_padded_, argc, args, (n))
// Makes the result a string of a container text and frees the text.
void DS_SetResultText(RValue* result, char* text);

// --- machine-bound map files (ds_map_secure_*) --------------------------------------------------
// The machine key: 80 lower-case hexadecimal digits in a new memory-manager text.
char* DsMap_SecureKey();
// Whether 80 stored characters equal the key built now.
bool DsMap_SecureKeyMatches(const char* stored);
// A new map from stored bytes (key, then Base64 of JSON), or -1.
int DsMap_SecureRestore(const char* bytes, unsigned long size);
