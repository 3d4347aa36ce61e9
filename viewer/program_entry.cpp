/*
 * Starts the console, then stores the file name before anything uses it: both the existence test
 * and the missing-file screen read it from textstore. That screen does not return, so RunViewer is
 * reached only when the file exists.
 */
#include "viewer/program_entry.h"

#include "console/text_console.h"
#include "textstore/data_file.h"
#include "viewer/missing_file_screen.h"
#include "viewer/viewer_run.h"

namespace viewer {

void ProgramEntry() {
  console::StartConsole();
  textstore::Assign(textstore::DataFileName, kDataFileName);
  if (!textstore::DataFileExists(textstore::DataFileName)) ShowMissingFileScreen();
  RunViewer();
}

}  // namespace viewer
