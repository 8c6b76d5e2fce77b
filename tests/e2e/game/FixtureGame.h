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
  FIXTURE_PLAY_MOVE,          // Step of the play game: 3 pixels to the right, round the room
  FIXTURE_PLAY_GUI,           // Draw GUI of the play game: "FIXTURE" in white at (8, 8)
  FIXTURE_PLAY_CAPTURE,       // Draw GUI End: the frame's picture, when one is asked for
  FIXTURE_CODE_COUNT
};

// The exit code FIXTURE_END_GAME_AFTER_3 ends the game with.
constexpr int FIXTURE_END_CODE = 7;
// FIXTURE_PLAY_CAPTURE: with KW_FIXTURE_CAPTURE naming a PNG file, the window's picture
// of the frame numbered FIXTURE_CAPTURE_FRAME is written there (before the cursor) and
// the game ends with 0.
constexpr int FIXTURE_CAPTURE_FRAME = 20;
