#pragma once
// The store tool: reads and edits the settings store from the command line
// (springfling store [--data-dir DIR] COMMAND ...).
//
//   list                 all keys as one JSON object on one line, sorted by key
//   get KEY              the value of KEY
//   set KEY INTEGER      writes a 32-bit integer
//   set-text KEY TEXT    writes a text
//   delete KEY           removes KEY
//   clear                removes every key
//
// `dbPath` is the store in the data folder. A read (list, get) changes
// nothing there, not even on a damaged store, which it reports instead. An
// edit makes the folder when it is missing, takes the folder's lock
// (engine/store/data_folder_lock.h) and is refused while a game holds it.
//
// Returns 0 on success, 2 for wrong usage, a bad integer or a missing key, 1
// when the store cannot be opened, read or written, is damaged (a read), or
// the folder is in use (an edit). Errors are one line on `err`.

#include <ostream>
#include <string>
#include <vector>

namespace sf {

int runStoreTool(const std::string& dbPath, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sf
