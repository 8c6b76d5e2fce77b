#pragma once
// Reading sequences from the game data file: the SEQN chunk, and the sequence record
// reader the sprite reader shares for a sprite's own sequence.
#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class GameFileCursor;
class GameFileReader;
struct GameFileChunk;

// The SEQN chunk: one sequence per entry, in the sequence table at its entry number.
bool Sequence_Load(const GameFileChunk& chunk);
// Fills a sequence from its record at a file offset; false for a damaged record (the
// sequence keeps what was read). Offset 0 reads nothing.
bool Sequence_LoadTracks(CSequence* sequence, const GameFileReader& file, uint32_t record);
// One track record at the cursor (recursively its sub-tracks); null, with the cursor
// failed, for a damaged one.
CSequenceBaseTrack* Sequence_LoadTrack(GameFileCursor& cursor, int depth);
// Registers the ACRV, SEQN and TMLN readers with the chunk pass.
void Sequence_RegisterChunkReaders();
