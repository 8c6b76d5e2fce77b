// Web addresses, digests and Base64 of the operating-system group.
#include "Files/Function/Vantreo_Functions.h"

#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Base64.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_OS.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Options.h"
#include "Files/Support/Digest.h"
#include "Platform/MemoryManager.h"
#include "host/HostShell.h"
#include "host/HostWindow.h"

namespace {
// The first n bytes of text equal prefix, ignoring the case of letters (a shorter text
// never does: its zero byte differs).
bool StartsWithIgnoringCase(const char* text, const char* prefix, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The file of a name: the save area's when it is there, else the program folder's.
std::string ExistingFile(const char* name) {
  char path[2048];
  return LoadSave_ExistingPath(path, sizeof path, name) ? std::string(path) : std::string();
}

// The address as the browser gets it: '\' as '/', and doubled slashes collapsed except
// the pair after the scheme's colon.
std::string TidyAddress(const char* url) {
  std::string s = url;
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  size_t i = 0;
  while (i + 1 < s.size()) {
    if (s[i] == '/' && s[i + 1] == '/') {
      if (i == 0 || s[i - 1] != ':') {
        s.erase(i, 1);
        continue;
      }
      i += 2;
      continue;
    }
    ++i;
  }
  return s;
}

int OpenTarget(RValue& result, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (argc != 1) {
    ReportRuntimeError("Illegal argument count");
    return 0;
  }
  if (RValue_Kind(&args[0]) != VALUE_STRING) {
    ReportRuntimeError("Illegal argument type");
    return 0;
  }
  const char* text = RefString_Text(args[0].pRefString);
  if (!text) text = "";
  const char* colon = std::strchr(text, ':');
  if (!colon || colon - text == 1) {
    const std::string path = ExistingFile(text);
    if (path.empty()) {
      ReportRuntimeError(
          "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
          "file.");
      return 0;
    }
    // Paths here start with '/': "file://" and the path make the empty-host form.
    const int r = OpenURL(("file://" + path).c_str());
    RValue_SetReal(&result, r);
    return r;
  }
  if (StartsWithIgnoringCase(text, "file:/", 6) || StartsWithIgnoringCase(text, "javascript:", 11)) {
    ReportRuntimeError("Requested URI protocol is not supported.");
    return 0;
  }
  const int r = OpenURL(text);
  RValue_SetReal(&result, r);
  return r;
}

// UTF-8 decoded to code points, each as 16-bit little-endian units: one up to U+FFFF,
// else the low 16 bits followed by the rest. A byte that starts no valid sequence
// stands for itself.
std::string Utf16Units(const char* text) {
  std::string out;
  const uint8_t* p = (const uint8_t*)text;
  auto put = [&out](uint32_t u) {
    out += (char)(u & 0xFF);
    out += (char)(u >> 8 & 0xFF);
  };
  while (*p) {
    uint32_t cp = *p;
    int extra = 0;
    if (cp >= 0xF0 && cp < 0xF8) {
      extra = 3;
      cp &= 0x07;
    } else if (cp >= 0xE0) {
      extra = cp < 0xF0 ? 2 : 0;
      cp = extra ? cp & 0x0F : cp;
    } else if (cp >= 0xC0) {
      extra = 1;
      cp &= 0x1F;
    }
    bool valid = true;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        valid = false;
        break;
      }
    }
    if (!valid || (extra == 0 && *p >= 0x80)) {
      put(*p++);
      continue;
    }
    for (int i = 1; i <= extra; ++i) cp = cp << 6 | (p[i] & 0x3F);
    p += extra + 1;
    if (cp <= 0xFFFF) {
      put(cp);
    } else {
      put(cp & 0xFFFF);
      put(cp >> 16);
    }
  }
  return out;
}

void Md5Text(RValue& result, const void* bytes, size_t n) {
  MD5Context c;
  MD5_Init(&c);
  MD5_Update(&c, bytes, n);
  uint8_t digest[16];
  MD5_Final(&c, digest);
  char text[33];
  MD5_ToHex(digest, text);
  RValue_SetStringCopy(&result, text);
}

void Sha1Text(RValue& result, const void* bytes, size_t n) {
  SHA1Context c;
  SHA1_Init(&c);
  SHA1_Update(&c, bytes, n);
  uint32_t words[5];
  SHA1_Final(&c, words);
  char text[41];
  SHA1_ToHex(words, text);
  RValue_SetStringCopy(&result, text);
}

void FileDigest(RValue& result, const char* name, void (*digest)(RValue&, const void*, size_t)) {
  const std::string path = ExistingFile(name);
  int32_t size = 0;
  char* bytes = path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), &size);
  if (!bytes) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  digest(result, bytes, (size_t)size);
  MemFree(bytes);
}
}  // namespace

int OpenURL(const char* url) {
  const std::string address = TidyAddress(url ? url : "");
  const char* a = address.c_str();
  if (!StartsWithIgnoringCase(a, "http:", 5) && !StartsWithIgnoringCase(a, "https:", 6) &&
      !StartsWithIgnoringCase(a, "mailto:", 7)) {
    Console_DebugPrintf("OpenURL: only http, https and mailto addresses are opened.\n");
    return 1;
  }
  const bool headless = g_Options.headless || !Host_HasWindow();
  if (Host_OpenURL(a, headless) != 0) {
    Console_DebugPrintf("OpenURL: the browser could not be started.\n");
    return 1;
  }
  return 0;
}

const char* GetMachineGUID() { return Host_MachineKey(); }

void F_UrlOpen(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  OpenTarget(result, argc, args);
}

void F_UrlOpenExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  OpenTarget(result, argc > 0 ? 1 : argc, args);
}

void F_UrlGetDomain(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetStringCopy(&result, "localhost");
}

void F_Base64Encode(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = QXGetArgString(args, 0);
  const size_t n = std::strlen(text);
  if (n > 0x5FFFFFF0) return;
  const size_t size = 4 * ((n + 2) / 3) + 4;
  char* out = (char*)MemAllocZero_CodeMain(size);
  base64_encode(text, (int)n, out, (int)size);
  RValue_SetStringCopy(&result, out);
  MemFree(out);
}

void F_Base64Decode(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = QXGetArgString(args, 0);
  const size_t n = std::strlen(text);
  if (n > 0x7FFFFFF0) return;
  const size_t size = 3 * n / 4 + 4;
  char* out = (char*)MemAllocZero_CodeMain(size);
  base64_decode(text, (int)size, out, true);
  RValue_SetStringCopy(&result, out);  // ends at the first zero byte
  MemFree(out);
}

void F_Md5StringUnicode(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string units = Utf16Units(QXGetArgString(args, 0));
  Md5Text(result, units.data(), units.size());
}

void F_Md5StringUtf8(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = QXGetArgString(args, 0);
  Md5Text(result, text, std::strlen(text));
}

void F_Md5File(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  FileDigest(result, QXGetArgString(args, 0), Md5Text);
}

void F_Sha1StringUnicode(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string units = Utf16Units(QXGetArgString(args, 0));
  Sha1Text(result, units.data(), units.size());
}

void F_Sha1StringUtf8(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = QXGetArgString(args, 0);
  Sha1Text(result, text, std::strlen(text));
}

void F_Sha1File(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  FileDigest(result, QXGetArgString(args, 0), Sha1Text);
}

void OS_RegisterFunctions() {
  OS_RegisterDeviceFunctions(OS_REGISTER_VIRTUAL_KEYS);
  Function_Register("Vantreo_OpenURL", F_UrlOpen, 1, true);
  Function_Register("url_open", F_UrlOpen, 1, true);
  Function_Register("Vantreo_OpenURL_ext", F_UrlOpenExt, 2, true);
  Function_Register("url_open_ext", F_UrlOpenExt, 2, true);
  Function_Register("Vantreo_OpenURL_full", F_UrlOpenExt, 3, true);
  Function_Register("url_open_full", F_UrlOpenExt, 3, true);
  Function_Register("url_get_domain", F_UrlGetDomain, 1, true);
  OS_RegisterDeviceFunctions(OS_REGISTER_QUERIES);
  Function_Register("base64_encode", F_Base64Encode, 1, true);
  Function_Register("base64_decode", F_Base64Decode, 1, true);
  Function_Register("md5_string_unicode", F_Md5StringUnicode, 1, true);
  Function_Register("md5_string_utf8", F_Md5StringUtf8, 1, true);
  Function_Register("md5_file", F_Md5File, 1, true);
  Function_Register("sha1_string_unicode", F_Sha1StringUnicode, 1, true);
  Function_Register("sha1_string_utf8", F_Sha1StringUtf8, 1, true);
  Function_Register("sha1_file", F_Sha1File, 1, true);
  OS_RegisterDeviceFunctions(OS_REGISTER_SWITCHES);
}
