#pragma once
// One room's record in a saved game: its properties, background and view slots and
// run-time tiles (the layers and instance lists follow them in the record). Game
// thread only.
class CRoom;
class IBuffer;

// Writes the properties, the 8 background slots, the views-enabled flag, the 8 view
// slots and the run-time tiles. A room with physics raises the runtime error
// "ERROR: game_save unavailable for rooms using physics" first (with runtime errors
// suppressed it is still written).
void Room_SerialiseProperties(IBuffer* buffer, CRoom* room);
// Reads them into a fresh room. False when the record ends early or a count cannot be
// right for the bytes left; the room then holds what was read so far and is only fit to
// be deleted. Tiles keep their stored ids; the next tile id is not touched.
bool Room_DeserialiseProperties(CRoom* room, IBuffer* buffer);

// The room's layers: the count, then each layer with its background, tile-map, sprite
// and tile elements (instance elements come back from the instances). Reading links
// each layer by depth into the room as it goes; false when the record ends early or a
// count cannot be right, the room then only fit to be deleted.
void Room_SerialiseLayers(IBuffer* buffer, CRoom* room);
bool Room_DeserialiseLayers(CRoom* room, IBuffer* buffer);

// The whole record: properties, layers, then the active and the deactivated instances
// (each a count and the instances in list order).
void Room_Serialise(IBuffer* buffer, CRoom* room);
// Reads the whole record into a fresh room the way a load stages it: the instances go
// on the room's lists as collector roots (the deactivated ones marked as on their
// list), and into nothing else: no object list, id table, layer or collision index.
// False when the record is cut short or damaged; the room is then only fit for
// Room_FreeQuietly.
bool Room_Deserialise(CRoom* room, IBuffer* buffer);
// Once a load has replaced the rooms, the current room's active instances go into
// their objects' lists, the id table and onto their layers (the first of two with one
// id wins); the caller rebuilds the collision index.
void Room_LinkRestoredInstances(CRoom* room);
// Deletes a room and its instances without performing any event (a staged room that a
// load refuses, or a running room a load replaces).
void Room_FreeQuietly(CRoom* room);
