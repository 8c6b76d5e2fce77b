#pragma once
// The cameras' and matrices' test world: the recording device (so that matrices reach a
// device), a mini world with a current room, the built-in variables, the camera, view,
// matrix and light built-ins called by name as compiled code calls them, and one script
// that records the camera scripts' view of the world. Cameras, the view table, the
// matrix stack and the lights start and end at their process-start state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/MatrixBuiltins.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "fixtures/Builtins.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"

namespace camtest {

using kwtest::Real;

// What the recording script saw, one entry per run: "<event_object>@<self id>".
inline std::vector<std::string>& Runs() {
  static std::vector<std::string> runs;
  return runs;
}
inline RValue* RecordRun(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  const CInstance* inst = static_cast<const CInstance*>(self);
  Runs().push_back(std::to_string(g_Error.eventObjectIndex) + "@" + (inst ? std::to_string(inst->id) : "none"));
  RValue_SetUndefined(result);
  return result;
}

class CameraWorld : public ::testing::Test {
 protected:
  CameraWorld() {
    Variable_InitBuiltIns();
    Variable_ResetGlobals();
    Function_FreeTable();
    Camera_RegisterFunctions();
    Matrix_RegisterFunctions();
    Camera_ResetState();
    MatrixBuiltins_ResetState();
    ViewTable_ResetState();
    g_GameFile.modernRuntime = true;
    kwtest::NativeCodeRegistry& code = world.Code();
    EXPECT_TRUE(code.LoadScripts({{"record", code.Add("kts_Script_record", RecordRun)}}));
    EXPECT_TRUE(Script_Prepare());
    Runs().clear();
    RValue_InitUndefined(&m_result);
  }
  ~CameraWorld() override {
    RValue_DestroyNoThrow(&m_result);
    for (RValue& v : m_kept) RValue_DestroyNoThrow(&v);
    Camera_ResetState();
    MatrixBuiltins_ResetState();
    ViewTable_ResetState();
    g_GameFile.modernRuntime = false;
    g_Error.suppressErrors = false;
    Function_FreeTable();
    Variable_ReleaseGlobals();
    Variable_FreeBuiltIns();
    g_Call.self = nullptr;
  }

  // Calls the built-in by name; the result lives until the next call.
  const RValue& Call(const char* name, std::vector<RValue> args) {
    kwtest::CallBuiltin(name, args, &m_result);
    return m_result;
  }
  double Number(const char* name, std::vector<RValue> args) {
    const RValue& r = Call(name, std::move(args));
    EXPECT_EQ(r.kind & KIND_MASK, VALUE_REAL) << name;
    return r.val;
  }
  // The reals of an array result (empty for anything else).
  std::vector<double> Reals(const char* name, std::vector<RValue> args) {
    const RValue& r = Call(name, std::move(args));
    std::vector<double> out;
    if ((r.kind & KIND_MASK) != VALUE_ARRAY || !r.pArray) return out;
    for (int i = 0; i < r.pArray->m_length; ++i) out.push_back(RValue_AsReal(&r.pArray->m_pElements[i]));
    return out;
  }
  std::string Error(const char* name, std::vector<RValue> args) {
    return kwtest::RaisedMessage([&] { Call(name, std::move(args)); }, "(no error)");
  }
  // An array value of reals, kept alive by the world.
  RValue Array(const std::vector<double>& values) {
    m_kept.emplace_back();
    RValue_InitUndefined(&m_kept.back());
    Array_CreateReals(&m_kept.back(), (int)values.size(), values.data());
    RValue view = m_kept.back();
    return view;
  }
  // A method value over the recording script, kept alive by the world.
  RValue Method() {
    m_kept.emplace_back();
    RValue_InitUndefined(&m_kept.back());
    EXPECT_TRUE(Method_FromNumber(&m_kept.back(), nullptr, FUNCTION_INDEX_SCRIPT_BASE + 0));
    return m_kept.back();
  }

  kwtest::RecordingDisplay display{640, 480};
  kwtest::MiniWorld world;
  RValue m_result;
  std::vector<RValue> m_kept;
};

inline std::vector<double> Floats(const float m[16]) { return std::vector<double>(m, m + 16); }

}  // namespace camtest
