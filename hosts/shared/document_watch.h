// The author's loop (vyx --watch FILE): FILE's folder watched through
// inotify for a save of FILE, written in place, or written anew and renamed
// over it, or deleted and created again (a FILE that is gone for a moment
// is waited for). Each save is read as vyx FILE reads it and served to the
// PC's DOS anew, for the viewer to show. A save that cannot be shown (what
// vyx-pack would refuse, a file that cannot be read) is said, and the last
// good text stays; of a source that is shown, the faults vyx-pack would
// find in it are said.
#pragma once

#include <string>
#include <vector>

#include "hosts/shared/user_document.h"

namespace hosts {

struct DocumentWatch {
  int fd = -1;                                // the inotify descriptor; -1: no watch
  UserFile file;                              // FILE as the command line asks for it
  std::string name;                           // FILE's name in its folder
  const char* servedName = nullptr;           // the name DOS serves it under
  std::vector<std::string>* notes = nullptr;  // the notes on the text shown, to say at the end
  bool holdFaults = false;                    // keep faults for the end (stderr is the screen)
  std::vector<std::string> heldFaults;        // the last save's, while no good one followed
};

extern DocumentWatch documentWatch;

// Starts watching `file`'s folder for saves of it, whose text DOS serves
// under `servedName`; the notes on a new text replace `notes`. False with
// `error` set when the folder cannot be watched.
bool StartDocumentWatch(const UserFile& file, const char* servedName,
                        std::vector<std::string>& notes, std::string& error);
void StopDocumentWatch();

// Says the faults that vyx-pack would find in FILE, a source (nothing for
// a data file, or a FILE shown with --binary).
void SaySourceFaults();

// Readable when something happened in the watched folder; -1 when nothing
// is watched.
int DocumentWatchFd();

enum class DocumentSave {
  kNone,    // nothing new: no save of FILE came, it is gone for now, or its text is the one shown
  kServed,  // a new text was served
  kFaulty,  // a save that cannot be shown, said; the last good text stays
};

// Takes what happened in the folder without waiting, and a save of FILE
// among it: read and served, or its fault said.
DocumentSave LookAtDocument();

// LookAtDocument for a real-time host, after its wait: a new text wakes the
// PC as a key does, so the viewer shows it at once.
void TakeDocumentSave();

// Waits, however long it takes, until a save of FILE brought a new text or
// a fault; at once kNone when nothing is watched.
DocumentSave WaitForDocumentSave();

}  // namespace hosts
