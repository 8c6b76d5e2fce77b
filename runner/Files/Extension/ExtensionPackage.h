#pragma once
// The records of the extension packages a game declares: packages with their files,
// the functions each file exports and the package's options. Texts are owned copies.
#include <cstdint>

#include "Files/Run/PointerArray.h"

class CExtensionPackage;

// An owning list that grows by doubling; its array's length is the capacity.
template <typename T>
struct CExtensionList {
  cOwningArrayDelete<T*> items;
  int count = 0;
  void Add(T* item) {
    if ((uint64_t)count == items.Length()) items.SetLength(count < 4 ? 4 : 2 * (uint64_t)count);
    items.Set(count++, item);
  }
  T* Get(int index) const { return index >= 0 && index < count ? items.Get(index) : nullptr; }
};

constexpr int EXTENSION_MAX_ARGUMENTS = 16;
// Argument and result types of extension functions.
constexpr int32_t EXTENSION_TYPE_STRING = 1;
constexpr int32_t EXTENSION_TYPE_REAL = 2;

class CExtensionFunction {
 public:
  CExtensionFunction();
  ~CExtensionFunction();
  CExtensionFunction(const CExtensionFunction&) = delete;
  CExtensionFunction& operator=(const CExtensionFunction&) = delete;

  void SetName(const char* name);
  void SetExternalName(const char* name);
  void SetCallKind(int32_t kind) { m_callKind = kind; }
  void SetId(int32_t id) { m_id = id; }
  void SetArgCount(int32_t count) { m_argCount = count; }
  // Types past the sixteenth are not kept.
  void SetArgType(int index, int32_t type);
  void SetReturnType(int32_t type) { m_returnType = type; }
  void SetPackage(CExtensionPackage* package) { m_pPackage = package; }

  const char* GetName() const { return m_pName; }
  const char* GetExternalName() const { return m_pExternalName; }
  int32_t GetCallKind() const { return m_callKind; }
  int32_t GetId() const { return m_id; }
  int32_t GetArgCount() const { return m_argCount; }
  int32_t GetArgType(int index) const;
  int32_t GetReturnType() const { return m_returnType; }
  CExtensionPackage* GetPackage() const { return m_pPackage; }

 private:
  char* m_pName = nullptr;          // the name scripts call it by
  char* m_pExternalName = nullptr;  // the library export it stands for
  int32_t m_callKind = 0;           // kept; the binding does not depend on it
  int32_t m_id = 0;
  int32_t m_argCount = 0;
  int32_t m_argTypes[EXTENSION_MAX_ARGUMENTS];
  int32_t m_returnType = EXTENSION_TYPE_REAL;
  CExtensionPackage* m_pPackage = nullptr;  // set at preparation
};

class CExtensionFile {
 public:
  CExtensionFile() = default;
  ~CExtensionFile();
  CExtensionFile(const CExtensionFile&) = delete;
  CExtensionFile& operator=(const CExtensionFile&) = delete;

  void SetFileName(const char* name);
  void SetFinalFunction(const char* name);
  void SetInitFunction(const char* name);
  void SetKind(int32_t kind) { m_kind = kind; }
  // Takes ownership.
  void AddFunction(CExtensionFunction* function);

  const char* GetFileName() const { return m_pFileName; }
  const char* GetFinalFunction() const { return m_pFinalFunction; }
  const char* GetInitFunction() const { return m_pInitFunction; }
  int32_t GetKind() const { return m_kind; }
  int GetFunctionCount() const { return m_functions.count; }
  CExtensionFunction* GetFunction(int index) const { return m_functions.Get(index); }

 private:
  char* m_pFileName = nullptr;
  char* m_pFinalFunction = nullptr;
  char* m_pInitFunction = nullptr;
  int32_t m_kind = 0;
  CExtensionList<CExtensionFunction> m_functions;
};

class CExtensionOption {
 public:
  CExtensionOption() = default;
  ~CExtensionOption();
  CExtensionOption(const CExtensionOption&) = delete;
  CExtensionOption& operator=(const CExtensionOption&) = delete;

  void SetName(const char* name);
  void SetValue(const char* value);
  void SetKind(int32_t kind) { m_kind = kind; }

  const char* GetName() const { return m_pName; }
  const char* GetValue() const { return m_pValue; }  // Base64 text
  int32_t GetKind() const { return m_kind; }

 private:
  char* m_pName = nullptr;
  char* m_pValue = nullptr;
  int32_t m_kind = 0;  // 0 bool, 1 number, 2 string
};

class CExtensionPackage {
 public:
  CExtensionPackage() = default;
  ~CExtensionPackage();
  CExtensionPackage(const CExtensionPackage&) = delete;
  CExtensionPackage& operator=(const CExtensionPackage&) = delete;

  void SetMakerName(const char* name);
  void SetName(const char* name);
  void SetVersion(const char* version);
  void SetClassName(const char* name);
  // Take ownership.
  void AddFile(CExtensionFile* file);
  void AddOption(CExtensionOption* option);

  const char* GetMakerName() const { return m_pMakerName; }
  const char* GetName() const { return m_pName; }
  const char* GetVersion() const { return m_pVersion; }
  const char* GetClassName() const { return m_pClassName; }
  int GetFileCount() const { return m_files.count; }
  CExtensionFile* GetFile(int index) const { return m_files.Get(index); }
  int GetOptionCount() const { return m_options.count; }
  CExtensionOption* GetOption(int index) const { return m_options.Get(index); }

  // The first function of that name over the package's files, or null.
  CExtensionFunction* FindFunction(const char* name) const;
  CExtensionOption* FindOption(const char* name) const;

 private:
  char* m_pMakerName = nullptr;
  char* m_pName = nullptr;
  char* m_pVersion = nullptr;
  char* m_pClassName = nullptr;  // a further name, kept and not used
  CExtensionList<CExtensionFile> m_files;
  CExtensionList<CExtensionOption> m_options;
};
