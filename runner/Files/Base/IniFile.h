#pragma once
// INI documents: parsed whole into sections of keys. Names compare byte for byte
// (case-sensitive); the first section of a name is the one found, and a key is
// looked for only there. New sections and keys are linked at the head of their
// lists, so the lists hold the file's order reversed, and a document that is read and
// written back comes out with its sections, and the keys of each, in reverse.
//
// One document is open for the ini_* built-ins at a time (Ini_Open); it is read once
// when opened and written back whole when closed or flushed after a change.
#include <cstdint>

struct IniKey {
  IniKey* next;
  char* key;
  char* value;
};

struct IniSection {
  IniSection* next;
  IniKey* keys;
  char* name;
};

class IniFile {
 public:
  // Parses length bytes of text (a UTF-8 byte-order mark is skipped). fileName may be
  // null (a document made from a string); it is copied.
  IniFile(const char* fileName, const char* text, int length);
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  IniKey* find(const char* section, const char* key) const;
  IniSection* findSection(const char* section) const;
  // The value of a key, or null when the section or key is missing.
  const char* value(const char* section, const char* key) const;

  const char* FileName() const { return m_fileName; }
  IniSection* Sections() const { return m_sections; }
  bool Changed() const { return m_changed; }

  // Sets the changed flag, always. The section, key and value "SYSTEM_COMMAND",
  // "INI_FILE_FLUSH", "NOW" write the document now and store nothing; any other key of
  // "SYSTEM_COMMAND" is ignored. Otherwise the first matching key is replaced, or a
  // new key goes first in its section (a new section first in the document).
  void SetValue(const char* section, const char* key, const char* value);
  // Unlink the first matching key / section (with its keys); nothing matching changes
  // nothing.
  void DeleteKey(const char* section, const char* key);
  void DeleteSection(const char* section);
  // The document's text ("[name]\r\n" and 'key="value"\r\n' lines, lists in order) in a
  // new memory-manager block with a terminating zero; its length to *length. When the
  // document changed and has a file name, the text is first written to that name in
  // the save area (a whole-file replace; a failed write leaves the old file and is
  // reported on the console) and the flag cleared.
  char* ToText(int* length);

 private:
  char* m_fileName = nullptr;
  IniSection* m_sections = nullptr;
  bool m_changed = false;
};

// --- the open document of the ini_* built-ins ---------------------------------------------------
struct IniState {
  IniFile* current = nullptr;
  bool operator==(const IniState&) const = default;
};
extern IniState g_Ini;
// Closes the open document without writing it (the runner's reset).
void Ini_Reset();

// Direct entries of compiled code. An empty name leaves the open document as it is;
// otherwise the open one is closed (written when due) and the file read from the save
// area, else from the program folder, else the document starts empty.
void Ini_Open(const char* fileName);
// Opens a document parsed from the text, which is never written.
void Ini_OpenFromString(const char* text);
// Builds the open document's text (writing its file when due) and closes it; a new
// memory-manager text, null when no document is open.
char* Ini_Close();
double Ini_ReadReal(const char* section, const char* key, double defaultValue);
void Ini_WriteReal(const char* section, const char* key, double value);

// Registers the eleven ini_* built-ins, in their table order (the file group calls it).
void Ini_RegisterFunctions();
