// Tokens and numbers of the gamedata line formats.
#include "tools/gamedata/TextTokens.h"

#include <cstdlib>
#include <stdexcept>

namespace gamedata {

namespace {
// Reads "..." from line[i] (the opening quote) into text, with \" \\ \n \t.
size_t Quoted(const std::string& line, size_t i, std::string* text) {
  ++i;
  while (i < line.size()) {
    char d = line[i++];
    if (d == '"') return i;
    if (d == '\\' && i < line.size()) {
      char e = line[i++];
      d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    *text += d;
  }
  throw std::runtime_error("unterminated quoted text");
}
}  // namespace

std::vector<Token> Tokenize(const std::string& line) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      i = Quoted(line, i, &t.text);
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        // key="a text with blanks" stays one token: the option and its value.
        if (line[i] == '"' && !t.text.empty() && t.text.back() == '=') {
          i = Quoted(line, i, &t.text);
          continue;
        }
        t.text += line[i++];
      }
    }
    out.push_back(t);
  }
  return out;
}

int64_t Int(const std::string& s) {
  if (s.empty()) throw std::runtime_error("missing number");
  const char* p = s.c_str();
  bool neg = *p == '-';
  if (neg || *p == '+') ++p;
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  if (!*p) throw std::runtime_error("bad number '" + s + "'");
  char* end = nullptr;
  unsigned long long v = std::strtoull(p, &end, base);
  if (*end) throw std::runtime_error("bad number '" + s + "'");
  return neg ? -(int64_t)v : (int64_t)v;
}

uint32_t U32(const std::string& s) { return (uint32_t)Int(s); }

float Float(const std::string& s) {
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  if (s.empty() || *end) throw std::runtime_error("bad number '" + s + "'");
  return f;
}

}  // namespace gamedata
