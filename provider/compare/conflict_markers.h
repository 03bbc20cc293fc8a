// Conflict markers: lines holding "<<<<<<<" (a conflict opens), "|||||||" (the base section, as
// diff3 and Subversion write it), "=======" (between the two sides) and ">>>>>>>" (the conflict
// closes). Both jobs here keep every line's own line end (LF or CR LF) and every empty line.
#pragma once

#include <string>

// Splits a text holding conflicts into its two sides: outside the conflicts both get every line;
// the first side of each conflict goes to first, the second to second, and base sections to
// neither. Text before a marker in the same line stays on its side as a line of its own. A
// conflict that is not closed runs to the end. False (both left empty) when the text holds no
// "<<<<<<<".
bool SplitConflictText(const std::string& text, std::string& first, std::string& second);

// diff3's merged output (-m) made two-sided: every base section goes; a conflict that opens with a
// marker naming basePath keeps only its lines after "=======", without markers; a closing marker
// that follows text in a line stands on a line of its own.
std::string TwoSidedMarkers(const std::string& diff3Output, const std::string& basePath);

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

// Writes the file through a new file in the same folder that is renamed over it, so the old file
// is whole until the new one is: a failed write leaves it as it was. The file keeps its permission
// bits, made writable for its owner.
bool ReplaceFileContent(const std::string& path, const std::string& content);
