#pragma once
// The layer-effect tests' world: the camera world (recording device, mini world with a
// current room, built-ins by name) with the resource group registered under the newer
// runtime, a script effect "effect_rain" whose hooks append to a trace, and game
// shaders whose device blobs declare the uniforms a test names.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Property.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Room/Layer.h"
#include "Files/Run/GameFile.h"
#include "Files/Shader/Shader.h"
#include "runner/Files/Graphics/CameraWorld.h"
#include "runner/Files/Graphics/ShaderBlob.h"
#include "tools/gamedata/GameDataWriter.h"

namespace fxtest {

inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

// A hook of the script effect: "<name>(<argument>)".
template <const char* Name>
void Hook(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Trace().push_back(std::string(Name) + "(" + (argc > 0 ? std::to_string(RValue_AsInt32(&args[0])) : "") + ")");
  RValue_SetUndefined(&result);
}
inline constexpr char kStep[] = "step";
inline constexpr char kRoomStart[] = "room_start";
inline constexpr char kLayerBegin[] = "layer_begin";
inline constexpr char kCleanup[] = "cleanup";

inline void AddMethod(QXObjectBase* self, const char* name, TRoutine fn) {
  self->SetMemberObject(name, Function_MakeNativeObject(fn, 0, false), PROP_DEFAULT);
}

// The constructor of the script effect: its hooks as methods.
inline RValue* RainConstructor(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  AddMethod(self, "step", Hook<kStep>);
  AddMethod(self, "room_start", Hook<kRoomStart>);
  AddMethod(self, "layer_begin", Hook<kLayerBegin>);
  AddMethod(self, "cleanup", Hook<kCleanup>);
  return result;
}

inline gamedata::ShaderEntry FilterShader(const char* name, const std::vector<std::pair<std::string, int>>& uniforms,
                                          const std::vector<std::string>& samplers = {}) {
  gamedata::ShaderEntry e;
  e.name = name;
  e.vertexBlob = Blob("#version 330 core\nin vec3 POSITION;\nvoid main() { gl_Position = vec4(POSITION, 1.0); }\n", {});
  e.pixelBlob = Blob("#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", uniforms, samplers);
  e.attributes = {"in_Position"};
  return e;
}

class EffectWorld : public camtest::CameraWorld {
 protected:
  EffectWorld() {
    Trace().clear();
    kwtest::NativeCodeRegistry& code = world.Code();
    const int record = code.Add("kts_Script_record", camtest::RecordRun);
    const int rain = code.Add("kts_Script_effect_rain", RainConstructor);
    // Bit 31 of the code index marks a constructor.
    EXPECT_TRUE(code.LoadScripts({{"record", record}, {"effect_rain", int32_t(uint32_t(rain) | 0x80000000u)}}));
    EXPECT_TRUE(Script_Prepare());
    Resource_RegisterFunctions();
  }
  ~EffectWorld() override {
    Shader_SetCurrent(nullptr);
    Shader_FreeAll();
  }

  bool LoadShaders(std::vector<gamedata::ShaderEntry> shaders) {
    gamedata::GameData g;
    g.shaders = std::move(shaders);
    m_shaderFile = gamedata::Write(g);
    uint32_t size = 0;
    const uint32_t at = gamedata::FindChunk(m_shaderFile, "SHDR", &size);
    m_shaderReader = GameFileReader(m_shaderFile.data(), uint32_t(m_shaderFile.size()));
    GameFileChunk chunk{0, at, size, &m_shaderReader};
    return SHDR_Load(chunk);
  }
  // A description found through the global "<name>_info".
  EffectInfo* Describe(const char* name, const char* json) {
    SetGlobalText((std::string(name) + "_info").c_str(), json);
    return Effects_FindInfo(name);
  }
  void SetGlobalText(const char* name, const char* text) {
    RValue* slot = g_Globals.global->GetMemberForWrite(name);
    RValue_SetStringCopy(slot, text);
  }

  // An FX object made by fx_create, kept alive by the world.
  RValue Fx(const char* name) {
    const RValue& made = Call("fx_create", {Text(name)});
    m_kept.emplace_back();
    RValue_InitUndefined(&m_kept.back());
    RValue_Assign(&m_kept.back(), &made);
    return m_kept.back();
  }
  RValue Text(const char* text) {
    m_kept.emplace_back();
    RValue_InitUndefined(&m_kept.back());
    RValue_SetStringCopy(&m_kept.back(), text);
    return m_kept.back();
  }
  CRoom* Room() { return &world.Room(); }

  std::vector<uint8_t> m_shaderFile;
  GameFileReader m_shaderReader;
};

}  // namespace fxtest
