// What the programs' About boxes share: their font, the program's own version text and
// the forms of the version shown after the program's name.
#pragma once

#include "vafx.h"
#include "FileVersion.h"

// The About boxes' text: Arial, 15 pixels high, bold, italic when asked.
void SetAboutFont(LOGFONT& lf, BOOL italic);

// The "FileVersion" text of the running program's own version block, read with `reader`
// (left closed); empty when there is none.
CString ReadProgramFileVersion(CCFileVersion& reader);

// The version an About box shows after the program's name: from a file version text
// such as "2, 0, 0, 0", the major number, a point, then the minor and build numbers
// ("2.00"; "10, 1, 0, 0" gives "10.10"); empty when the text holds fewer than three
// numbers.
CString FormatAboutVersion(const char* fileVersion);

// The same by the characters' places: "%c.%c%c" of characters 0, 3 and 6 ("1, 0, 5, 0"
// gives "1.05"); empty when the text is shorter than 7 characters.
CString AboutVersionByPosition(const char* fileVersion);
