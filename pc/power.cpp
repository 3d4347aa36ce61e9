#include "pc/power.h"

#include "pc/adapter.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine_time.h"
#include "pc/renderer.h"
#include "pc/speaker.h"

namespace pc {

void PowerOn(const PowerConfig& config) {
  ResetClock();
  PowerOnAdapter();
  ResetRenderer();
  ResetKeyboard();
  ResetSpeaker();
  ResetDos(config.memoryLimit, config.timeOfDayUs);
  dos.served = config.served;
  dos.echoStdout = config.echoStdout;
}

std::optional<int> RunProgram(void (*entry)(), int& stopStatus) {
  try {
    entry();
    DosTerminate(0);  // a program that returns ends as with exit code 0
  } catch (const ProgramEnd& end) {
    SpeakerOff();
    return end.exitCode;
  } catch (const MachineStop& stop) {
    SpeakerOff();
    ReleaseProgramMemory();  // switched off: the memory is gone with the power
    CloseAllFiles();
    stopStatus = stop.status;
    return std::nullopt;
  }
}

}  // namespace pc
