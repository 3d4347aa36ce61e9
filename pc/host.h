// The one interface between the PC and whatever shows it to the user.
//
// The PC runs the program on the caller's thread and hands control to the
// host from inside machine time: at every frame start (present the adapter,
// take input, pace against real time) and when the host's alarm comes due
// (a script step); and, while the program works without machine time
// passing (a file read costs none), at every fill of the disk cache, so
// that a host can still be told to stop. A host stops the machine by
// throwing MachineStop.
#pragma once

namespace pc {

struct Host {
  virtual ~Host() = default;
  virtual void Start() {}  // the PC is on, the program about to start
  virtual void Frame() {}  // a display frame starts now
  virtual void Alarm() {}  // machine time reached clock.alarmUs
  virtual void Busy() {}   // the PC works on without machine time passing (a long file read)
};

// The host in charge, or none (unit tests run the PC without one).
inline Host* host = nullptr;

// Thrown by a host to switch the PC off (time limit, window closed).
struct MachineStop {
  int status;
};

}  // namespace pc
