// Whether a dialog's window shows every text whole, measured from the widgets' geometry and the
// metrics of the fonts they draw with (GUI thread only).
#pragma once

#include "platform/ui/qt/dialog_window.h"

#include <set>
#include <string>
#include <vector>

class QTreeWidget;
class QWidget;

namespace qttest {

// Why the text of a label, button, check box, radio button, group box or a tab control's tabs
// does not fit in it; empty when it fits or the widget shows no text.
std::string CutOff(QWidget* w);

// The headings and cells of a list view's columns that show their text elided, one line each;
// the columns in `freeText` hold texts of any length that are meant to be cut (a log message).
std::vector<std::string> ElidedCells(QTreeWidget* view, const std::set<int>& freeText = {});

// Whether the list view shows the widths its columns were given: false while every column
// but the last (which takes the rest) shows the header's default width.
bool ShowsColumnWidths(QTreeWidget* view);

// Every control of the window a person sees whose text is cut, one line each ("control 1008:
// ..."); list columns are left to ElidedCells.
std::vector<std::string> CutTexts(ui::qt::DialogWindow& window);

} // namespace qttest
