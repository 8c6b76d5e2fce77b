#pragma once
// INI documents: parsed whole into sections of keys. Names compare byte for byte
// (case-sensitive); the first section of a name is the one found, and a key is
// looked for only there. New sections and keys are linked at the head of their
// lists, so the lists hold the file's order reversed.
//
// This is the start of the INI service: parsing and lookup. Changing and writing
// documents come with the ini_* built-ins.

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

 private:
  char* m_fileName = nullptr;
  IniSection* m_sections = nullptr;
};
