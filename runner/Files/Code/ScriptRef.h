#pragma once
// Method values: the object behind every callable value scripts hold.
#include "Files/Code/CallFrame.h"
#include "Files/Code/QXObjectBase.h"

struct CScript;
typedef int (*PFUNC_HasInstance)(QXObjectBase* function, RValue* value);
// Construct hook of function objects: (result, the function object, other,
// argument count, arguments), the built-in shape.
typedef TRoutine PFUNC_Construct;

class CScriptRef : public QXObjectBase {
 public:
  CScript* m_pByteCodeFunction = nullptr;  // run by the interpreter
  TRoutine m_pNativeBuiltin = nullptr;      // built-in wrapped by the method
  PFUNC_KTS m_pCompiledFunction = nullptr;  // compiled script function
  RValue m_scope;                           // the struct the function was made in
  RValue m_boundSelf;                       // object kind when the method is bound
  QXObjectBase* m_pStaticStruct = nullptr;
  PFUNC_HasInstance m_pHasInstance = nullptr;
  PFUNC_Construct m_pConstruct = nullptr;

  CScriptRef(uint32_t slotCount, int32_t defaultSlotKind);
  ~CScriptRef() override;

  // Calls the method with self (replaced by the bound self), other and the
  // arguments. Returns 2 when an interpreter exception is pending afterwards, else 0.
  static int Call(QXObjectBase* self, QXObjectBase* other, RValue* result, CScriptRef* method, int argc,
                  RValue* args);

  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
};

// Gives a method made for a script the script's static struct (made on first use)
// and marks methods of scripts with a negative index.
void Method_LinkScript(CScriptRef* method, CScript* script);

// Calls a method value's compiled function or built-in with the object as self and
// no arguments (dispose hooks and `dispose` members). Answers false when the value
// is not a method object with one of those callees.
bool GC_CallMethodNoArgs(QXObjectBase* self, const RValue* method);
