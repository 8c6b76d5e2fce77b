#pragma once
// The compiled code of the fixture game: a few units that stand in for a game's
// compiled events and creation codes. The fixture executable registers them before
// main runs, in this order, so a unit's code index is its place below; the game data
// files of the tests and of the play command bind them to objects and rooms by these
// indices. Every unit writes what it does to the release console ("[fixture] ...").
enum FixtureCode : int {
  FIXTURE_LOG_PRE_CREATE,     // "PreCreate <object> <id>"
  FIXTURE_LOG_CREATE,         // "Create <object> <id>"
  FIXTURE_LOG_GAME_START,     // "GameStart <object> <id>"
  FIXTURE_LOG_ROOM_START,     // "RoomStart <object> <id> <room>"
  FIXTURE_LOG_ROOM_END,       // "RoomEnd <object> <id> <room>"
  FIXTURE_LOG_GAME_END,       // "GameEnd <object> <id>"
  FIXTURE_LOG_CLEAN_UP,       // "CleanUp <object> <id>"
  FIXTURE_ROOM_CREATION,      // room creation code: "RoomCreation <room> type=<t> number=<n> object=<o>"
  FIXTURE_INSTANCE_CREATION,  // instance creation code: "InstanceCreation <id>"
  FIXTURE_NEXT_ROOM_AFTER_3,  // Step: room_goto_next on the third step in the room
  FIXTURE_END_GAME_AFTER_3,   // Step: game_end(7) on the third step in the room
  FIXTURE_CRASH,              // Step: a fatal signal inside the unit
  FIXTURE_PLAY_STEP,          // Step of the play game: the room's colour pulses
  FIXTURE_PLAY_NEXT_ROOM,     // Key Press: the next room, wrapping to the first
  FIXTURE_PLAY_END,           // Key Press: game_end(0)
  FIXTURE_RUNTIME_ERROR,      // Step: a runtime error nothing catches ("fixture failure")
  FIXTURE_CODE_COUNT
};

// The exit code FIXTURE_END_GAME_AFTER_3 ends the game with.
constexpr int FIXTURE_END_CODE = 7;
