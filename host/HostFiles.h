#pragma once
// File-system services of the host: what the runner's file layer (the save-area
// sandbox, whole-file reads and writes, the folder helpers) needs of the system.
// Paths are UTF-8 texts with '/' separators.
#include <cstddef>
#include <cstdint>

// Folder of the running executable, ending in '/'; "" when it cannot be found.
const char* Host_ProgramFolder();
// True when path names an existing regular file.
bool Host_FileExists(const char* path);
// True when path names an existing folder (links followed).
bool Host_FolderExists(const char* path);
// True when anything exists under the name (a link counts, even a broken one).
bool Host_PathExists(const char* path);

// The current folder without a trailing '/' (except for the root); false when it
// cannot be read or does not fit.
bool Host_CurrentFolder(char* out, size_t outSize);
// The absolute form of a name, taken lexically: '\' become '/', a relative name is
// joined to the current folder, "." segments and repeated separators are dropped and
// ".." removes the segment before it (never above the root). No link is resolved.
// A trailing separator is kept. False when it does not fit.
bool Host_NormalisePath(const char* name, char* out, size_t outSize);
// True when the path, with every link of its existing part resolved, lies inside the
// folder (itself resolved). The part of the path that does not exist yet cannot hold a
// link, so only the existing part is looked at.
bool Host_PathStaysInside(const char* path, const char* folder);

// Reads a whole regular file into a block from alloc(size + 1), its last byte 0, and
// stores the size. Null when it cannot be opened or read, is not a regular file or is
// larger than maxSize.
void* Host_ReadWholeFile(const char* path, int64_t* size, int64_t maxSize, void* (*alloc)(size_t));
// Writes a file whole and safely: the bytes go to a new temporary file beside it, are
// flushed to the disk, and the file then takes the target's name in one step, so a
// crash leaves either the old file or the new one. A link in the target's place is
// replaced, never followed. Returns 0 or the errno of the failure.
int Host_WriteWholeFile(const char* path, const void* bytes, size_t size);
// Removes a file (a link is removed itself); true when it was removed.
bool Host_DeleteFile(const char* path);
// Makes one folder (mode 0777 less the umask); true when it was made.
bool Host_MakeFolder(const char* path);
// Removes an empty folder; true when it was removed.
bool Host_RemoveFolder(const char* path);
// Renames; 0 or the errno of the failure.
int Host_Rename(const char* from, const char* to);
// Renames only when nothing exists under the new name (checked and done in one step:
// renameat2 with RENAME_NOREPLACE, or a hard link and unlink where the file system
// lacks it); 0 or the errno of the failure (EEXIST when the name is taken).
int Host_RenameNoReplace(const char* from, const char* to);

// The attributes scripts ask about, as bits: read-only 1 (the owner may not write),
// hidden 2 (a name starting with '.'), directory 16, archive 32 (every regular file).
// Links are not followed. 0 when nothing exists under the name.
enum HostFileAttribute : int {
  HOST_ATTR_READONLY = 1,
  HOST_ATTR_HIDDEN = 2,
  HOST_ATTR_SYSTEM = 4,
  HOST_ATTR_DIRECTORY = 16,
  HOST_ATTR_ARCHIVE = 32,
};
int Host_FileAttributes(const char* path);
// Gives the owner write permission on a file; true on success.
bool Host_MakeWritable(const char* path);

// The entries of a folder other than "." and "..", each with whether it is a folder
// (a link is never taken for a folder). Returns false when the folder cannot be listed
// (a link in its place is not followed) or the visitor stopped the walk by returning
// false.
typedef bool (*HostFolderVisitor)(const char* name, bool isFolder, void* user);
bool Host_ListFolder(const char* path, HostFolderVisitor visit, void* user);

// The path of an installed system font file of that plain name (".ttf" added when the
// name has no extension), searched in the system's font folders ($KW_SYSTEM_FONTS, a
// colon-separated list, replaces them). False for a name with a folder part.
bool Host_FindSystemFont(const char* name, char* out, size_t outSize);
