#include "Files/Graphics/Effects.h"

#include <json-c/json.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
struct EffectsState {
  std::map<std::string, EffectInfo*>* infos = nullptr;
  // Descriptions replaced under their name: effect instances made from them still
  // point at them, so they go with the rest at the reset.
  std::vector<EffectInfo*>* replaced = nullptr;
};
EffectsState s_effects;

std::map<std::string, EffectInfo*>& Infos() {
  if (!s_effects.infos) s_effects.infos = new std::map<std::string, EffectInfo*>();
  return *s_effects.infos;
}

char* Dup(const char* text) { return MemoryManager_StrDup(text ? text : ""); }

const char* StringField(json_object* obj, const char* key) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(obj, key, &v) || !json_object_is_type(v, json_type_string)) return "";
  return json_object_get_string(v);
}
int IntField(json_object* obj, const char* key) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(obj, key, &v) || !v) return 0;
  return json_object_get_int(v);
}

int ParamType(const char* text) {
  if (std::strcmp(text, "float") == 0) return EFFECT_PARAM_FLOAT;
  if (std::strcmp(text, "int") == 0) return EFFECT_PARAM_INT;
  if (std::strcmp(text, "bool") == 0) return EFFECT_PARAM_BOOL;
  if (std::strcmp(text, "sampler") == 0) return EFFECT_PARAM_SAMPLER;
  return 0;
}

double Number(json_object* v, int type) {
  if (!v) return 0;
  switch (type) {
    case EFFECT_PARAM_INT: return double(json_object_get_int(v));
    case EFFECT_PARAM_BOOL: return json_object_get_boolean(v) ? 1 : 0;
    default: return json_object_get_double(v);
  }
}

void FreeValues(EffectValues& v) {
  if (v.texts) {
    for (int32_t i = 0; i < v.count; ++i) MemFree(v.texts[i]);
  }
  MemFree(v.texts);
  MemFree(v.numbers);
  v = EffectValues{};
}

// A values field: an array fills count values (zero or empty beyond its length); one
// value stands alone when the parameter is a single value.
void ReadValues(json_object* param, const char* key, const char* otherKey, const EffectParameterInfo& p,
                EffectValues* out) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(param, key, &v) && (!otherKey || !json_object_object_get_ex(param, otherKey, &v)))
    return;
  if (!v) return;
  const int64_t count = int64_t(p.elements) * (p.arraySize > 1 ? p.arraySize : 1);
  const bool isArray = json_object_is_type(v, json_type_array);
  if (!isArray && !(p.elements == 1 && p.arraySize == 0)) return;
  // A description may not make a parameter larger than the data it can describe.
  if (count <= 0 || count > (1 << 16)) return;
  out->count = int32_t(count);
  const bool texts = p.type == EFFECT_PARAM_SAMPLER;
  if (texts) {
    out->texts = (char**)MemAllocZero_CodeMain(sizeof(char*) * size_t(count));
  } else {
    out->numbers = (double*)MemAllocZero_CodeMain(sizeof(double) * size_t(count));
  }
  const int64_t given = isArray ? int64_t(json_object_array_length(v)) : 1;
  for (int64_t i = 0; i < count && i < given; ++i) {
    json_object* e = isArray ? json_object_array_get_idx(v, size_t(i)) : v;
    if (texts) {
      out->texts[i] = Dup(e && json_object_is_type(e, json_type_string) ? json_object_get_string(e) : "");
    } else {
      out->numbers[i] = Number(e, p.type);
    }
  }
}

void FreeParameter(EffectParameterInfo& p) {
  MemFree(p.name);
  MemFree(p.displayName);
  FreeValues(p.defaults);
  FreeValues(p.min);
  FreeValues(p.max);
}

void SetTarget(EffectInfo* info) {
  MemFree(info->target);
  const std::string name = info->name ? info->name : "";
  info->target = Dup(info->effectKind == EFFECT_KIND_SCRIPT ? name.c_str() : (name + "_shader").c_str());
}

void Store(const char* key, EffectInfo* info) {
  auto [it, added] = Infos().emplace(key ? key : "", info);
  if (!added) {
    if (!s_effects.replaced) s_effects.replaced = new std::vector<EffectInfo*>();
    s_effects.replaced->push_back(it->second);
    it->second = info;
  }
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The text of a global variable "<name>_info", or none.
std::string InfoGlobal(const char* name) {
  if (!g_Globals.global) return {};
  const std::string key = std::string(name) + "_info";
  const int id = Variable_FindIdByName(key.c_str());
  if (id < 0) return {};
  const RValue* slot = g_Globals.global->FindSlot(id);
  if (!slot || (slot->kind & KIND_MASK) != VALUE_STRING || !slot->pRefString) return {};
  return slot->pRefString->Text();
}
}  // namespace

EffectInfo* EffectInfo_Parse(const char* json, bool* parsed) {
  *parsed = true;
  EffectInfo* info = new EffectInfo();
  json_object* root = json ? json_tokener_parse(json) : nullptr;
  if (!root || !json_object_is_type(root, json_type_object)) {
    if (root) json_object_put(root);
    info->name = Dup("");
    info->displayName = Dup("");
    SetTarget(info);
    *parsed = false;
    return info;
  }
  info->name = Dup(StringField(root, "name"));
  info->displayName = Dup(StringField(root, "displayname"));
  const char* type = StringField(root, "type");
  info->effectKind = std::strcmp(type, "filter") == 0   ? EFFECT_KIND_FILTER
               : std::strcmp(type, "effect") == 0 ? EFFECT_KIND_SCRIPT
                                                  : EFFECT_KIND_NONE;
  SetTarget(info);
  json_object* params = nullptr;
  if (json_object_object_get_ex(root, "parameters", &params) && json_object_is_type(params, json_type_array)) {
    const size_t n = json_object_array_length(params);
    info->parameters = new EffectParameterInfo[n ? n : 1]();
    for (size_t i = 0; i < n; ++i) {
      json_object* p = json_object_array_get_idx(params, i);
      if (!p || !json_object_is_type(p, json_type_object)) {
        g_pDebugConsole->Output("Malformed parameter in filter/effect %s\n", info->name);
        continue;
      }
      EffectParameterInfo& out = info->parameters[info->parameterCount++];
      out.name = Dup(StringField(p, "name"));
      out.displayName = Dup(StringField(p, "displayname"));
      out.type = ParamType(StringField(p, "type"));
      out.elements = IntField(p, "elements");
      out.arraySize = IntField(p, "arraysize");
      ReadValues(p, "defaults", "default", out, &out.defaults);
      ReadValues(p, "min", nullptr, out, &out.min);
      ReadValues(p, "max", nullptr, out, &out.max);
      if (out.type == EFFECT_PARAM_SAMPLER) {
        const std::string options = StringField(p, "options");
        size_t start = 0;
        while (start <= options.size()) {
          const size_t bar = options.find('|', start);
          const std::string option = options.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
          if (option == "repeat") out.repeat = true;
          if (option == "filter") out.filter = true;
          if (bar == std::string::npos) break;
          start = bar + 1;
        }
      }
    }
  }
  json_object_put(root);
  return info;
}

void EffectInfo_Free(EffectInfo* info) {
  if (!info) return;
  for (int32_t i = 0; i < info->parameterCount; ++i) FreeParameter(info->parameters[i]);
  delete[] info->parameters;
  MemFree(info->name);
  MemFree(info->displayName);
  MemFree(info->target);
  delete info;
}

bool FEDS_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  c.U32();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the effect list does not fit its chunk");
  const GameFileReader& file = *chunk.file;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    GameFileCursor e(file, at, uint64_t(at) + 8);
    const char* name = e.Text();
    const char* json = e.Text();
    if (!e.Ok()) return GameFile_Damaged("effect %u does not fit the file", i);
    bool parsed;
    Store(name, EffectInfo_Parse(json, &parsed));
    if (!parsed) ReportRuntimeError("JSON parse error");
  }
  return true;
}

EffectInfo* Effects_FindInfo(const char* name) {
  if (!name) return nullptr;
  auto it = Infos().find(name);
  if (it != Infos().end()) return it->second;
  const std::string text = InfoGlobal(name);
  EffectInfo* info;
  bool parsed = true;
  if (!text.empty()) {
    g_pDebugConsole->Output("Info string found for filter/effect \"%s\":\n%s\n", name, text.c_str());
    info = EffectInfo_Parse(text.c_str(), &parsed);
  } else {
    info = new EffectInfo();
    info->name = Dup(name);
    info->displayName = Dup(name);
    info->effectKind = StartsWith(name, "effect_") || StartsWith(name, "_effect_") ? EFFECT_KIND_SCRIPT : EFFECT_KIND_FILTER;
    SetTarget(info);
  }
  Store(name, info);
  if (!parsed) ReportRuntimeError("JSON parse error");
  return info;
}

int Effects_InfoCount() { return s_effects.infos ? int(s_effects.infos->size()) : 0; }

void Effects_ResetState() {
  if (s_effects.infos) {
    for (auto& [key, info] : *s_effects.infos) EffectInfo_Free(info);
    delete s_effects.infos;
  }
  if (s_effects.replaced) {
    for (EffectInfo* info : *s_effects.replaced) EffectInfo_Free(info);
    delete s_effects.replaced;
  }
  s_effects = EffectsState{};
  EffectsManager_ResetState();
}

bool Effects_StateIsFresh() {
  return s_effects.infos == nullptr && s_effects.replaced == nullptr && EffectsManager_StateIsFresh();
}
