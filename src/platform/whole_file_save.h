#pragma once
// Saving a file the user names so that it is never left half-written, and
// so that an existing file stays the same file: its owner, group and mode,
// and every hard link to it, keep seeing the new content. A symbolic link
// stays a link; its target takes the content.
#include <string>

namespace tagwright {

enum class SaveFault {
  None,
  NotPlainFile,  // a folder, pipe, socket or device: nothing is written
  CannotCreate,  // the file or its temporary copy could not be made (error says why)
  CannotWrite,   // the bytes did not all reach the disk; the old content is kept (error says why)
};

struct WholeFileSave {
  SaveFault fault = SaveFault::None;
  int error = 0;  // errno
};

// Makes bytes the whole content of path. A new file, or one with a single
// name whose owner can be kept, is written as a copy beside it and renamed
// over it once all of it is on disk, with the old file's owner, group and
// mode. A file with more than one name, or whose owner cannot be given to
// a copy, is written in place: its room is reserved first, and a write that
// fails part way puts the old content back.
WholeFileSave SaveWholeFile(const std::string& path, const std::string& bytes);

}  // namespace tagwright
