/*
 * Keeps the file name that LoadText opens, and a probe that refuses an empty name without asking
 * DOS.
 */
#include "textstore/data_file.h"

#include "pc/dos.h"

namespace textstore {

ShortString<kFileNameLength> DataFileName;

bool DataFileExists(const ShortString<kFileNameLength>& name) {
  if (name.length == 0) return false;
  int handle = pc::DosOpenForReading(View(name));
  if (handle < 0) return false;
  return pc::DosClose(handle);
}

}  // namespace textstore
