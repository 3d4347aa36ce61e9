// The terminal's byte sequences that the host writes as they are, named
// once: what every terminal of the ANSI family (ECMA-48, DEC's VT100 and
// its successors, xterm) takes alike. Where terminfo has a capability for
// one, its name is beside it; those the host takes from terminfo itself,
// since they differ from one terminal to another (the alternate screen,
// the keypad's mode), are in Type.
#pragma once

namespace hosts::terminal {

inline constexpr char kControlSequence[] = "\x1b[";    // CSI: parameters and a final byte follow
inline constexpr char kSyncBegin[] = "\x1b[?2026h";    // synchronized update: hold the picture
inline constexpr char kSyncEnd[] = "\x1b[?2026l";      // and show it at once
inline constexpr char kHideCursor[] = "\x1b[?25l";     // civis
inline constexpr char kShowCursor[] = "\x1b[?25h";     // cnorm
inline constexpr char kDefaultColours[] = "\x1b[0m";   // SGR 0 (sgr0 without the charset)
inline constexpr char kEraseScreen[] = "\x1b[2J";      // ED 2 (clear without the home)
inline constexpr char kHome[] = "\x1b[H";              // home
inline constexpr char kClearAll[] = "\x1b[0m\x1b[2J";  // default colours, every cell blank
// Makes the whole screen the scroll region again (and homes the cursor):
// sent on every way out, since a region set by a frame stays set (csr).
inline constexpr char kWholeScreenRegion[] = "\x1b[r";
inline constexpr char kSaveCursor[] =
    "\x1b"
    "7";  // DECSC (sc)
inline constexpr char kRestoreCursor[] =
    "\x1b"
    "8";                                                // DECRC (rc)
inline constexpr char kReverseIndex[] = "\x1bM";        // RI (ri)
inline constexpr char kCancel[] = "\x18";               // CAN: ends a sequence begun
inline constexpr char kOsc4Set[] = "\x1b]4;";           // xterm: n ; colour BEL sets entry n
inline constexpr char kLinuxPaletteSet[] = "\x1b]P";    // the Linux console: n rrggbb
inline constexpr char kStatusAnswer[] = "\x1b[0n";      // a device status report: all is well
inline constexpr char kOsc4Reset[] = "\x1b]104\a";      // xterm: the 16 colours its own again
inline constexpr char kLinuxPaletteReset[] = "\x1b]R";  // the Linux console's the same
// The questions the host asks, each answered by the terminal in the order
// it reads (kOsc4Set, n ; ? and BEL asks for entry n). The device status
// report (DSR) is answered kStatusAnswer once the terminal has read
// everything before it; the device attributes (DA1), ESC [ ? ... c, come
// after every answer to what was asked before them.
inline constexpr char kStatusQuestion[] = "\x1b[5n";
inline constexpr char kAttributesQuestion[] = "\x1b[c";
inline constexpr char kPositionQuestion[] = "\x1b[6n";  // answered ESC [ row ; column R (u7)
// A character written at the start of a line and repeated twice (REP, rep),
// then the line erased again (el): the trial of whether REP is taken.
inline constexpr char kRepeatTrial[] = "\r-\x1b[2b";
inline constexpr char kRepeatTrialEnd[] = "\r\x1b[K";

}  // namespace hosts::terminal
