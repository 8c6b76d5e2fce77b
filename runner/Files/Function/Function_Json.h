#pragma once
// JSON built-ins and the mapping between JSON (parsed and printed by json-c) and the
// runner's values: json_encode / json_decode work on ds_maps and ds_lists, json_stringify
// / json_parse on structs and arrays. Numbers JSON cannot carry travel as texts:
// "@i64@<hex>$i64$" (a 64-bit integer), "@@nan$$", "@@infinity$$", "@@-infinity$$".
// Parsing accepts at most 128 levels of nesting.
#include "Files/Code/RValue.h"

struct json_object;
class QXObjectBase;

// Under the DsMutex: replaces *text (freeing the old one, MemFree) with the map's JSON
// in json-c's spaced form; a missing map leaves *text as it is.
void Json_EncodeMap(int map, char** text);
// Parses the text; -1 when it does not parse. With a negative map index a new ds_map
// is made from the object and its index returned; otherwise the existing map is filled
// and -1 returned.
int Json_DecodeToMap(const char* text, int map);
// out (a valid value) becomes the converted value (undefined first): true for no text
// or a parsed one, false for text that does not parse.
bool Json_ParseToValue(RValue* out, const char* text);
// The JSON object of a struct, instance or other object: every set member of it and of
// its prototypes (a name met further up replaces the earlier one), method values left
// out. A new json-c object (json_object_put), null when the object is already being
// converted further up.
json_object* Struct_ToJson(QXObjectBase* obj);
// The JSON of any value (json_stringify's text), in a new memory-manager text.
char* Json_Stringify(const RValue* value, bool pretty);

// Registers json_encode, json_decode, json_stringify and json_parse (the file group).
void Json_RegisterFunctions();
