// The PC's screen in the terminal, frame by frame. While a frame is on its
// way none is made: the next is made once it has arrived, from the screen
// as it is then, so a slow terminal shows the latest screen and never a
// backlog of frames. A terminal too small shows a notice in its place.
#pragma once

#include <string>

namespace hosts::terminal {

// Writes all of `bytes`, waiting for the terminal as long as it takes.
void WriteAll(const std::string& bytes);

// Takes the terminal's size, and draws everything anew.
void ReadSize();

// The PC's screen as it is now, and the bells owed, in one write; `last`
// for the screen as the program left it.
void Present(bool last = false);

// Leaves out what the terminal has not read of the frames.
void DropUnread();

// The screen as the program left it, after what the terminal has not read
// yet of the frames before.
void ShowLastFrame();

// After an end key only the last frame goes out to a terminal that may be
// behind.
void NoteEndKey();

}  // namespace hosts::terminal
