/*
 * Shows message boxes and file and folder choosers as Qt dialogs for a caller that waits for the
 * answer. The Show functions pass GuiThread::Await a lambda that builds the dialog, connects its
 * finished signal and opens it without blocking. The finished handler writes the answer into the
 * caller's local variable and then calls finish, which ends the wait. Meanwhile a map from the
 * layer's window to its dialog lets CloseShownDialog reject a dialog that still shows. The map has
 * no lock, so it may be touched on the GUI thread only.
 */
#include "platform/ui/qt/boxes.h"

#include "platform/ui/filedlg.h"
#include "platform/ui/qt/dialog_window.h"
#include "platform/ui/qt/gui_thread.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace ui::qt {

namespace {

// Climbs from the owner through its parents to the first window that has a DialogWindow, so an
// owner that is a control inside a dialog still leads to the dialog. When the chain ends without
// one, or the owner is null, the box gets no parent.
QWidget* OwnerWindow(HWND owner) {
    for (HWND w = owner; w != nullptr; w = win::GetParent(w)) {
        if (DialogWindow* window = DialogWindow::Of(w))
            return window;
    }
    return nullptr;
}

QMessageBox::Icon IconOf(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The role tells Qt where to place the button in its row. The answer does not depend on it, as
// that comes from the id kept for each button.
QMessageBox::ButtonRole RoleOf(int id) {
    switch (id) {
    case IDOK:
    case IDYES:
        return QMessageBox::AcceptRole;
    case IDCANCEL:
        return QMessageBox::RejectRole;
    case IDNO:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// GUI thread: the boxes and choosers that show, by the layer's window of each.
std::map<HWND, QDialog*>& OpenDialogs() {
    static auto* open = new std::map<HWND, QDialog*>(); // used by the GUI thread until the process ends
    return *open;
}

// GUI thread: the dialog shows for the window until it finishes.
void Track(HWND window, QDialog* dialog) {
    if (window == nullptr)
        return;
    OpenDialogs()[window] = dialog;
    QObject::connect(dialog, &QDialog::finished, dialog, [window, dialog](int) {
        // A later dialog may have taken over the window's entry. Comparing the pointer keeps the
        // end of the older dialog from removing the newer one.
        auto it = OpenDialogs().find(window);
        if (it != OpenDialogs().end() && it->second == dialog)
            OpenDialogs().erase(it);
    });
}

} // namespace

// Looks the window up when the posted call runs, not when it is posted: a dialog that finished in
// between has left the map, and nothing happens. reject() leads to the same finished handler as a
// person's cancelling, so the waiting caller is released in the usual way.
void CloseShownDialog(HWND window) {
    GuiThread::Post([window] {
        auto it = OpenDialogs().find(window);
        if (it != OpenDialogs().end())
            it->second->reject();
    });
}

BoxResponse ShowMessageBox(const BoxRequest& request) {
    // The answer when no button was clicked, as after CloseShownDialog: IDCANCEL, even for a box
    // without such a button.
    BoxResponse response{IDCANCEL, false};
    GuiThread::Await([&](std::function<void()> finish) {
        auto* box = new QMessageBox(OwnerWindow(request.owner));
        // Qt defers this deletion to the event loop, so the finished handler can still read the
        // box's buttons and check box.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("message-box"));
        box->setWindowTitle(QString::fromStdString(request.caption));
        box->setText(QString::fromStdString(request.text));
        box->setIcon(IconOf(request.style));
        // The finished handler takes a copy once the map is filled, because this one is gone when
        // the lambda returns.
        std::map<QAbstractButton*, int> ids;
        QAbstractButton* cancel = nullptr;
        for (const BoxButton& b : request.buttons) {
            QPushButton* button = box->addButton(QString::fromStdString(b.label), RoleOf(b.id));
            button->setObjectName(QStringLiteral("button-%1").arg(b.id));
            ids[button] = b.id;
            if (b.id == request.defaultButton)
                box->setDefaultButton(button);
            if (b.id == IDCANCEL || (request.buttons.size() == 1))
                cancel = button;
        }
        // Escape answers as the box's Cancel (or only) button, as on Windows; a box without one
        // cannot be escaped.
        if (cancel != nullptr)
            box->setEscapeButton(cancel);
        QCheckBox* check = nullptr;
        if (!request.checkBox.empty()) {
            check = new QCheckBox(QString::fromStdString(request.checkBox));
            box->setCheckBox(check);
        }
        // clickedButton() is null when reject() ended the box, so no id matches and the preset
        // IDCANCEL stands. finish() comes last: the caller may return after it, and `response`
        // ends with the caller's frame.
        QObject::connect(box, &QMessageBox::finished, box, [&response, box, ids, check, finish](int) {
            auto it = ids.find(box->clickedButton());
            if (it != ids.end())
                response.id = it->second;
            response.checked = check != nullptr && check->isChecked();
            finish();
        });
        Track(request.window, box);
        // open() returns at once, unlike exec(), and the answer arrives later through finished.
        box->open();
    });
    return response;
}

// Splits at '|' and pairs the parts as label and patterns: "Images|*.png;*.jpg||" gives "Images",
// "*.png;*.jpg" and an empty part, and so the one filter "Images (*.png *.jpg)".
std::vector<std::string> NameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // A filter without a closing '|' still gives its last part.
    if (!part.empty())
        parts.push_back(part);
    std::vector<std::string> out;
    // A last label with no patterns after it is dropped, and an empty label ends the list, as the
    // closing "||" does.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;
        std::string patterns = parts[i + 1];
        for (char& c : patterns) {
            if (c == ';')
                c = ' ';
        }
        out.push_back(parts[i] + " (" + patterns + ")");
    }
    return out;
}

std::vector<std::string> ShowFileChooser(const FileRequest& request) {
    std::vector<std::string> chosen;
    GuiThread::Await([&](std::function<void()> finish) {
        auto* dialog = new QFileDialog(OwnerWindow(request.owner), QString::fromStdString(request.title));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("file-chooser"));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        // The layer asks about replacing a file itself.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Saving accepts a name that does not exist yet. OFN_ALLOWMULTISELECT counts only when
        // opening.
        dialog->setFileMode(!request.open                                 ? QFileDialog::AnyFile
                            : (request.flags & OFN_ALLOWMULTISELECT) != 0 ? QFileDialog::ExistingFiles
                                                                          : QFileDialog::ExistingFile);
        if (!request.defaultExt.empty())
            dialog->setDefaultSuffix(QString::fromStdString(request.defaultExt));
        QStringList filters;
        for (const std::string& f : NameFilters(request.filter))
            filters << QString::fromStdString(f);
        if (!filters.isEmpty())
            dialog->setNameFilters(filters);
        if (!request.initialDir.empty())
            dialog->setDirectory(QString::fromStdString(request.initialDir));
        // Comes after setDirectory, because a name without a path is taken in the directory the
        // dialog shows.
        if (!request.fileName.empty())
            dialog->selectFile(QString::fromStdString(request.fileName));
        // A rejected dialog leaves `chosen` empty, which is how the caller learns that nothing was
        // picked.
        QObject::connect(dialog, &QFileDialog::finished, dialog, [&chosen, dialog, finish](int result) {
            if (result == QDialog::Accepted) {
                for (const QString& file : dialog->selectedFiles())
                    chosen.push_back(file.toStdString());
            }
            finish();
        });
        Track(request.window, dialog);
        dialog->open();
    });
    return chosen;
}

std::optional<std::string> ShowFolderChooser(const FolderRequest& request) {
    std::optional<std::string> chosen;
    GuiThread::Await([&](std::function<void()> finish) {
        auto* dialog = new QFileDialog(OwnerWindow(request.owner), QString::fromStdString(request.title));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("folder-chooser"));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        if (!request.initialPath.empty())
            dialog->setDirectory(QString::fromStdString(request.initialPath));
        QObject::connect(dialog, &QFileDialog::finished, dialog, [&chosen, dialog, finish](int result) {
            // Cancelling leaves the optional without a value, so "no folder" differs from any
            // path.
            if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                chosen = dialog->selectedFiles().front().toStdString();
            finish();
        });
        Track(request.window, dialog);
        dialog->open();
    });
    return chosen;
}

} // namespace ui::qt
