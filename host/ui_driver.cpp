/*
 * Answers the message boxes and dialogs that reach it from rules set beforehand, and writes what
 * they showed and how they were answered as lines of text. The setters store box answers, standing
 * dialog answers and queued step lists; ShowBox and RunModal take the rule for the opening at hand
 * and act on it. RunModal turns that rule into a ui::Script which the headless runner plays
 * against the real dialog window. State shared between threads is guarded by lock_, which is
 * released before a line goes out through Emit. A rule has to be set before the box or dialog
 * opens, and a finished modal dialog is counted so that TakeEnded can report it once.
 */
#include "host/ui_driver.h"

#include "host/names.h"
#include "platform/ui/dialogcore.h"
#include "platform/win/sync.h"
#include "platform/win/window.h"

#include <algorithm>
#include <iostream>

namespace host {
namespace {

struct AnswerName {
    int id;
    const char* word;
};

// Searched from the top in both directions, so a word or id entered twice would be found only at
// its first place. BoxAnswerWords lists the words in this same order.
constexpr AnswerName kAnswers[] = {
    {kDefaultAnswer, "default"},
    {IDOK, "ok"},
    {IDCANCEL, "cancel"},
    {IDYES, "yes"},
    {IDNO, "no"},
    {IDABORT, "abort"},
    {IDRETRY, "retry"},
    {IDIGNORE, "ignore"},
    {IDTRYAGAIN, "try-again"},
    {IDCONTINUE, "continue"},
    {IDYESTOALL, "yes-to-all"},
    {IDNOTOALL, "no-to-all"},
    {IDSKIP, "skip"},
    {IDSKIPALL, "skip-all"},
    {IDIGNOREALL, "ignore-all"},
    {IDCUSTOM1, "custom1"},
    {IDCUSTOM2, "custom2"},
    {IDCUSTOM3, "custom3"},
    {IDCUSTOM4, "custom4"},
};

std::string Quoted(const std::string& text) {
    return "\"" + Printable(text) + "\"";
}

// A button's label as a person reads it: the "&" of a mnemonic gone, "&&" one "&".
std::string Label(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        // Skipping the "&" and appending what follows handles both cases: "Save && E&xit" becomes
        // "Save & Exit". A lone "&" at the very end has nothing to mark and is dropped.
        if (label[i] == '&' && i + 1 < label.size())
            ++i;
        else if (label[i] == '&')
            continue;
        out += label[i];
    }
    return out;
}

// The ui layer's step that does what the script's step says: one entry.
ui::Script UiStep(const DialogStep& step) {
    // RunModal reads the first entry of what is returned here, so a new action needs its own case;
    // falling out of the switch gives a script without entries.
    ui::Script script;
    switch (step.action) {
    case DialogStep::Action::Type:
        return script.Type(step.control, step.text);
    case DialogStep::Action::SetText:
        return script.SetText(step.control, step.text);
    case DialogStep::Action::Check:
        return script.Check(step.control, true);
    case DialogStep::Action::Uncheck:
        return script.Check(step.control, false);
    case DialogStep::Action::Select:
        return script.Select(step.control, step.index);
    case DialogStep::Action::SelectText:
        return script.Select(step.control, step.text);
    case DialogStep::Action::SelectRows:
        return script.SelectRows(step.control, step.indexes);
    case DialogStep::Action::Click:
        return script.Click(step.control);
    case DialogStep::Action::ClickLink:
        return script.ClickLinkNumber(step.control, step.index);
    case DialogStep::Action::Close:
        return script.Close();
    }
    return script;
}

std::string CheckMark(int checked) {
    return checked == BST_CHECKED ? "[x]" : checked == BST_INDETERMINATE ? "[-]" : "[ ]";
}

// Appends the items depth first, each as its path from the root, so "main.c" under "src" reads
// "src/main.c". Children of a collapsed item are left out, and a selection among them is not
// found, which leaves selected empty. A negative checked value prints no mark.
void AddTreeItems(const std::vector<ui::TreeItemState>& items, const std::string& parent, std::string& out,
                  std::string& selected) {
    for (const ui::TreeItemState& item : items) {
        std::string path = parent.empty() ? item.text : parent + "/" + item.text;
        out += " ";
        if (item.checked >= 0)
            out += CheckMark(item.checked == 1 ? BST_CHECKED : BST_UNCHECKED);
        out += ScriptQuoted(path);
        if (item.selected)
            selected = path;
        if (item.expanded)
            AddTreeItems(item.children, path, out, selected);
    }
}

// The pointer leads into the request's own button list, so it is good only while the request
// lives. Null means the box has no such button.
const ui::BoxButton* ButtonOf(const ui::BoxRequest& request, int id) {
    for (const ui::BoxButton& button : request.buttons)
        if (button.id == id)
            return &button;
    return nullptr;
}

} // namespace

// The match is exact, case included. An unknown word gives nullopt, and so does a number, although
// BoxAnswerName can print one.
std::optional<int> ParseBoxAnswer(std::string_view word) {
    for (const AnswerName& answer : kAnswers)
        if (word == answer.word)
            return answer.id;
    return std::nullopt;
}

// An id outside the table comes out as its decimal number, so a provider's own button ids still
// show in the transcript.
std::string BoxAnswerName(int id) {
    for (const AnswerName& answer : kAnswers)
        if (answer.id == id)
            return answer.word;
    return std::to_string(id);
}

std::string BoxAnswerWords() {
    std::string words;
    for (const AnswerName& answer : kAnswers)
        words += (words.empty() ? "" : "|") + std::string(answer.word);
    return words;
}

std::string DescribeBox(const ui::BoxRequest& request) {
    std::string text = "box " + Quoted(request.caption) + ": " + Quoted(request.text) + "; buttons";
    for (const ui::BoxButton& button : request.buttons) {
        text += " " + Quoted(Label(button.label));
        if (button.id == request.defaultButton)
            text += " (default)";
    }
    if (!request.checkBox.empty())
        text += "; check box " + Quoted(request.checkBox);
    return text;
}

std::string DescribeControl(const ui::ControlState& c) {
    std::string line = std::to_string(c.id) + " " + c.kind;
    // Edits and combos print their text even when it is empty, so an emptied field shows as an
    // empty string and not as a control without text.
    bool typed = c.kind.find("edit") != std::string::npos || c.kind.find("combo") != std::string::npos;
    if (!c.text.empty() || typed)
        line += " " + ScriptQuoted(c.text);
    if (c.checked >= 0)
        line += " " + CheckMark(c.checked);
    if (c.isDefault)
        line += " (default)";
    if (c.readOnly)
        line += " (read-only)";
    if (!c.enabled)
        line += " (disabled)";
    if (!c.visible)
        line += " (hidden)";
    if (c.focused)
        line += " (focused)";
    if (!c.items.empty()) {
        line += "; items";
        for (size_t i = 0; i < c.items.size(); ++i) {
            line += " ";
            // checks may be shorter than items; an item without an entry there gets no mark.
            if (i < c.checks.size())
                line += CheckMark(c.checks[i] != 0 ? BST_CHECKED : BST_UNCHECKED);
            std::string item = c.items[i];
            // A list view row reads across its columns.
            if (i < c.rows.size() && c.rows[i].size() > 1) {
                // The row replaces the item's text instead of adding to it: columns "a.c" and "12"
                // give "a.c | 12".
                item.clear();
                for (size_t k = 0; k < c.rows[i].size(); ++k)
                    item += (k == 0 ? "" : " | ") + c.rows[i][k];
            }
            line += ScriptQuoted(item);
        }
        line += "; selected";
        for (size_t i = 0; i < c.selection.size(); ++i)
            line += (i == 0 ? " " : ",") + std::to_string(c.selection[i]);
        if (c.selection.empty())
            line += " none";
    }
    if (!c.tree.empty()) {
        std::string selected;
        line += "; items";
        AddTreeItems(c.tree, "", line, selected);
        line += "; selected " + (selected.empty() ? std::string("none") : ScriptQuoted(selected));
    }
    if (!c.links.empty()) {
        // Link positions count a line break as one character.
        std::string content;
        // Drops the line feed of each CR LF pair so that the offsets fit: in "a\r\nbc" a link from
        // 2 to 4 is "bc", while the raw text would give the line feed and "b". A line feed on its
        // own stays.
        for (size_t i = 0; i < c.text.size(); ++i)
            if (!(c.text[i] == '\n' && i > 0 && c.text[i - 1] == '\r'))
                content += c.text[i];
        line += "; links";
        for (const auto& [first, end] : c.links) {
            // Both ends are held within the text and an end before the start counts as the start,
            // so the subtraction below cannot wrap: a range from 5 to 3 gives an empty text.
            size_t from = std::min(static_cast<size_t>(std::max(first, 0)), content.size());
            size_t to = std::min(static_cast<size_t>(std::max(end, first)), content.size());
            line += " " + ScriptQuoted(content.substr(from, to - from));
        }
    }
    if (c.kind == "progress bar" || c.kind == "track bar")
        line += "; position " + std::to_string(c.position) + " of " + std::to_string(c.rangeMin) + ".." +
                std::to_string(c.rangeMax);
    return line;
}

// The event is auto-reset and starts unsignalled, so one signal releases one wait. The failure
// handler captures this, so the runner must not report a failure once the driver is gone.
UiDriver::UiDriver()
    : ended_(win::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      runner_(std::make_shared<ui::HeadlessDriver>()) {
    // What keeps a dialog from being answered (a missing or disabled control, a dialog its steps leave
    // open) goes to the transcript; the dialog is cancelled. What the dialog shows is written as it
    // ends, so the failure's own picture of it is left out here.
    runner_->SetFailureHandler([this](const std::string& failure) {
        // Without the marker find gives npos, and substr then keeps the whole failure.
        Emit("dialog not answered: " + Printable(failure.substr(0, failure.find("; it shows "))));
    });
}

UiDriver::~UiDriver() = default;

// Emit calls a copy of the sink, so a line already on its way may still reach the old sink after
// this returns.
void UiDriver::SetSink(Sink sink) {
    std::lock_guard hold(lock_);
    sink_ = std::move(sink);
}

void UiDriver::SetBoxAnswers(std::vector<int> answers, bool check) {
    std::lock_guard hold(lock_);
    // An empty list becomes a single default answer, because ShowBox indexes the list without
    // checking its size.
    boxAnswers_ = answers.empty() ? std::vector<int>{kDefaultAnswer} : std::move(answers);
    nextBoxAnswer_ = 0;
    check_ = check;
}

// Stays in force for later openings of the template until it is set again. RunModal clicks OK for
// IDOK and presses Escape for any other value, and queued steps go before it.
void UiDriver::SetDialogAnswer(UINT templateId, int answer) {
    std::lock_guard hold(lock_);
    dialogAnswers_[templateId] = answer;
}

// Each list serves one opening, in the order queued.
void UiDriver::QueueDialogSteps(UINT templateId, std::vector<DialogStep> steps) {
    std::lock_guard hold(lock_);
    dialogSteps_[templateId].push_back(std::move(steps));
}

// Takes one ending off the count and does not wait. Two endings may leave just one signal on the
// event, but the count still answers true twice.
bool UiDriver::TakeEnded(UINT templateId) {
    std::lock_guard hold(lock_);
    auto found = endedOpenings_.find(templateId);
    if (found == endedOpenings_.end() || found->second == 0)
        return false;
    --found->second;
    return true;
}

// Each line takes its own way through Emit, so lines from another thread can fall between those of
// one dialog.
void UiDriver::EmitDialog(const std::string& heading, const ui::WindowState& state) {
    Emit(heading);
    for (const ui::ControlState& control : state.controls)
        Emit("  " + DescribeControl(control));
}

// The sink is copied under the lock and called after its release, so a slow sink does not hold up
// the setters or another thread's dialog.
void UiDriver::Emit(const std::string& line) {
    Sink sink;
    {
        std::lock_guard hold(lock_);
        sink = sink_;
    }
    if (sink)
        sink(line);
    else
        std::cout << "  " << line << "\n" << std::flush;
}

ui::BoxResponse UiDriver::ShowBox(const ui::BoxRequest& request) {
    int wanted;
    bool check;
    {
        std::lock_guard hold(lock_);
        wanted = boxAnswers_[nextBoxAnswer_];
        // The last answer stays in use: with yes and no set, the first box gets yes and the second
        // and later ones get no. An answer is used up even when the box has no button for it.
        if (nextBoxAnswer_ + 1 < boxAnswers_.size())
            ++nextBoxAnswer_;
        check = check_;
    }
    ui::BoxResponse response;
    std::string note;
    if (wanted != kDefaultAnswer && ButtonOf(request, wanted) == nullptr)
        note = " (the box has no button for " + BoxAnswerName(wanted) + ": its default answers)";
    // If yes is wanted in a box with only OK and Cancel, the default button answers and the note
    // says why.
    response.id = wanted != kDefaultAnswer && note.empty() ? wanted : request.defaultButton;
    // A default that is not among the buttons gives way to the first button. With no buttons at
    // all the default id is kept.
    if (ButtonOf(request, response.id) == nullptr && !request.buttons.empty())
        response.id = request.buttons.front().id;
    response.checked = check && !request.checkBox.empty();
    std::string line = DescribeBox(request) + " -> " + BoxAnswerName(response.id);
    if (const ui::BoxButton* button = ButtonOf(request, response.id))
        line += " " + Quoted(Label(button->label));
    if (response.checked)
        line += ", check box ticked";
    Emit(line + note);
    return response;
}

// Takes no answer from the list set by SetBoxAnswers, so the next box shown still gets the one
// due.
void UiDriver::BoxRemembered(const ui::BoxRequest& request, int answer) {
    Emit(DescribeBox(request) + " -> answered " + std::to_string(answer) +
         " from a remembered answer, not shown");
}

void UiDriver::RunModal(ui::ModalRun& run) {
    UINT id = run.TemplateId();
    std::optional<std::vector<DialogStep>> steps;
    // Applies when the template has neither queued steps nor a standing answer.
    int answer = IDCANCEL;
    {
        std::lock_guard hold(lock_);
        if (auto queued = dialogSteps_.find(id); queued != dialogSteps_.end() && !queued->second.empty()) {
            // Taken off the queue under the lock, so two openings cannot get the same list. Once
            // the queue is empty the standing answer applies again.
            steps = std::move(queued->second.front());
            queued->second.pop_front();
        } else if (auto found = dialogAnswers_.find(id); found != dialogAnswers_.end()) {
            answer = found->second;
        }
    }
    std::string name = "dialog " + std::to_string(id) + " " + Quoted(win::GetWindowTextString(run.Dialog()));
    std::string how = steps ? "steps" : answer == IDOK ? "ok" : "cancel";

    // The dialog is written as it opens when its first step is about to run: by then it has shown and
    // handled what it posted itself while it started.
    struct Progress {
        bool written = false;
    };
    // Each step below holds its own copy of opened; the shared flag lets them, and the call after
    // the run, write the opening only once.
    auto progress = std::make_shared<Progress>();
    auto opened = [this, progress, name, how](HWND dialog) {
        if (!progress->written) {
            progress->written = true;
            EmitDialog(name + " opened -> " + how, ui::Snapshot(dialog));
        }
    };
    std::vector<std::pair<std::string, ui::Script>> parts;
    if (steps) {
        for (const DialogStep& step : *steps)
            parts.emplace_back(StepText(step), UiStep(step));
    } else {
        parts.emplace_back("", answer == IDOK ? ui::Script().Click(IDOK) : ui::Script().Key(VK_ESCAPE));
    }
    ui::Script script;
    for (auto& [text, part] : parts) {
        // Each part is a script of one entry. Its function is wrapped so that the opening and the
        // step's line are written before it acts, which leaves a failing step's line ahead of the
        // failure. The standing answer has no text and is not announced as a step.
        const ui::Script::Entry& entry = part.Steps().front();
        ui::Script::StepFunction act = entry.run;
        std::string what = text.empty() ? entry.what : text;
        bool say = !text.empty();
        script.Step(what, [this, opened, act, what, say, id](ui::ScriptContext& context, std::string& why) {
            opened(context.dialog);
            if (say)
                Emit("dialog " + std::to_string(id) + " step: " + what);
            return act(context, why);
        });
    }
    // One script per opening, set each time: the rule in force now applies.
    runner_->OnEveryDialog(id, script);
    runner_->RunModal(run);
    // A dialog that ended while it started ran no step.
    opened(run.Dialog());
    // The closing picture is read from the window itself, so it must still exist after the run.
    EmitDialog(name + " ended with " + std::to_string(run.Result()), ui::Snapshot(run.Dialog()));
    // Counted once written whole, so a script waiting for it has every line of it to print.
    {
        std::lock_guard hold(lock_);
        ++endedOpenings_[id];
    }
    // Signalled after the count has gone up; the other way round, a waiter could use up the signal
    // and find nothing to take.
    win::SetEvent(ended_.Get());
}

void UiDriver::DialogCreated(HWND dialog, UINT templateId, bool modal) {
    runner_->DialogCreated(dialog, templateId, modal);
    // Modal dialogs are written by RunModal, so only modeless ones get their line here.
    if (!modal)
        Emit("dialog " + std::to_string(templateId) + " " + Quoted(win::GetWindowTextString(dialog)) +
             " opened (modeless)");
}

// Adds nothing to the count behind TakeEnded; only RunModal does that.
void UiDriver::DialogEnded(HWND dialog, INT_PTR result) {
    runner_->DialogEnded(dialog, result);
}

// Answers as if the user had cancelled: the empty list stands for no file chosen.
std::vector<std::string> UiDriver::ChooseFiles(const ui::FileRequest& request) {
    Emit(std::string(request.open ? "open" : "save") + " file dialog " + Quoted(request.title) +
         " -> cancel");
    return {};
}

std::optional<std::string> UiDriver::ChooseFolder(const ui::FolderRequest& request) {
    Emit("folder chooser " + Quoted(request.title) + " -> cancel");
    return std::nullopt;
}

void UiDriver::CursorChanged(DWORD, HCURSOR) {}

// Goes to the error stream as well as the transcript, so it shows even if the sink holds its lines
// back.
void UiDriver::Fault(const std::string& text) {
    std::cerr << "scc-host: dialog layer fault: " << text << "\n";
    Emit("dialog layer fault: " + text);
}

} // namespace host
