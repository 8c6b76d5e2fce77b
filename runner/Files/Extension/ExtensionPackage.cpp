#include "Files/Extension/ExtensionPackage.h"

#include <cstring>

#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

namespace {
// Replaces an owned text with a copy (null stays null).
void SetText(char** slot, const char* text) {
  MemFree(*slot);
  *slot = text ? QXStrDup(text) : nullptr;
}

bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
}  // namespace

// --- functions -------------------------------------------------------------------------

CExtensionFunction::CExtensionFunction() {
  for (int32_t& t : m_argTypes) t = EXTENSION_TYPE_REAL;
}
CExtensionFunction::~CExtensionFunction() {
  MemFree(m_pName);
  MemFree(m_pExternalName);
}
void CExtensionFunction::SetName(const char* name) { SetText(&m_pName, name); }
void CExtensionFunction::SetExternalName(const char* name) { SetText(&m_pExternalName, name); }
void CExtensionFunction::SetArgType(int index, int32_t type) {
  if (index >= 0 && index < EXTENSION_MAX_ARGUMENTS) m_argTypes[index] = type;
}
int32_t CExtensionFunction::GetArgType(int index) const {
  return index >= 0 && index < EXTENSION_MAX_ARGUMENTS ? m_argTypes[index] : EXTENSION_TYPE_REAL;
}

// --- files -----------------------------------------------------------------------------

CExtensionFile::~CExtensionFile() {
  MemFree(m_pFileName);
  MemFree(m_pFinalFunction);
  MemFree(m_pInitFunction);
}
void CExtensionFile::SetFileName(const char* name) { SetText(&m_pFileName, name); }
void CExtensionFile::SetFinalFunction(const char* name) { SetText(&m_pFinalFunction, name); }
void CExtensionFile::SetInitFunction(const char* name) { SetText(&m_pInitFunction, name); }
void CExtensionFile::AddFunction(CExtensionFunction* function) { m_functions.Add(function); }

// --- options ---------------------------------------------------------------------------

CExtensionOption::~CExtensionOption() {
  MemFree(m_pName);
  MemFree(m_pValue);
}
void CExtensionOption::SetName(const char* name) { SetText(&m_pName, name); }
void CExtensionOption::SetValue(const char* value) { SetText(&m_pValue, value); }

// --- packages --------------------------------------------------------------------------

CExtensionPackage::~CExtensionPackage() {
  MemFree(m_pMakerName);
  MemFree(m_pName);
  MemFree(m_pVersion);
  MemFree(m_pClassName);
}
void CExtensionPackage::SetMakerName(const char* name) { SetText(&m_pMakerName, name); }
void CExtensionPackage::SetName(const char* name) { SetText(&m_pName, name); }
void CExtensionPackage::SetVersion(const char* version) { SetText(&m_pVersion, version); }
void CExtensionPackage::SetClassName(const char* name) { SetText(&m_pClassName, name); }
void CExtensionPackage::AddFile(CExtensionFile* file) { m_files.Add(file); }
void CExtensionPackage::AddOption(CExtensionOption* option) { m_options.Add(option); }

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
  for (int f = 0; f < GetFileCount(); ++f) {
    CExtensionFile* file = GetFile(f);
    for (int i = 0; file && i < file->GetFunctionCount(); ++i) {
      CExtensionFunction* fn = file->GetFunction(i);
      if (fn && SameText(fn->GetName(), name)) return fn;
    }
  }
  return nullptr;
}

CExtensionOption* CExtensionPackage::FindOption(const char* name) const {
  for (int i = 0; i < GetOptionCount(); ++i) {
    CExtensionOption* o = GetOption(i);
    if (o && SameText(o->GetName(), name)) return o;
  }
  return nullptr;
}
