#pragma once
// The game's data file from the asset manifest and the link dump of the compiled game
// (kw_game_linkdump): the header, the objects with their event lists, the scripts and
// the global-initialisation list (each unit's code index is its place among the sorted
// unit names, as the game's link registers them), the rooms with their layers, placed
// instances and creation codes, the sounds and audio groups and the extensions.
//
// Every inconsistency between the two stops the build with a message naming the
// manifest line or the link dump line: a unit naming an unknown object or room, a
// creation code never placed, a placed code with no unit, a unit of no known shape.
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/Manifest.h"

namespace gamedata {

// The names of the link dump, each with its line (1-based).
struct LinkDumpName {
  std::string name;
  int line = 0;
};
struct LinkDump {
  std::vector<LinkDumpName> units;  // in code-index order
  std::vector<LinkDumpName> globals, variables, builtinVariables, builtins;
};

// "unit", "global", "variable", "builtinvar" or "builtin" and a name per line. False
// with "link dump line N: why" for any other line, and for units out of name order
// (their order is their code index).
bool LinkDump_Parse(const std::string& text, LinkDump* dump, std::string* error);

// The data file the game runs. False with the message of the first inconsistency.
// Its sounds have no audio until Game_AddAudio gives them theirs.
bool Game_Build(const Manifest& manifest, const LinkDump& dump, GameData* out, std::string* error);

// What of the sounds' audio lies outside the data file: the entries of each audio group's
// file ("audiogroup<n>.dat", n from 1; entry 0 stays empty), and each streamed sound's
// generated file with the path beside the data file it is copied to.
struct GameAudio {
  struct Copy {
    std::string from, to;
  };
  std::vector<std::vector<AudioEntry>> groupFiles;
  std::vector<Copy> streamed;
};

// Gives every sound of the build (made by Game_Build of the same manifest) its audio from the sound generator's folder (one file a
// sound, Manifest_SoundFile): a sound of group 0 an entry of the data file's AUDO, one of
// group n an entry of that group's file, a streamed sound the file it is copied to.
// False, naming the sound's manifest line, for a generated file that is missing or is
// not the WAV or Ogg file its kind plays.
bool Game_AddAudio(const Manifest& manifest, const std::string& folder, GameData* data, GameAudio* out,
                   std::string* error);

}  // namespace gamedata
