#pragma once
// The layer tests' world: the mini world's objects and room under the current runtime
// (rooms use layers), the layer built-ins registered and called by name as compiled
// code calls them, and the console's lines collected. The runner's reset after each
// test puts the layer system back, pools and counters included.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "fixtures/Builtins.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace layertest {

using kwtest::Real;

// What a value is, for readable failures: "-1", "[ 3,4 ]", "\"name\"", "undefined".
inline std::string Show(const RValue& v) {
  char text[64];
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
      std::snprintf(text, sizeof(text), "%.9g", v.val);
      return text;
    case VALUE_STRING:
      return std::string("\"") + RefString_Text(v.pRefString) + "\"";
    case VALUE_ARRAY: {
      std::string s = "[";
      for (int i = 0; i < v.pArray->m_length; ++i) s += (i ? "," : " ") + Show(v.pArray->m_pElements[i]);
      return s + " ]";
    }
    case VALUE_UNDEFINED:
      return "undefined";
    default:
      std::snprintf(text, sizeof(text), "kind %u", RValue_Kind(v));
      return text;
  }
}

class LayerTest : public kwtest::RunnerTest {
 protected:
  LayerTest() {
    g_GameFile.modernRuntime = true;
    RValue_InitUndefined(&m_result);
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
    Layer_RegisterFunctions();
  }
  ~LayerTest() override {
    RValue_DestroyNoThrow(&m_result);
    for (RValue& s : m_strings) RValue_DestroyNoThrow(&s);
    Console_SetLogCallback(nullptr);
  }

  CRoom* Room() { return &world.Room(); }

  // The built-in called by name, as compiled code calls it; the result lives until the
  // next call.
  const RValue& Call(const char* name, std::vector<RValue> args) {
    kwtest::CallBuiltin(name, args, &m_result);
    return m_result;
  }
  std::string Text(const char* name, std::vector<RValue> args) { return Show(Call(name, std::move(args))); }
  std::string ErrorOf(const char* name, std::vector<RValue> args) {
    return kwtest::RaisedMessage([&] { Call(name, std::move(args)); }, "(no error)");
  }
  RValue Str(const char* text) {
    m_strings.emplace_back();
    RValue_InitString(&m_strings.back(), text);
    return m_strings.back();
  }

  // The room's layers in list order, by name ("#<id>" for a layer without one).
  static std::vector<std::string> Order(const CRoom* room) {
    std::vector<std::string> out;
    for (const CLayer* l = room->m_layers.first; l; l = l->next) {
      out.push_back(l->name ? std::string(l->name) : "#" + std::to_string(l->id));
    }
    return out;
  }
  // A layer's element ids in list order.
  static std::vector<int> Elements(const CLayer* layer) {
    std::vector<int> out;
    for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) out.push_back(e->id);
    return out;
  }
  // A sprite element added the ordinary way.
  int32_t AddSprite(CLayer* layer) {
    return AddLayerElement(Room(), layer, LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), false);
  }

  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  static bool Logged(const std::string& line) {
    for (const std::string& l : Log()) {
      if (l == line) return true;
    }
    return false;
  }

  kwtest::MiniWorld world;
  RValue m_result;
  std::deque<RValue> m_strings;
};

}  // namespace layertest
