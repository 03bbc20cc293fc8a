#include "host/ui_driver.h"

#include "host/names.h"
#include "platform/ui/dialogcore.h"
#include "platform/win/window.h"

#include <iostream>

namespace host {
namespace {

struct AnswerName {
    int id;
    const char* word;
};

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
        if (label[i] == '&' && i + 1 < label.size())
            ++i;
        else if (label[i] == '&')
            continue;
        out += label[i];
    }
    return out;
}

const ui::BoxButton* ButtonOf(const ui::BoxRequest& request, int id) {
    for (const ui::BoxButton& button : request.buttons)
        if (button.id == id)
            return &button;
    return nullptr;
}

} // namespace

std::optional<int> ParseBoxAnswer(std::string_view word) {
    for (const AnswerName& answer : kAnswers)
        if (word == answer.word)
            return answer.id;
    return std::nullopt;
}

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

UiDriver::UiDriver() : runner_(std::make_shared<ui::HeadlessDriver>()) {
    // What keeps a dialog from being answered (a disabled OK button, a dialog its OK leaves open) goes
    // to the transcript; the dialog is cancelled.
    runner_->SetFailureHandler(
        [this](const std::string& failure) { Emit("dialog not answered: " + failure); });
}

UiDriver::~UiDriver() = default;

void UiDriver::SetSink(Sink sink) {
    std::lock_guard hold(lock_);
    sink_ = std::move(sink);
}

void UiDriver::SetBoxAnswers(std::vector<int> answers, bool check) {
    std::lock_guard hold(lock_);
    boxAnswers_ = answers.empty() ? std::vector<int>{kDefaultAnswer} : std::move(answers);
    nextBoxAnswer_ = 0;
    check_ = check;
}

void UiDriver::SetDialogAnswer(UINT templateId, int answer) {
    std::lock_guard hold(lock_);
    dialogAnswers_[templateId] = answer;
}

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
        if (nextBoxAnswer_ + 1 < boxAnswers_.size())
            ++nextBoxAnswer_;
        check = check_;
    }
    ui::BoxResponse response;
    std::string note;
    if (wanted != kDefaultAnswer && ButtonOf(request, wanted) == nullptr)
        note = " (the box has no button for " + BoxAnswerName(wanted) + ": its default answers)";
    response.id = wanted != kDefaultAnswer && note.empty() ? wanted : request.defaultButton;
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

void UiDriver::BoxRemembered(const ui::BoxRequest& request, int answer) {
    Emit(DescribeBox(request) + " -> answered " + std::to_string(answer) +
         " from a remembered answer, not shown");
}

void UiDriver::RunModal(ui::ModalRun& run) {
    UINT id = run.TemplateId();
    int answer = IDCANCEL;
    {
        std::lock_guard hold(lock_);
        if (auto found = dialogAnswers_.find(id); found != dialogAnswers_.end())
            answer = found->second;
    }
    std::string caption = win::GetWindowTextString(run.Dialog());
    // One script for every opening, set again each time, so a rule changed since applies now.
    runner_->OnEveryDialog(id, answer == IDOK ? ui::Script().Click(IDOK) : ui::Script().Key(VK_ESCAPE));
    Emit("dialog " + std::to_string(id) + " " + Quoted(caption) + " opened -> " +
         (answer == IDOK ? "ok" : "cancel"));
    runner_->RunModal(run);
    Emit("dialog " + std::to_string(id) + " " + Quoted(caption) + " ended with " +
         std::to_string(run.Result()));
}

void UiDriver::DialogCreated(HWND dialog, UINT templateId, bool modal) {
    runner_->DialogCreated(dialog, templateId, modal);
    if (!modal)
        Emit("dialog " + std::to_string(templateId) + " " + Quoted(win::GetWindowTextString(dialog)) +
             " opened (modeless)");
}

void UiDriver::DialogEnded(HWND dialog, INT_PTR result) {
    runner_->DialogEnded(dialog, result);
}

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

void UiDriver::Fault(const std::string& text) {
    std::cerr << "scc-host: dialog layer fault: " << text << "\n";
    Emit("dialog layer fault: " + text);
}

} // namespace host
