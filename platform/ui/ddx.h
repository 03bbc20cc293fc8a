// Data exchange between a dialog's members and its controls, with validation.
//
// UpdateData(FALSE) writes the members into the controls; UpdateData(TRUE) reads them back and
// validates. A failed validation shows its message (a plain box with the exclamation icon),
// gives the focus back to the control (an edit gets all its text selected) and stops the
// exchange: UpdateData answers FALSE and the dialog stays open.
#pragma once

#include "platform/ui/wnd.h"

#include <exception>
#include <string>

// Stops an exchange after a failed validation (the message was shown already).
class CUserException : public std::exception {
public:
    const char* what() const noexcept override { return "data exchange stopped by a failed validation"; }
};

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    // The control with the id; a missing control is a fault of the dialog (reported, then the
    // exchange stops).
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Puts the focus back on the last control and stops the exchange.
    [[noreturn]] void Fail();
};

void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the radio group that starts at `id` (-1 when none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Reading gives the text shown (the edit field, or the selected item of a list without one);
// writing selects the first item that begins with the text, or puts the text into the edit field.
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
// Binds a control object to the dialog's control (it routes the control's messages from then on).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// "Please enter an integer between %d and %d."
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
