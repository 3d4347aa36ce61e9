// The terminal's modes: raw input, the keypad's application mode, the
// alternate screen and a hidden cursor set on the way in, and given back on
// every way out: the end, Ctrl-Z, and the crash signals, whose handler
// writes bytes made in advance.
#pragma once

namespace hosts::terminal {

// Raw mode, non-blocking output, the keypad's mode, the alternate screen
// and the cursor hidden; then the screen is drawn anew.
void EnterTerminal();

// Gives the terminal back as it was, once the answers it still owes have
// come.
void LeaveTerminal();

// Makes the bytes that the crash signals' handler gives the terminal back
// with: again whenever the palette that they give back changes.
void PrepareCrashBytes();

// The crash signals' handler, and the one that was there before it again.
void InstallSignals();
void RemoveSignals();

// Ctrl-Z: the terminal goes back to the shell until SIGCONT.
void Suspend();

}  // namespace hosts::terminal
