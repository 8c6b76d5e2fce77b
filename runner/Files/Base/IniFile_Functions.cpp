// The ini_* built-ins over the one open document, and the direct entries compiled
// game code calls for its settings files.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/IniFile.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Platform/MemoryManager.h"

IniState g_Ini;

namespace {
#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args)

void CloseCurrent() {
  if (!g_Ini.current) return;
  int length = 0;
  MemFree(g_Ini.current->ToText(&length));
  delete g_Ini.current;
  g_Ini.current = nullptr;
}

IniFile* Open(const char* context) {
  if (!g_Ini.current) ReportRuntimeError("%s", context);
  return g_Ini.current;
}

// The longest leading decimal number of a stored text: optional sign, digits, optional
// point and digits, optional exponent (leading blanks skipped). A text that does not
// begin with one reads as 0, and so do the texts a C reader would also take as a
// number that no settings file means ("nan", "inf", "0x1A" reads its 0) and a number
// too large for a double: a hand-edited file never hands the game a NaN or an infinity.
double LeadingDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (std::isdigit((unsigned char)*p)) {
    ++p;
    digits = true;
  }
  if (*p == '.') {
    ++p;
    while (std::isdigit((unsigned char)*p)) {
      ++p;
      digits = true;
    }
  }
  if (!digits) return 0;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    if (std::isdigit((unsigned char)*e)) {
      while (std::isdigit((unsigned char)*e)) ++e;
      p = e;
    }
  }
  const std::string number(start, (size_t)(p - start));
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

const char* const READ_ERROR = "Trying to read from undefined INI file";
const char* const WRITE_ERROR = "Trying to write to undefined INI file";
const char* const CHANGE_ERROR = "Trying to change undefined INI file";

BUILTIN(F_IniOpenFromString) {
  (void)result;
  Ini_OpenFromString(QXGetArgString(args, 0));
}

BUILTIN(F_IniOpen) {
  (void)result;
  Ini_Open(QXGetArgString(args, 0));
}

BUILTIN(F_IniClose) {
  (void)args;
  char* text = Ini_Close();
  RValue_SetStringCopy(&result, text ? text : "");
  MemFree(text);
}

BUILTIN(F_IniReadString) {
  const char* section = QXGetArgString(args, 0);
  const char* key = QXGetArgString(args, 1);
  const char* fallback = QXGetArgString(args, 2);
  IniFile* ini = Open(READ_ERROR);
  const char* value = ini ? ini->value(section, key) : nullptr;
  RValue_SetStringCopy(&result, value ? value : fallback);
}

BUILTIN(F_IniReadReal) {
  const char* section = QXGetArgString(args, 0);
  const char* key = QXGetArgString(args, 1);
  const double fallback = QXGetArgReal(args, 2);
  if (!g_Ini.current) {
    RValue_SetReal(&result, fallback);
    ReportRuntimeError("%s", READ_ERROR);
    return;
  }
  RValue_SetReal(&result, Ini_ReadReal(section, key, fallback));
}

BUILTIN(F_IniWriteString) {
  (void)result;
  const char* section = QXGetArgString(args, 0);
  const char* key = QXGetArgString(args, 1);
  const char* value = QXGetArgString(args, 2);
  if (IniFile* ini = Open(WRITE_ERROR)) ini->SetValue(section, key, value);
}

BUILTIN(F_IniWriteReal) {
  (void)result;
  const char* section = QXGetArgString(args, 0);
  const char* key = QXGetArgString(args, 1);
  const double value = QXGetArgReal(args, 2);
  if (!Open(WRITE_ERROR)) return;
  Ini_WriteReal(section, key, value);
}

BUILTIN(F_IniKeyExists) {
  const char* section = QXGetArgString(args, 0);
  const char* key = QXGetArgString(args, 1);
  IniFile* ini = Open(READ_ERROR);
  RValue_SetReal(&result, ini && ini->find(section, key) ? 1.0 : 0.0);
}

BUILTIN(F_IniSectionExists) {
  const char* section = QXGetArgString(args, 0);
  IniFile* ini = Open(READ_ERROR);
  RValue_SetReal(&result, ini && ini->findSection(section) ? 1.0 : 0.0);
}

BUILTIN(F_IniKeyDelete) {
  (void)result;
  const char* section = QXGetArgString(args, 0);
  const char* key = QXGetArgString(args, 1);
  if (IniFile* ini = Open(CHANGE_ERROR)) ini->DeleteKey(section, key);
}

BUILTIN(F_IniSectionDelete) {
  (void)result;
  const char* section = QXGetArgString(args, 0);
  if (IniFile* ini = Open(CHANGE_ERROR)) ini->DeleteSection(section);
}
#undef BUILTIN
}  // namespace

void Ini_Reset() {
  delete g_Ini.current;
  g_Ini.current = nullptr;
}

void Ini_Open(const char* fileName) {
  if (!fileName || !*fileName) return;
  CloseCurrent();
  int32_t size = 0;
  char* text = nullptr;
  if (LoadSave_SaveFileExists(fileName)) {
    text = LoadSave_ReadSaveFile(fileName, &size);
  } else if (LoadSave_BundleFileExists(fileName)) {
    text = LoadSave_ReadBundleFile(fileName, &size);
  }
  g_Ini.current = new IniFile(fileName, text, text ? size : 0);
  MemFree(text);
}

void Ini_OpenFromString(const char* text) {
  CloseCurrent();
  const size_t length = text ? std::strlen(text) : 0;
  g_Ini.current = new IniFile(nullptr, text, length > 0x7FFFFFFF ? 0x7FFFFFFF : (int)length);
}

char* Ini_Close() {
  if (!g_Ini.current) return nullptr;
  int length = 0;
  char* text = g_Ini.current->ToText(&length);
  delete g_Ini.current;
  g_Ini.current = nullptr;
  return text;
}

double Ini_ReadReal(const char* section, const char* key, double defaultValue) {
  if (!g_Ini.current) {
    ReportRuntimeError("%s", READ_ERROR);
    return defaultValue;
  }
  const char* value = g_Ini.current->value(section, key);
  return value ? LeadingDecimal(value) : defaultValue;
}

void Ini_WriteReal(const char* section, const char* key, double value) {
  if (!g_Ini.current) {
    ReportRuntimeError("%s", WRITE_ERROR);
    return;
  }
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  g_Ini.current->SetValue(section, key, text);
}

void Ini_RegisterFunctions() {
  Function_Register("ini_open_from_string", F_IniOpenFromString, 1, true);
  Function_Register("ini_open", F_IniOpen, 1, true);
  Function_Register("ini_close", F_IniClose, 0, true);
  Function_Register("ini_read_string", F_IniReadString, 3, true);
  Function_Register("ini_read_real", F_IniReadReal, 3, true);
  Function_Register("ini_write_string", F_IniWriteString, 3, true);
  Function_Register("ini_write_real", F_IniWriteReal, 3, true);
  Function_Register("ini_key_exists", F_IniKeyExists, 2, true);
  Function_Register("ini_section_exists", F_IniSectionExists, 1, true);
  Function_Register("ini_key_delete", F_IniKeyDelete, 2, true);
  Function_Register("ini_section_delete", F_IniSectionDelete, 1, true);
}
