/*
 * Compiles a pattern once with PCRE2 and runs bounded searches with it. The constructor turns the
 * flags into PCRE2 options, compiles, and stores the code with its limits in a shared, constant
 * impl. Each search allocates its own match data, so concurrent searches share only what they
 * read. The offsets PCRE2 reports are checked and copied into match_results, whose accessors then
 * need neither PCRE2 nor the pattern.
 */
#include "platform/regex/regex.h"

// Must come before pcre2.h, which uses it to map the generic pcre2_ names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <new>

namespace regex {

namespace {

std::string ErrorMessage(int code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    // A negative result means PCRE2 had no complete message to give, so the bare code is reported.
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

} // namespace

// The other accessors go through this check, so an index past the last group reads as a group that
// took no part.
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

// Held as const once built. Searches only read the code and the limits, which is why pattern
// copies can share them.
struct rpattern_base::impl {
    std::size_t groups = 0;
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> limits;
};

rpattern_base::rpattern_base(std::string_view pattern, unsigned flags, match_limits limits) {
    // Built in a local and published on the last line, so a throw on the way frees everything made
    // so far.
    auto p = std::make_shared<impl>();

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

    // An empty view may carry a null pointer, so PCRE2 gets the address of an empty literal
    // instead.
    const auto* source = reinterpret_cast<PCRE2_SPTR>(pattern.empty() ? "" : pattern.data());
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    p->code.reset(pcre2_compile(source, pattern.size(), options, &error, &error_offset, cctx.get()));
    if (!p->code) {
        if (error == PCRE2_ERROR_NOMEMORY)
            throw std::bad_alloc();
        throw bad_regexpr(ErrorMessage(error) + " at offset " + std::to_string(error_offset));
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

match_status rpattern_base::search(std::string_view text, match_results& results, std::size_t offset,
                                   std::size_t length) const {
    results.spans_.assign(impl_->groups + 1, match_results::span{});
    if (offset > text.size())
        return match_status::no_match;
    // Compares by subtraction because offset + length would wrap for the default npos. With 10
    // bytes and offset 4, npos gives 10 and a length of 3 gives 7.
    std::size_t end = (length > text.size() - offset) ? text.size() : offset + length;

    const pcre2_code* code = impl_->code.get();
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> md(
        pcre2_match_data_create_from_pattern(code, nullptr));
    if (!md)
        return match_status::failed;

    const char* subject = text.empty() ? "" : text.data();
    // Passes the text from its start with a separate start offset, so lookbehinds see what
    // precedes it and the results count from the start of the text.
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), end, offset, 0, md.get(),
                         impl_->limits.get());
    if (rc < 0) {
        switch (rc) {
        case PCRE2_ERROR_NOMATCH:
            return match_status::no_match;
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
            return match_status::limit_exceeded;
        default:
            return match_status::failed;
        }
    }

    // rc == 0 would mean too few slots, impossible with data sized from the pattern;
    // every slot is read anyway, unset ones hold PCRE2_UNSET.
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    std::uint32_t pairs = pcre2_get_ovector_count(md.get());
    for (std::size_t i = 0; i < results.spans_.size() && i < pairs; ++i) {
        PCRE2_SIZE s = ov[2 * i];
        PCRE2_SIZE e = ov[2 * i + 1];
        // Skipped groups keep npos. Searching "b" with (a)|(b) leaves group 1 unset and gives
        // group 2 the span 0 to 1.
        if (s == PCRE2_UNSET || e == PCRE2_UNSET || s > e || e > end)
            continue;
        results.spans_[i] = {s, e};
    }
    if (!results.group_matched(0)) {
        // A \K inside a lookaround can report a start after the end; never hand that out.
        results.spans_.assign(impl_->groups + 1, match_results::span{});
        return match_status::failed;
    }
    return match_status::matched;
}

} // namespace regex
