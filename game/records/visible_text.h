// Text from a file or a command line, made safe to print: on a terminal
// it can neither move the cursor, reorder what follows nor add lines, and
// in JSON it stays valid.
#pragma once
#include <string>

// For readable output. Printable UTF-8 stays as it is. A code point that
// is invisible or steers the layout (C0 and C1 controls, DEL, the
// bidirectional marks, embeddings, overrides and isolates, the other
// format characters, line and paragraph separators) is written as
// \u{hex} ("\u{202e}", "\u{1b}"); a byte that is not part of valid UTF-8
// as \xNN; a backslash as \\. So every escape can be told from the text
// around it.
std::string visibleText(const std::string& text);

// The same for a name shown in a message box, where nobody parses the
// escapes back: backslashes stay as they are, so a Windows path reads as
// the player knows it.
std::string visibleName(const std::string& text);

// The text as a JSON string with its quotes. Valid UTF-8 passes unchanged
// (bidirectional controls included: a JSON reader gets the same text); the
// quote, the backslash and C0 controls are escaped as JSON requires, and
// each byte that is not part of valid UTF-8 becomes \ufffd.
std::string jsonText(const std::string& text);
