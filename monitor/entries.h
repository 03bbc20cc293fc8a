// The administrative entries files of older working copies, read the way the monitor needs them:
// for each file of the folder its name and its state, the revision text the entries hold ("0" for
// a file scheduled for addition). Subversion's text format (8 to 10) and XML format, and CVS.
#pragma once

#include <map>
#include <string>

namespace tillet {

// File name to state; a name given twice keeps its last state.
using EntriesResult = std::map<std::string, std::string>;

// The whole content of a regular file (never through a symbolic link, never a pipe); false, with
// the text unchanged, when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

// The start of the line after the one at `position`: any run of CR and LF ends a line. -1 when no
// further line starts.
long NextLineStart(long position, const std::string& text);

// Lines "/name/revision/...": the name and the revision; other lines (folders) are skipped.
EntriesResult ParseCvsEntries(const std::string& text);

// The XML format when the text holds "<?xml", else the text format.
EntriesResult ParseSvnEntries(const std::string& text);

} // namespace tillet
