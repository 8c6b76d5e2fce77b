#pragma once
// The pieces of the line formats the gamedata command reads (the description of
// README.md and the game's asset manifest): tokens and numbers.
#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct Token {
  std::string text;
  bool quoted = false;
};

// Splits a line into tokens: blanks separate, "..." quotes (with \" \\ \n \t), and a
// '#' at the start of a token comments out the rest of the line; key="..." is one token
// (the key, '=' and the unquoted text). Throws
// std::runtime_error for an unterminated quote.
std::vector<Token> Tokenize(const std::string& line);

// Decimal or 0x hexadecimal, optionally negative; throws std::runtime_error for
// anything else.
int64_t Int(const std::string& s);
uint32_t U32(const std::string& s);
float Float(const std::string& s);

}  // namespace gamedata
