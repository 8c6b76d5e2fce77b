// Parsing of INI documents.
#include "Files/Base/IniFile.h"

#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Platform/MemoryManager.h"

namespace {
char* CopyRange(const char* begin, const char* end) {
  size_t n = (size_t)(end - begin);
  char* copy = (char*)MemAlloc_CodeMain(n + 1);
  std::memcpy(copy, begin, n);
  copy[n] = 0;
  return copy;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One pass over the text. Positions never leave [p, end).
struct Parser {
  const char* p;
  const char* end;

  // Skips blanks and comments (';' or '#' to the end of the line); answers whether a
  // line end (an LF or a comment) was passed.
  bool SkipBlanks() {
    bool lineEnd = false;
    while (p < end) {
      char c = *p;
      if (c == ';' || c == '#') {
        lineEnd = true;
        while (p < end && *p != '\n') ++p;
        if (p < end) ++p;
      } else if (IsBlank(c)) {
        if (c == '\n') lineEnd = true;
        ++p;
      } else {
        break;
      }
    }
    return lineEnd;
  }

  // Everything up to the next '[' is passed over; the name runs from after it to the
  // next ']'. Null when the header cannot be completed.
  IniSection* ReadSection() {
    SkipBlanks();
    const char* open = (const char*)std::memchr(p, '[', (size_t)(end - p));
    if (!open) {
      p = end;
      return nullptr;
    }
    const char* close = (const char*)std::memchr(open + 1, ']', (size_t)(end - open - 1));
    if (!close) {
      p = end;
      return nullptr;
    }
    IniSection* s = (IniSection*)MemAllocZero_CodeMain(sizeof(IniSection));
    s->name = CopyRange(open + 1, close);
    p = close + 1;
    return s;
  }

  enum KeyResult { KEY_READ, KEY_DROPPED, KEY_NONE, KEY_END };

  KeyResult ReadKey(IniKey** out) {
    SkipBlanks();
    if (p >= end || *p == '[') return KEY_NONE;
    const char* eq = (const char*)std::memchr(p, '=', (size_t)(end - p));
    if (!eq) {
      p = end;
      return KEY_END;
    }
    const char* keyEnd = eq;
    while (keyEnd > p && (IsBlank(keyEnd[-1]) || keyEnd[-1] == ';' || keyEnd[-1] == '#')) --keyEnd;
    const char* keyBegin = p;
    p = eq + 1;
    if (SkipBlanks()) return KEY_DROPPED;

    const char* valueBegin;
    const char* valueEnd;
    if (p < end && (*p == '"' || *p == '\'')) {
      char quote = *p++;
      valueBegin = p;
      while (p < end && *p != quote && *p != '\r' && *p != '\n') ++p;
      valueEnd = p;
      while (p < end && *p != '\r' && *p != '\n') ++p;  // the rest of the line is ignored
    } else {
      valueBegin = p;
      while (p < end && *p != ';' && *p != '#' && *p != '\r' && *p != '\n') ++p;
      valueEnd = p;
      while (valueEnd > valueBegin && (valueEnd[-1] == ' ' || valueEnd[-1] == '\t')) --valueEnd;
    }
    IniKey* k = (IniKey*)MemAllocZero_CodeMain(sizeof(IniKey));
    k->key = CopyRange(keyBegin, keyEnd);
    k->value = CopyRange(valueBegin, valueEnd);
    *out = k;
    return KEY_READ;
  }
};
}  // namespace

IniFile::IniFile(const char* fileName, const char* text, int length) {
  m_fileName = fileName ? QXStrDup(fileName) : nullptr;
  if (!text || length <= 0) return;
  Parser parser{text, text + length};
  if (length >= 3 && (uint8_t)text[0] == 0xEF && (uint8_t)text[1] == 0xBB && (uint8_t)text[2] == 0xBF) {
    parser.p += 3;
  }
  IniSection* current = parser.ReadSection();
  if (!current) return;
  m_sections = current;
  while (parser.p < parser.end) {
    IniKey* key = nullptr;
    Parser::KeyResult r = parser.ReadKey(&key);
    if (r == Parser::KEY_READ) {
      key->next = current->keys;
      current->keys = key;
    } else if (r == Parser::KEY_DROPPED) {
      continue;
    } else if (r == Parser::KEY_NONE && parser.p < parser.end && *parser.p == '[') {
      IniSection* s = parser.ReadSection();
      if (!s) break;
      s->next = m_sections;
      m_sections = s;
      current = s;
    } else {
      break;
    }
  }
}

namespace {
void FreeKey(IniKey* k) {
  MemFree(k->key);
  MemFree(k->value);
  MemFree(k);
}

void FreeSection(IniSection* s) {
  for (IniKey* k = s->keys; k;) {
    IniKey* next = k->next;
    FreeKey(k);
    k = next;
  }
  MemFree(s->name);
  MemFree(s);
}
}  // namespace

IniFile::~IniFile() {
  for (IniSection* s = m_sections; s;) {
    IniSection* next = s->next;
    FreeSection(s);
    s = next;
  }
  MemFree(m_fileName);
}

IniSection* IniFile::findSection(const char* section) const {
  if (!section) return nullptr;
  for (IniSection* s = m_sections; s; s = s->next) {
    if (std::strcmp(s->name, section) == 0) return s;
  }
  return nullptr;
}

IniKey* IniFile::find(const char* section, const char* key) const {
  IniSection* s = findSection(section);
  if (!s || !key) return nullptr;
  for (IniKey* k = s->keys; k; k = k->next) {
    if (std::strcmp(k->key, key) == 0) return k;
  }
  return nullptr;
}

const char* IniFile::value(const char* section, const char* key) const {
  IniKey* k = find(section, key);
  return k ? k->value : nullptr;
}

void IniFile::SetValue(const char* section, const char* key, const char* value) {
  m_changed = true;
  if (!section || !key) return;
  if (!value) value = "";
  if (std::strcmp(section, "SYSTEM_COMMAND") == 0) {
    if (std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) {
      int length = 0;
      MemFree(ToText(&length));
    }
    return;
  }
  if (IniKey* k = find(section, key)) {
    char* copy = QXStrDup(value);
    MemFree(k->value);
    k->value = copy;
    return;
  }
  IniSection* s = findSection(section);
  if (!s) {
    s = (IniSection*)MemAllocZero_CodeMain(sizeof(IniSection));
    s->name = QXStrDup(section);
    s->next = m_sections;
    m_sections = s;
  }
  IniKey* k = (IniKey*)MemAllocZero_CodeMain(sizeof(IniKey));
  k->key = QXStrDup(key);
  k->value = QXStrDup(value);
  k->next = s->keys;
  s->keys = k;
}

void IniFile::DeleteKey(const char* section, const char* key) {
  IniSection* s = findSection(section);
  if (!s || !key) return;
  for (IniKey** link = &s->keys; *link; link = &(*link)->next) {
    if (std::strcmp((*link)->key, key) == 0) {
      IniKey* k = *link;
      *link = k->next;
      FreeKey(k);
      m_changed = true;
      return;
    }
  }
}

void IniFile::DeleteSection(const char* section) {
  if (!section) return;
  for (IniSection** link = &m_sections; *link; link = &(*link)->next) {
    if (std::strcmp((*link)->name, section) == 0) {
      IniSection* s = *link;
      *link = s->next;
      FreeSection(s);
      m_changed = true;
      return;
    }
  }
}

char* IniFile::ToText(int* length) {
  size_t n = 0;
  for (IniSection* s = m_sections; s; s = s->next) {
    n += std::strlen(s->name) + 4;
    for (IniKey* k = s->keys; k; k = k->next) n += std::strlen(k->key) + std::strlen(k->value) + 5;
  }
  char* text = (char*)MemAlloc_CodeMain(n + 1);
  char* p = text;
  auto put = [&p](const char* t) {
    const size_t len = std::strlen(t);
    std::memcpy(p, t, len);
    p += len;
  };
  for (IniSection* s = m_sections; s; s = s->next) {
    put("[");
    put(s->name);
    put("]\r\n");
    for (IniKey* k = s->keys; k; k = k->next) {
      put(k->key);
      put("=\"");
      put(k->value);
      put("\"\r\n");
    }
  }
  *p = 0;
  if (length) *length = (int)(p - text);
  if (m_changed && m_fileName) {
    // The file is replaced whole (written beside it and renamed), so a failed write
    // leaves the last one as it was; the failure is reported, not passed over.
    if (!LoadSave_WriteSaveFile(m_fileName, text, (int)(p - text))) {
      Console_ReleasePrintf("Could not write the INI file \"%s\"; the file keeps its last contents\n", m_fileName);
    }
    m_changed = false;
  }
  return text;
}
