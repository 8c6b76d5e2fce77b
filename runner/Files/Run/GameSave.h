#pragma once
// The saved game: the whole game state written to a file or a buffer, and loading it
// back at the start of the next frame. Game thread only.
#include <cstdint>
#include <string>

class IBuffer;

constexpr int32_t GAME_SAVE_FORMAT = 852;

// The queued load: a buffer index (-1 none), and the index of the buffer the runner made
// for a file's load (freed after the load; -1 when the buffer is the script's).
struct GameSaveState {
  int32_t pendingBuffer = -1;
  int32_t ownedBuffer = -1;
  bool operator==(const GameSaveState&) const = default;
};
extern GameSaveState g_GameSave;
void GameSave_Reset();

void GameSave_SaveToFile(const char* fileName);
bool GameSave_SaveToBuffer(int buffer);
// Queues a load for the start of the next frame; a second queue in one frame is refused.
void GameSave_QueueLoad(const char* fileName);
bool GameSave_QueueLoadBuffer(int buffer);
// The frame's start: applies a queued load.
void GameSave_ApplyPendingBufferLoad();
// The room-change request -300: applies a queued load.
void GameSave_LoadPending();

// --- the pieces -----------------------------------------------------------------------
// The runner globals at the head of a save, as read before any is stored.
struct SavedHeader {
  int32_t gameId = 0, roomIndex = -1, changeRequest = 0, transitionKind = 0, score = 0;
  bool showScore = false, scoreDisplayChosen = false;
  std::string captionScore;
  int32_t lives = 0;
  bool showLives = false;
  std::string captionLives;
  double health = 0;
  bool showHealth = false;
  std::string captionHealth;
  int32_t cursorSprite = -1, cursorImage = 0;
  bool drawEventsEnabled = true;
};
void GameState_WriteHeader(IBuffer* buffer);
// False for a buffer that does not start with the format number or ends early.
bool GameState_ReadHeader(IBuffer* buffer, SavedHeader* header);
void GameState_ApplyHeader(const SavedHeader& header);
bool GameState_SaveBuffer(IBuffer* buffer);
// Reads a save from the start of the buffer and replaces the running state; false
// (nothing replaced) when the save is refused.
bool GameState_Load(IBuffer* buffer);
bool GameState_ApplyQueuedLoad();
