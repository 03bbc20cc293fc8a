// What part of its text an edit shows in the real window: the start of a text the program sets,
// the newest line of a log the program appends to and scrolls, and a person's own scrolling kept
// while the window is brought up to date.
#include "tests/platform/ui/qt/qt_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using qttest::OnWindow;
using qttest::QtTest;
using qttest::ShownDialogTest;

constexpr UINT kEdits = 5402;
constexpr int kLine = 1201, kText = 1202, kRich = 1203, kProgressLog = 1204, kRewrittenLog = 1205,
              kCombo = 1206;
constexpr UINT kAddLine = WM_APP + 1, kSetTexts = WM_APP + 2;

void RegisterEditsTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kEdits;
    t.caption = "Edits";
    t.cx = 260;
    t.cy = 200;
    constexpr DWORD kLog = ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER;
    t.controls = {
        DefPushButton("OK", IDOK, 203, 7, 50, 14),
        EditText(kLine, 7, 7, 90, 14, ES_AUTOHSCROLL),
        EditText(kText, 7, 27, 120, 40, kLog),
        Control("", kRich, RICHEDIT_CLASS10A,
                ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 133, 27, 120, 40),
        EditText(kProgressLog, 7, 80, 120, 40, kLog),
        EditText(kRewrittenLog, 133, 80, 120, 40, kLog),
        ComboBox(kCombo, 7, 130, 90, 60, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
    };
    ui::RegisterTemplate(t);
}

std::string Lines(const std::string& what, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? "\r\n" : "") + what + " line " + std::to_string(i) + " of " + std::to_string(count);
    return text;
}

constexpr const char* kLongPath =
    "/home/somebody/projects/the-parser-of-the-build/branches/release-1.0/src/parser-of-nested-comments.c";
constexpr const char* kLongUrl =
    "svn://svn.example.org/projects/the-parser-of-the-build/branches/release-1.0";

// Sets long texts as a dialog's initialisation does, and appends to its logs on request, each the
// way the system's own logs do it.
class CEditsDlg : public CDialog {
public:
    CEditsDlg() : CDialog(kEdits, nullptr) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The address shown is one of those remembered in its list.
        SendDlgItemMessage(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kLongUrl));
        SetTexts("");
        for (int i = 1; i <= 30; ++i) {
            AddLine(kProgressLog, "Started file " + std::to_string(i));
            AddLine(kRewrittenLog, "Started file " + std::to_string(i));
        }
        return TRUE;
    }

protected:
    void SetTexts(const std::string& version) {
        SetDlgItemText(kLine, (kLongPath + version).c_str());
        SetDlgItemText(kCombo, (kLongUrl + version).c_str());
        SetDlgItemText(kText, Lines("Message" + version, 40).c_str());
        SetDlgItemText(kRich, Lines("Log" + version, 40).c_str());
        // The caret put at the start of line 31, far below the view, as marking a link there leaves
        // it: the view stays. An edit counts the bytes of "\r\n", a rich edit one for each break.
        const auto thirty = static_cast<WPARAM>(Lines("Message" + version, 30).size() + 2);
        SendDlgItemMessage(kText, EM_SETSEL, thirty, static_cast<LPARAM>(thirty));
        const auto richThirty = static_cast<WPARAM>(Lines("Log" + version, 30).size() - 29 + 1);
        SendDlgItemMessage(kRich, EM_SETSEL, richThirty, static_cast<LPARAM>(richThirty));
    }
    // Sets the texts again, as a dialog does when a person chooses what it shows.
    LRESULT OnSetTexts(WPARAM, LPARAM) {
        SetTexts(" again");
        return 0;
    }
    LRESULT OnAddLine(WPARAM wParam, LPARAM lParam) {
        AddLine(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        return 0;
    }
    void AddLine(int id, const std::string& line) {
        auto* log = static_cast<CEdit*>(GetDlgItem(id));
        if (id == kProgressLog) {
            // At the end, then scrolled as far as it goes.
            log->SetSel(0x7FFFFFFF, -1);
            log->ReplaceSel((line + "\r\n").c_str());
        } else {
            // The whole text set again with the line added, then scrolled.
            CString text;
            log->GetWindowText(text);
            log->SetWindowText((std::string(text.c_str()) + line + "\r\n").c_str());
        }
        log->LineScroll(32000);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditsDlg, CDialog)
ON_MESSAGE(kAddLine, &CEditsDlg::OnAddLine)
ON_MESSAGE(kSetTexts, &CEditsDlg::OnSetTexts)
END_MESSAGE_MAP()

class EditViewTest : public ShownDialogTest<CEditsDlg, kEdits, RegisterEditsTemplate> {
protected:
    void AddLines(int log, int count) {
        for (int i = 1; i <= count; ++i) {
            std::string line = "Updated file " + std::to_string(i);
            win::SendMessageA(shown_, kAddLine, static_cast<WPARAM>(log),
                              reinterpret_cast<LPARAM>(line.c_str()));
        }
        Driver().Settle(shown_);
    }
};

// Waits, with a bound, until the window shows what `shows` looks for: Qt lays a long text out bit by
// bit, its scroll range settling as it goes.
bool Eventually(HWND dialog, const std::function<bool(ui::qt::DialogWindow&)>& shows) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    for (;;) {
        bool done = false;
        OnWindow(dialog, [&](ui::qt::DialogWindow& window) { done = shows(window); });
        if (done || std::chrono::steady_clock::now() >= deadline)
            return done;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

QTextEdit* TextEdit(ui::qt::DialogWindow& window, int id) {
    auto* edit = qobject_cast<QTextEdit*>(qttest::ControlWidget(window, id));
    EXPECT_NE(edit, nullptr) << "control " << id;
    return edit;
}

// The lines at the top and at the bottom of the view.
int TopLine(QTextEdit* edit) {
    return edit->cursorForPosition(QPoint(2, 2)).blockNumber();
}
int BottomLine(QTextEdit* edit) {
    return edit->cursorForPosition(QPoint(2, edit->viewport()->height() - 2)).blockNumber();
}

// Texts set by the dialog's initialisation, then set again while the window shows after a person
// scrolled them to their ends.
void SetTextsAgain(HWND dialog, qttest::QtDriver& driver) {
    OnWindow(dialog, [](ui::qt::DialogWindow& window) {
        for (int id : {kText, kRich})
            TextEdit(window, id)->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        qobject_cast<QLineEdit*>(qttest::ControlWidget(window, kLine))->end(false);
        qobject_cast<QComboBox*>(qttest::ControlWidget(window, kCombo))->lineEdit()->end(false);
    });
    win::SendMessageA(dialog, kSetTexts, 0, 0);
    driver.Settle(dialog);
}

TEST_F(EditViewTest, ALongMultiLineTextSetByTheProgramShowsItsFirstLineWholeAtTheTop) {
    for (bool whileShown : {false, true}) {
        SCOPED_TRACE(whileShown ? "set while the window shows" : "set before the window shows");
        if (whileShown)
            SetTextsAgain(shown_, Driver());
        OnWindow(shown_, [](ui::qt::DialogWindow& window) {
            for (int id : {kText, kRich}) {
                SCOPED_TRACE(id);
                QTextEdit* edit = TextEdit(window, id);
                ASSERT_NE(edit, nullptr);
                ASSERT_GT(edit->verticalScrollBar()->maximum(), 0) << "the text is longer than the view";
                EXPECT_EQ(edit->verticalScrollBar()->value(), 0) << "the first line is not cut";
                EXPECT_EQ(TopLine(edit), 0);
                EXPECT_EQ(edit->textCursor().blockNumber(), 30) << "the caret where the program put it";
                EXPECT_EQ(edit->textCursor().positionInBlock(), 0);
            }
        });
    }
}

TEST_F(EditViewTest, ALogThatAppendsLinesAndScrollsShowsItsNewestLine) {
    for (bool whileShown : {false, true}) {
        SCOPED_TRACE(whileShown ? "lines added while the window shows"
                                : "lines added before the window shows");
        std::string newest = "Started file 30";
        if (whileShown) {
            AddLines(kProgressLog, 200);
            AddLines(kRewrittenLog, 200);
            newest = "Updated file 200";
        }
        for (int log : {kProgressLog, kRewrittenLog}) {
            SCOPED_TRACE(log);
            std::string seen;
            const bool shown = Eventually(shown_, [&](ui::qt::DialogWindow& window) {
                QTextEdit* edit = TextEdit(window, log);
                QScrollBar* bar = edit->verticalScrollBar();
                const int last = edit->document()->blockCount() - 2; // the empty line after it ends the log
                const std::string text = edit->document()->findBlockByNumber(last).text().toStdString();
                seen = "last line \"" + text + "\", line " + std::to_string(BottomLine(edit)) + " of " +
                       std::to_string(last) + " at the bottom, scrolled to " + std::to_string(bar->value()) +
                       " of " + std::to_string(bar->maximum());
                return text == newest && bar->maximum() > 0 && bar->value() == bar->maximum() &&
                       BottomLine(edit) >= last;
            });
            EXPECT_TRUE(shown) << seen;
        }
    }
}

TEST_F(EditViewTest, APersonsScrollingOfALogStaysWhenTheWindowIsBroughtUpToDate) {
    AddLines(kProgressLog, 30);
    OnWindow(shown_, [](ui::qt::DialogWindow& window) {
        QTextEdit* edit = TextEdit(window, kProgressLog);
        ASSERT_NE(edit, nullptr);
        edit->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    });
    // Another control changes: the log's view is left where the person put it.
    std::string text = "/tmp/another";
    win::SendMessageA(win::GetDlgItem(shown_, kLine), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Driver().Settle(shown_);
    OnWindow(shown_, [](ui::qt::DialogWindow& window) {
        EXPECT_EQ(qobject_cast<QLineEdit*>(qttest::ControlWidget(window, kLine))->text().toStdString(),
                  "/tmp/another");
        EXPECT_EQ(TextEdit(window, kProgressLog)->verticalScrollBar()->value(), 0);
    });
}

TEST_F(EditViewTest, ALongSingleLineTextSetByTheProgramShowsItsStart) {
    for (bool whileShown : {false, true}) {
        SCOPED_TRACE(whileShown ? "set while the window shows" : "set before the window shows");
        if (whileShown)
            SetTextsAgain(shown_, Driver());
        OnWindow(shown_, [](ui::qt::DialogWindow& window) {
            auto* combo = qobject_cast<QComboBox*>(qttest::ControlWidget(window, kCombo));
            ASSERT_NE(combo, nullptr);
            for (QLineEdit* line :
                 {qobject_cast<QLineEdit*>(qttest::ControlWidget(window, kLine)), combo->lineEdit()}) {
                ASSERT_NE(line, nullptr);
                SCOPED_TRACE(line->text().toStdString());
                ASSERT_GT(line->fontMetrics().horizontalAdvance(line->text()), line->width())
                    << "longer than the field";
                EXPECT_EQ(line->cursorPosition(), 0);
                EXPECT_LT(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), line->width() / 4)
                    << "the caret at the start shows";
            }
        });
    }
}

} // namespace
