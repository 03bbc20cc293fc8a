#include "platform/regex/regex.h"

#include "platform/win/utf8.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>

namespace regex {

namespace {

std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    if (n < 0)
        return "regular expression error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

struct CodeDeleter {
    void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};

bool IsCharStart(std::string_view text, std::size_t pos) {
    return pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

} // namespace

bad_regexpr::bad_regexpr(const std::string& message, std::size_t offset)
    : std::runtime_error(message), offset_(offset) {}

bool match_results::group_matched(std::size_t i) const noexcept {
    return i < spans_.size() && spans_[i].start != npos;
}

std::size_t match_results::rstart(std::size_t i) const noexcept {
    return group_matched(i) ? spans_[i].start : npos;
}

std::size_t match_results::rlength(std::size_t i) const noexcept {
    return group_matched(i) ? spans_[i].end - spans_[i].start : 0;
}

std::size_t match_results::rend(std::size_t i) const noexcept {
    return group_matched(i) ? spans_[i].end : npos;
}

std::string_view match_results::backref(std::string_view text, std::size_t i) const {
    if (!group_matched(i) || spans_[i].end > text.size())
        return {};
    return text.substr(spans_[i].start, spans_[i].end - spans_[i].start);
}

struct rpattern_base::impl {
    std::string pattern;
    unsigned flags = NOFLAGS;
    std::size_t groups = 0;
    // Either code finds the same matches in valid UTF-8. `code` copes with any
    // text but checks the rest of the text on every call; `checked` trusts a
    // text its caller has checked once, which keeps a walk over a long text linear.
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    std::unique_ptr<pcre2_code, CodeDeleter> checked;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> limits;
};

rpattern_base::rpattern_base(std::string_view pattern, unsigned flags, match_limits limits) {
    auto p = std::make_shared<impl>();
    p->pattern.assign(pattern);
    p->flags = flags;

    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> cctx(pcre2_compile_context_create(nullptr));
    if (!cctx)
        throw std::bad_alloc();
    // Messages may keep CR LF line ends; a line break is any of CR, LF, CR LF.
    pcre2_set_newline(cctx.get(), PCRE2_NEWLINE_ANYCRLF);

    // Invalid UTF-8 in a subject must simply not match, never fail or read past a character.
    // \C could split a character, so it is refused.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (flags & NOCASE)
        options |= PCRE2_CASELESS;
    if (flags & MULTILINE)
        options |= PCRE2_MULTILINE;
    if (flags & SINGLELINE)
        options |= PCRE2_DOTALL;
    if (flags & EXTENDED)
        options |= PCRE2_EXTENDED;

    const auto* source = reinterpret_cast<PCRE2_SPTR>(pattern.empty() ? "" : pattern.data());
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    p->code.reset(pcre2_compile(source, pattern.size(), options, &error, &error_offset, cctx.get()));
    if (p->code)
        p->checked.reset(pcre2_compile(source, pattern.size(), options & ~PCRE2_MATCH_INVALID_UTF, &error,
                                       &error_offset, cctx.get()));
    if (!p->code || !p->checked) {
        if (error == PCRE2_ERROR_NOMEMORY)
            throw std::bad_alloc();
        throw bad_regexpr(ErrorMessage(error) + " at offset " + std::to_string(error_offset), error_offset);
    }

    std::uint32_t count = 0;
    pcre2_pattern_info(p->code.get(), PCRE2_INFO_CAPTURECOUNT, &count);
    p->groups = count;

    // No JIT on purpose: JIT code ignores the depth and heap limits.
    p->limits.reset(pcre2_match_context_create(nullptr));
    if (!p->limits)
        throw std::bad_alloc();
    pcre2_set_match_limit(p->limits.get(), limits.match);
    pcre2_set_depth_limit(p->limits.get(), limits.depth);
    pcre2_set_heap_limit(p->limits.get(), limits.heap_kib);

    impl_ = std::move(p);
}

const std::string& rpattern_base::pattern() const noexcept {
    return impl_->pattern;
}

unsigned rpattern_base::flags() const noexcept {
    return impl_->flags;
}

std::size_t rpattern_base::group_count() const noexcept {
    return impl_->groups;
}

match_status rpattern_base::search(std::string_view text, match_results& results, std::size_t offset,
                                   std::size_t length) const {
    return run(text, results, offset, length, 0, false);
}

match_status rpattern_base::match(std::string_view text, match_results& results, std::size_t offset,
                                  std::size_t length) const {
    return run(text, results, offset, length, PCRE2_ANCHORED, false);
}

match_status rpattern_base::run(std::string_view text, match_results& results, std::size_t offset,
                                std::size_t length, std::uint32_t options, bool text_checked) const {
    results.status_ = match_status::no_match;
    results.error_.clear();
    results.spans_.assign(impl_->groups + 1, match_results::span{});
    if (offset > text.size())
        return results.status_;
    std::size_t end = (length > text.size() - offset) ? text.size() : offset + length;

    const pcre2_code* code = impl_->code.get();
    if (text_checked) {
        code = impl_->checked.get();
        options |= PCRE2_NO_UTF_CHECK;
    }
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(
        pcre2_match_data_create_from_pattern(code, nullptr));
    if (!md) {
        results.status_ = match_status::failed;
        results.error_ = ErrorMessage(PCRE2_ERROR_NOMEMORY);
        return results.status_;
    }

    const char* subject = text.empty() ? "" : text.data();
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), end, offset, options, md.get(),
                         impl_->limits.get());
    if (rc < 0) {
        switch (rc) {
        case PCRE2_ERROR_NOMATCH:
            return results.status_;
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
            results.status_ = match_status::limit_exceeded;
            break;
        default:
            results.status_ = match_status::failed;
            break;
        }
        results.error_ = ErrorMessage(rc);
        return results.status_;
    }

    // rc == 0 would mean too few slots, impossible with data sized from the pattern;
    // every slot is read anyway, unset ones hold PCRE2_UNSET.
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    std::uint32_t pairs = pcre2_get_ovector_count(md.get());
    for (std::size_t i = 0; i < results.spans_.size() && i < pairs; ++i) {
        PCRE2_SIZE s = ov[2 * i];
        PCRE2_SIZE e = ov[2 * i + 1];
        if (s == PCRE2_UNSET || e == PCRE2_UNSET || s > e || e > end)
            continue;
        results.spans_[i] = {s, e};
    }
    if (!results.group_matched(0)) {
        // A \K inside a lookaround can report a start after the end; never hand that out.
        results.spans_.assign(impl_->groups + 1, match_results::span{});
        results.status_ = match_status::failed;
        results.error_ = "match with start after end";
        return results.status_;
    }
    results.status_ = match_status::matched;
    return results.status_;
}

match_iterator::match_iterator(const rpattern_base& pattern, std::string_view text, std::size_t offset,
                               std::size_t length)
    : pattern_(pattern), text_(text), pos_(offset) {
    if (offset > text.size()) {
        end_ = offset;
        done_ = true;
        return;
    }
    end_ = (length > text.size() - offset) ? text.size() : offset + length;
    // Checked once here instead of by the engine on every step. Lookbehinds may
    // read before the offset, so the check starts at the text's beginning.
    text_checked_ = IsCharStart(text, offset) && win::IsValidUtf8(text.substr(0, end_));
}

bool match_iterator::next(match_results& results) {
    if (done_) {
        results = match_results{};
        results.spans_.assign(pattern_.group_count() + 1, match_results::span{});
        return false;
    }
    // After an empty match the next one may not be empty at the same place, as in
    // Perl's //g; the engine then moves on by whole characters itself.
    std::uint32_t options = after_empty_ ? PCRE2_NOTEMPTY_ATSTART : 0;
    match_status st = pattern_.run(text_, results, pos_, end_ - pos_, options, text_checked_);
    if (st != match_status::matched) {
        status_ = st;
        error_ = results.error();
        done_ = true;
        return false;
    }
    pos_ = results.rend(0);
    after_empty_ = results.rlength(0) == 0;
    return true;
}

} // namespace regex
