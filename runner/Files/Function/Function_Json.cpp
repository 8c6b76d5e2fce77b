// JSON built-ins and the conversions between json-c's objects and the runner's values.
#include "Files/Function/Function_Json.h"

#include <json-c/json.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int JSON_MAX_DEPTH = 128;

// --- parsing --------------------------------------------------------------------------------

// The parsed value (null also for the text null); *ok tells whether the text parsed.
json_object* Parse(const char* text, bool* ok) {
  *ok = false;
  if (!text) return nullptr;
  json_tokener* tok = json_tokener_new_ex(JSON_MAX_DEPTH);
  if (!tok) return nullptr;
  json_object* obj = json_tokener_parse_ex(tok, text, -1);
  if (json_tokener_get_error(tok) == json_tokener_success) {
    *ok = true;
  } else {
    json_object_put(obj);
    obj = nullptr;
  }
  json_tokener_free(tok);
  return obj;
}

// A JSON string that carries a number JSON cannot: true and out set.
bool DecodeSpecial(const char* s, size_t n, RValue* out) {
  if (n > 10 && std::strncmp(s, "@i64@", 5) == 0 && std::strcmp(s + n - 5, "$i64$") == 0) {
    unsigned long long v = 0;
    if (std::sscanf(s, "@i64@%llx", &v) == 1) {
      RValue_InitInt64(out, (int64_t)v);
      return true;
    }
  }
  if (std::strcmp(s, "@@nan$$") == 0) {
    RValue_InitReal(out, std::nan(""));
    return true;
  }
  if (std::strcmp(s, "@@infinity$$") == 0) {
    RValue_InitReal(out, INFINITY);
    return true;
  }
  if (std::strcmp(s, "@@-infinity$$") == 0) {
    RValue_InitReal(out, -INFINITY);
    return true;
  }
  return false;
}

// A string member into raw storage.
void StringValue(json_object* j, RValue* out) {
  const char* s = json_object_get_string(j);
  const size_t n = (size_t)json_object_get_string_len(j);
  if (!s) s = "";
  if (!DecodeSpecial(s, n, out)) RValue_InitString(out, s);
}

int MapFromObject(json_object* obj, int map);
int ListFromArray(json_object* arr);

// One JSON value as a container value, into raw storage. Nested objects and arrays
// become new containers, marked as owned.
void ContainerValue(json_object* j, RValue* out, bool inArray) {
  if (!j) {
    if (inArray) {
      RValue_InitUndefined(out);
    } else {
      RValue_InitPointer(out, nullptr);
    }
    return;
  }
  switch (json_object_get_type(j)) {
    case json_type_null:
      if (inArray) {
        RValue_InitUndefined(out);
      } else {
        RValue_InitPointer(out, nullptr);
      }
      break;
    case json_type_boolean:
      RValue_InitReal(out, json_object_get_boolean(j) ? 1.0 : 0.0);
      break;
    case json_type_double:
      RValue_InitReal(out, json_object_get_double(j));
      break;
    case json_type_int:
      RValue_InitReal(out, (double)json_object_get_int(j));
      break;
    case json_type_string:
      StringValue(j, out);
      break;
    case json_type_object:
      RValue_InitReal(out, MapFromObject(j, -1));
      RValue_SetKindMarks(out, DS_MARK_MAP);
      break;
    case json_type_array:
      RValue_InitReal(out, ListFromArray(j));
      RValue_SetKindMarks(out, DS_MARK_LIST);
      break;
  }
}

// Destroys the container a marked value owns (one that found no place).
void DropOwned(const RValue* v) {
  if (RValue_KindMarks(*v) & DS_MARK_MAP) DsMap_Destroy((int)v->val);
  if (RValue_KindMarks(*v) & DS_MARK_LIST) DsList_Destroy((int)v->val);
}

void FillMap(CDS_Map* map, json_object* obj) {
  json_object_object_foreach(obj, key, member) {
    RValueHolder k;
    RValue_SetStringCopy(k.get(), key);
    RValue v;
    ContainerValue(member, &v, false);
    // The first value of a key stays.
    if (!map->Add(k.get(), &v)) DropOwned(&v);
    RValue_SetKindMarks(&v, 0);
    RValue_Destroy(&v);
  }
}

// Buckets of a map made for an object: enough for its members, never more than a map
// scripts make. A document holds many small objects, and the buckets of each are
// allocated and cleared.
int BucketsFor(int members) {
  int buckets = 16;
  while (buckets < 2 * members && buckets < 256) buckets *= 2;
  return buckets;
}

// Under the DsMutex. A new map (map < 0) or the existing one filled; the index.
int MapFromObject(json_object* obj, int map) {
  if (map < 0) map = DsTable_Insert(DS_KIND_MAP, new CDS_Map(BucketsFor(json_object_object_length(obj))));
  if (CDS_Map* m = DsMap_Get(map)) FillMap(m, obj);
  return map;
}

int ListFromArray(json_object* arr) {
  const int index = DsList_Create();
  CDS_List* list = DsList_Find(index);
  const size_t n = json_object_array_length(arr);
  for (size_t i = 0; i < n; ++i) {
    RValue v;
    ContainerValue(json_object_array_get_idx(arr, i), &v, true);
    const uint32_t marks = RValue_KindMarks(v);
    RValue_SetKindMarks(&v, 0);
    list->Add(&v);
    if (marks) list->Mark(list->m_size - 1, marks);
    RValue_Destroy(&v);
  }
  return index;
}

// json_parse's conversion into a valid value.
void ScriptValue(json_object* j, RValue* out) {
  if (!j) {
    RValue_SetPointer(out, nullptr);
    return;
  }
  switch (json_object_get_type(j)) {
    case json_type_null:
      RValue_SetPointer(out, nullptr);
      break;
    case json_type_boolean:
      RValue_SetReal(out, json_object_get_boolean(j) ? 1.0 : 0.0);
      break;
    case json_type_double:
      RValue_SetReal(out, json_object_get_double(j));
      break;
    case json_type_int: {
      const int64_t v = json_object_get_int64(j);
      if (v >= -2147483647 && v <= 2147483647) {
        RValue_SetReal(out, (double)v);
      } else {
        RValue_SetInt64(out, v);
      }
      break;
    }
    case json_type_string: {
      RValue v;
      StringValue(j, &v);
      RValue_Assign(out, &v);
      RValue_Destroy(&v);
      break;
    }
    case json_type_object: {
      RValueHolder holder;
      RValue_NewStruct(holder.get());
      QXObjectBase* obj = holder->pObj;
      InitGenericObject(obj);
      obj->m_pClassName = "___struct___";
      json_object_object_foreach(j, key, member) {
        RValueHolder v;
        ScriptValue(member, v.get());
        obj->SetVariable(Variable_GetOrAddId(key), ARRAY_INDEX_NO_INDEX, v.get());
      }
      RValue_Assign(out, holder.get());
      break;
    }
    case json_type_array: {
      const size_t n = json_object_array_length(j);
      RValueHolder holder;
      RefDynamicArrayOfRValue* a = RefArray_New();
      RValue_SetArray(holder.get(), a);
      RefArray_Resize(a, (int32_t)n);
      for (size_t i = n; i-- > 0;) {
        RValueHolder v;
        ScriptValue(json_object_array_get_idx(j, i), v.get());
        RefArray_SetElementRaw(holder.get(), v.get(), nullptr, (int)i);
      }
      RValue_Assign(out, holder.get());
      break;
    }
  }
}

// --- printing -------------------------------------------------------------------------------

json_object* ValueToJson(const RValue* v);

json_object* MapToJson(CDS_Map* map) {
  ValueTextObjectScope guard(map);
  if (!guard.Entered()) return nullptr;
  json_object* obj = json_object_new_object();
  for (CHashNode* n = map->FindFirst(); n; n = map->FindNext(n)) {
    std::string key;
    if (RValue_Kind(&n->key) == VALUE_STRING) {
      const char* text = RefString_Text(n->key.pRefString);
      key = text ? text : "";
    } else {
      key = QXGetArgString(&n->key, 0);
    }
    json_object_object_add(obj, key.c_str(), ValueToJson(&n->value));
  }
  return obj;
}

json_object* ListToJson(CDS_List* list) {
  ValueTextObjectScope guard(list);
  if (!guard.Entered()) return nullptr;
  json_object* arr = json_object_new_array();
  for (int i = 0; i < list->m_size; ++i) json_object_array_add(arr, ValueToJson(&list->m_pElements[i]));
  return arr;
}

json_object* ArrayToJson(RefDynamicArrayOfRValue* a) {
  ValueTextObjectScope guard(a);
  if (!guard.Entered()) return nullptr;
  json_object* arr = json_object_new_array();
  for (int i = 0; i < a->m_length; ++i) json_object_array_add(arr, ValueToJson(&a->m_pElements[i]));
  return arr;
}

json_object* Int64ToJson(int64_t v) {
  if (v >= -2147483647 && v <= 2147483646) return json_object_new_int64(v);
  const double d = (double)v;
  if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && (int64_t)d == v) return json_object_new_double(d);
  char text[40];
  std::snprintf(text, sizeof text, "@i64@%llx$i64$", (unsigned long long)v);
  return json_object_new_string(text);
}

json_object* ValueToJson(const RValue* v) {
  const uint32_t marks = RValue_KindMarks(*v);
  if (marks & (DS_MARK_MAP | DS_MARK_LIST)) {
    const double d = RValue_AsReal(v);
    if (!(d >= 0 && d < 2147483647.0)) return nullptr;
    const int index = (int)d;
    if (marks & DS_MARK_MAP) {
      CDS_Map* map = DsMap_Get(index);
      return map ? MapToJson(map) : nullptr;
    }
    CDS_List* list = DsList_Find(index);
    return list ? ListToJson(list) : nullptr;
  }
  switch (RValue_Kind(v)) {
    case VALUE_INT32:
      return json_object_new_int64(v->v32);
    case VALUE_REF:
      return json_object_new_int64((int32_t)(uint32_t)v->v64);
    case VALUE_REAL:
      if (std::isnan(v->val)) return json_object_new_string("@@nan$$");
      if (std::isinf(v->val)) return json_object_new_string(v->val > 0 ? "@@infinity$$" : "@@-infinity$$");
      return json_object_new_double(v->val);
    case VALUE_STRING: {
      const char* text = RefString_Text(v->pRefString);
      return json_object_new_string(text ? text : "");
    }
    case VALUE_ARRAY:
      return v->pArray ? ArrayToJson(v->pArray) : nullptr;
    case VALUE_PTR: {
      if (!v->ptr) return nullptr;
      char text[32];
      std::snprintf(text, sizeof text, "%p", v->ptr);
      return json_object_new_string(text);
    }
    case VALUE_OBJECT:
      return v->pObj ? Struct_ToJson(v->pObj) : nullptr;
    case VALUE_INT64:
      return Int64ToJson(v->v64);
    case VALUE_BOOL:
      return json_object_new_boolean(v->val != 0);
    default:
      return nullptr;
  }
}

char* PrintAndFree(json_object* obj, int flags) {
  // A value that prints as nothing (null) still gives its JSON text.
  const char* text = obj ? json_object_to_json_string_ext(obj, flags) : "null";
  char* copy = QXStrDup(text ? text : "");
  json_object_put(obj);
  return copy;
}

int DecodeText(const char* text, int map) {
  bool ok = false;
  json_object* obj = Parse(text, &ok);
  if (!obj) return -1;
  int result = -1;
  if (json_object_get_type(obj) == json_type_object) {
    DsMutexScope lock;
    const int made = MapFromObject(obj, map);
    if (map < 0) result = made;
  }
  json_object_put(obj);
  return result;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int JsonDecode(const char* text) {
  if (!text) return -1;
  if ((uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB && (uint8_t)text[2] == 0xBF) text += 3;
  const size_t n = std::strlen(text);
  size_t first = 0;
  while (first < n && IsSpace(text[first])) ++first;
  size_t last = n;
  while (last > first && IsSpace(text[last - 1])) --last;
  std::string submitted;
  if (first < n && text[first] == '{' && last > first && text[last - 1] == '}') {
    submitted = text;
  } else if (first < n && text[first] == '[' && last > first && text[last - 1] == ']') {
    submitted = std::string("{ \"default\" : ") + text + " }";
  } else {
    submitted = std::string("{ \"default\" : \"") + text + "\" }";
  }
  int map = DecodeText(submitted.c_str(), -1);
  if (map < 0) map = DecodeText((std::string("{ \"default\" : \"") + submitted + "\" }").c_str(), -1);
  return map;
}

// --- built-ins ------------------------------------------------------------------------------

#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args)

BUILTIN(F_JsonEncode) {
  const int map = QXGetArgInt32(args, 0);
  const bool pretty = argc > 1 && QXGetArgBool(args, 1);
  DsMutexScope lock;
  CDS_Map* m = DsMap_Get(map);
  if (!m) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  char* text = PrintAndFree(MapToJson(m), pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
  RValue_SetStringCopy(&result, text);
  MemFree(text);
}

BUILTIN(F_JsonDecode) {
  (void)argc;
  if (RValue_Kind(&args[0]) == VALUE_STRING) {
    const char* text = RefString_Text(args[0].pRefString);
    RValue_SetReal(&result, text ? JsonDecode(text) : -1);
    return;
  }
  char text[512];
  std::snprintf(text, sizeof text, "{ \"default\" : \"%.2f\" }", QXGetArgReal(args, 0));
  RValue_SetReal(&result, JsonDecode(text));
}

BUILTIN(F_JsonStringify) {
  if (argc < 1) {
    ReportRuntimeError("json_stringify expects a parameter");
    return;
  }
  const bool pretty = argc > 1 && QXGetArgBool(args, 1);
  char* text = Json_Stringify(&args[0], pretty);
  RValue_SetStringCopy(&result, text);
  MemFree(text);
}

BUILTIN(F_JsonParse) {
  (void)argc;
  if (RValue_Kind(&args[0]) != VALUE_STRING) {
    ReportRuntimeError("json_parse : expects a string argument");
    return;
  }
  if (!Json_ParseToValue(&result, RefString_Text(args[0].pRefString))) ReportRuntimeError("JSON parse error");
}
#undef BUILTIN
}  // namespace

void Json_EncodeMap(int map, char** text) {
  if (!text) return;
  DsMutexScope lock;
  CDS_Map* m = DsMap_Get(map);
  if (!m) return;
  char* json = PrintAndFree(MapToJson(m), JSON_C_TO_STRING_SPACED);
  MemFree(*text);
  *text = json;
}

int Json_DecodeToMap(const char* text, int map) { return DecodeText(text, map); }

bool Json_ParseToValue(RValue* out, const char* text) {
  RValue_SetUndefined(out);
  if (!text) return true;
  bool ok = false;
  json_object* obj = Parse(text, &ok);
  if (!ok) return false;
  ScriptValue(obj, out);
  json_object_put(obj);
  return true;
}

json_object* Struct_ToJson(QXObjectBase* obj) {
  ValueTextObjectScope guard(obj);
  if (!guard.Entered()) return nullptr;
  json_object* result = json_object_new_object();
  for (QXObjectBase* o = obj; o; o = o->m_pPrototype) {
    if (!o->m_pSlotMap) continue;
    // The ids first: reading a member may run a getter that changes the map.
    std::vector<int32_t> ids;
    o->m_pSlotMap->ForEach([&](int32_t id, RValue*) { ids.push_back(id); });
    for (int32_t id : ids) {
      RValue* slot = o->FindSlot(id);
      if (!slot || RValue_Kind(slot) == VALUE_UNSET) continue;
      if (RValue_Kind(slot) == VALUE_OBJECT && slot->pObj && slot->pObj->m_kind == OBJECT_KIND_SCRIPTREF) continue;
      const char* name = Variable_GetName(nullptr, id);
      if (!name) continue;
      RValueHolder value;
      if (!RValue_GetProperty(value.get(), slot, obj, ARRAY_INDEX_NO_INDEX, false, false)) continue;
      if (RValue_Kind(value.get()) == VALUE_UNSET) continue;
      if (RValue_Kind(value.get()) == VALUE_OBJECT && value->pObj && value->pObj->m_kind == OBJECT_KIND_SCRIPTREF) {
        continue;
      }
      json_object_object_add(result, name, ValueToJson(value.get()));
    }
  }
  return result;
}

char* Json_Stringify(const RValue* value, bool pretty) {
  return PrintAndFree(ValueToJson(value), pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN);
}

void Json_RegisterFunctions() {
  Function_Register("json_encode", F_JsonEncode, -1, true);
  Function_Register("json_decode", F_JsonDecode, 1, true);
  Function_Register("json_stringify", F_JsonStringify, -1, true);
  Function_Register("json_parse", F_JsonParse, 1, true);
}
