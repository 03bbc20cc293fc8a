// Versioned and revision properties: PropGet, PropSet, PropDel, PropList, RevPropGet, RevPropSet.
#include "components/common/svn_input.h"
#include "components/vexor/client.h"

#include <svn_hash.h>
#include <svn_path.h>
#include <svn_props.h>

#include <algorithm>

namespace vexor {

namespace {

const IID& kIid = com::uuidof<IVexorClient>();

// Revisions of a property request: a working-copy path with neither is read from the working
// copy; a URL defaults to HEAD.
void PropRevisions(const char* target, const std::string& revText, const std::string& pegText,
                   std::string_view what, apr_pool_t* pool, svn_opt_revision_t* rev,
                   svn_opt_revision_t* peg) {
    *rev = components::ParseRevision(revText, what, pool);
    *peg = components::ParseRevision(pegText, what, pool);
    // The peg revision is settled before the operative one, because an empty revision copies it.
    // For a URL, peg 5 with no revision reads revision 5; revision 3 with no peg reads revision 3
    // of the item that sits there at HEAD; neither gives HEAD for both. A working-copy path gets
    // the same copy in the branch below, but no default of HEAD.
    if (svn_path_is_url(target)) {
        if (components::IsUnspecified(*peg))
            peg->kind = svn_opt_revision_head;
        if (components::IsUnspecified(*rev))
            *rev = *peg;
    } else if (components::IsUnspecified(*rev) && !components::IsUnspecified(*peg)) {
        *rev = *peg;
    }
}

// Turns one property hash into a sorted PropSetData. A null hash gives the path with an empty
// property list, so the caller needs no test of its own. The pool serves just the hash iteration.
PropSetData SetOf(const char* path, apr_hash_t* props, apr_pool_t* pool) {
    PropSetData d;
    d.path = path;
    if (props != nullptr) {
        for (apr_hash_index_t* hi = apr_hash_first(pool, props); hi; hi = apr_hash_next(hi)) {
            auto* value = static_cast<const svn_string_t*>(apr_hash_this_val(hi));
            // The value is taken by its length and not as a C string, because a Subversion
            // property may hold zero bytes.
            d.properties.emplace_back(static_cast<const char*>(apr_hash_this_key(hi)),
                                      std::string(value->data, value->len));
        }
    }
    // An APR hash promises no iteration order; sorting makes the same properties come out the same
    // way on every call.
    std::sort(d.properties.begin(), d.properties.end());
    return d;
}

// Travels from PropList through svn_client_proplist4 to OnPropList. The vector must already hold
// the target's entry when the walk starts, since the callback overwrites the front without testing
// for it.
struct PropListBaton {
    std::string target;
    std::vector<PropSetData> sets;
};

svn_error_t* OnPropList(void* baton, const char* path, apr_hash_t* props, apr_array_header_t* inherited,
                        apr_pool_t* pool) {
    return detail::Guarded([&]() -> svn_error_t* {
        auto* b = static_cast<PropListBaton*>(baton);
        PropSetData set = SetOf(path, props, pool);
        // The asked path replaces the placeholder at the front instead of being appended, so it
        // stays first and is not listed twice. Reports of /wc/a, /wc and /wc/b, in that order,
        // would give /wc, /wc/a, /wc/b. The match is by exact text, so target must keep the form
        // in which Subversion reports it.
        if (set.path == b->target)
            b->sets.front() = std::move(set);
        else
            b->sets.push_back(std::move(set));
        return SVN_NO_ERROR;
    });
}

// Revision property requests name a URL; a working-copy path stands for its URL.
svn_error_t* UrlForRevprops(const char** url, const std::string& text, svn_client_ctx_t* ctx,
                            std::string_view what, apr_pool_t* pool) {
    const char* target = components::CanonicalTarget(text, what, pool);
    if (svn_path_is_url(target)) {
        *url = target;
        return SVN_NO_ERROR;
    }
    SVN_ERR(svn_client_url_from_path2(url, target, ctx, pool, pool));
    // The lookup can succeed and still give no URL. Making that an error here lets RevPropGet and
    // RevPropSet pass the URL on without a test.
    if (*url == nullptr)
        return svn_error_createf(SVN_ERR_ENTRY_MISSING_URL, nullptr,
                                 "'%s' has no repository URL (it is not under version control)", target);
    return SVN_NO_ERROR;
}

} // namespace

HRESULT Client::PropGet(BSTR path, BSTR name, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                        BSTR* value) {
    // Cleared before Run, so the caller finds null if anything inside fails. A null pointer is
    // skipped here and left to RequireOut.
    if (value != nullptr)
        *value = nullptr;
    return Run(kIid, WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(value, "PropGet");
        const char* target =
            components::CanonicalTarget(components::TextArg(path), "PropGet (path)", call.pool);
        std::string prop = components::RequiredText(name, "PropGet (name)");
        svn_opt_revision_t rev{}, peg{};
        PropRevisions(target, components::OptionalText(revision, "PropGet (revision)"),
                      components::OptionalText(pegRevision, "PropGet (peg revision)"), "PropGet (revision)",
                      call.pool, &rev, &peg);
        apr_hash_t* props = nullptr;
        svn_revnum_t actual = SVN_INVALID_REVNUM;
        SVN_ERR(svn_client_propget5(&props, nullptr, prop.c_str(), target, &peg, &rev, &actual,
                                    detail::DepthOf(recurse, svn_depth_empty), nullptr, ctx(), call.pool,
                                    call.pool));
        // The result hash is keyed by path or URL, so the target's own value is found under
        // target. A property that is not set gives an empty string and success, not an error.
        const svn_string_t* found =
            props != nullptr ? static_cast<const svn_string_t*>(svn_hash_gets(props, target)) : nullptr;
        *value = found != nullptr ? com::SysAllocStringByteLen(found->data, static_cast<UINT>(found->len))
                                  : com::BstrFromString("");
        return SVN_NO_ERROR;
    });
}

HRESULT Client::PropSet(BSTR path, BSTR name, BSTR value, VARIANT_BOOL recurse, VARIANT_BOOL force) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray({components::TextArg(path)}, "PropSet (path)", call.pool, false, true);
        std::string prop = components::RequiredText(name, "PropSet (name)");
        std::string text = components::TextArg(value);
        // Empty text still makes a non-null svn_string_t, so it sets an empty property. Deleting
        // takes the null value that PropDel passes.
        const svn_string_t* v = svn_string_ncreate(text.data(), text.size(), call.pool);
        // This changes the working copy alone; the repository sees it with the next commit. The
        // force flag fills the skip_checks argument, which turns off Subversion's own tests of
        // whether the property suits the target.
        return svn_client_propset_local(prop.c_str(), v, targets, detail::DepthOf(recurse, svn_depth_empty),
                                        detail::On(force), nullptr, ctx(), call.pool);
    });
}

HRESULT Client::PropDel(BSTR path, BSTR name, VARIANT_BOOL recurse) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        apr_array_header_t* targets =
            detail::TargetArray({components::TextArg(path)}, "PropDel (path)", call.pool, false, true);
        std::string prop = components::RequiredText(name, "PropDel (name)");
        // The null value is what turns this call into a deletion. The checks stay on, as there is
        // no force flag to pass.
        return svn_client_propset_local(prop.c_str(), nullptr, targets,
                                        detail::DepthOf(recurse, svn_depth_empty), FALSE, nullptr, ctx(),
                                        call.pool);
    });
}

HRESULT Client::PropList(BSTR path, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                         IVexorPropList** list) {
    if (list != nullptr)
        *list = nullptr;
    return Run(kIid, WcUse::Read, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(list, "PropList");
        const char* target =
            components::CanonicalTarget(components::TextArg(path), "PropList (path)", call.pool);
        svn_opt_revision_t rev{}, peg{};
        PropRevisions(target, components::OptionalText(revision, "PropList (revision)"),
                      components::OptionalText(pegRevision, "PropList (peg revision)"), "PropList (revision)",
                      call.pool, &rev, &peg);
        PropListBaton baton;
        baton.target = target;
        // The asked path always comes first, with no properties when it has none.
        baton.sets.push_back(PropSetData{target, {}});
        // On an error SVN_ERR returns at once, so a partly filled baton is not handed out and the
        // caller's list stays null.
        SVN_ERR(svn_client_proplist4(target, &peg, &rev, detail::DepthOf(recurse, svn_depth_empty), nullptr,
                                     FALSE, OnPropList, &baton, ctx(), call.pool));
        detail::GiveOut(list, MakePropList(std::move(baton.sets)));
        return SVN_NO_ERROR;
    });
}

HRESULT Client::RevPropGet(BSTR url, BSTR name, BSTR revision, BSTR* value) {
    if (value != nullptr)
        *value = nullptr;
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        detail::RequireOut(value, "RevPropGet");
        const char* target = nullptr;
        SVN_ERR(UrlForRevprops(&target, components::TextArg(url), ctx(), "RevPropGet (URL)", call.pool));
        std::string prop = components::RequiredText(name, "RevPropGet (name)");
        svn_opt_revision_t rev = detail::HeadWhenEmpty(
            components::OptionalText(revision, "RevPropGet (revision)"), "RevPropGet (revision)", call.pool);
        svn_string_t* found = nullptr;
        svn_revnum_t setRev = SVN_INVALID_REVNUM;
        // found stays null when the revision has no such property, and the caller then gets an
        // empty string. setRev receives the revision that was really read, for instance the number
        // behind HEAD; it is not passed on.
        SVN_ERR(svn_client_revprop_get(prop.c_str(), &found, target, &rev, &setRev, ctx(), call.pool));
        *value = found != nullptr ? com::SysAllocStringByteLen(found->data, static_cast<UINT>(found->len))
                                  : com::BstrFromString("");
        return SVN_NO_ERROR;
    });
}

// Writes straight to the repository, with no commit in between. Revision properties are not
// versioned themselves, so the repository keeps no history of the value that is replaced.
HRESULT Client::RevPropSet(BSTR url, BSTR name, BSTR value, BSTR revision, VARIANT_BOOL force) {
    return Run(kIid, [&](CallState& call) -> svn_error_t* {
        const char* target = nullptr;
        SVN_ERR(UrlForRevprops(&target, components::TextArg(url), ctx(), "RevPropSet (URL)", call.pool));
        std::string prop = components::RequiredText(name, "RevPropSet (name)");
        std::string text = components::TextArg(value);
        // The repository accepts log messages with LF line ends only.
        if (prop == SVN_PROP_REVISION_LOG)
            text = components::LfLineEnds(text);
        svn_opt_revision_t rev = detail::HeadWhenEmpty(
            components::OptionalText(revision, "RevPropSet (revision)"), "RevPropSet (revision)", call.pool);
        svn_revnum_t setRev = SVN_INVALID_REVNUM;
        // The null after the value stands for the expected old value: without one, the call
        // replaces whatever is there and does not compare first. In this call force means that
        // line breaks are allowed in the author property.
        return svn_client_revprop_set2(prop.c_str(), svn_string_ncreate(text.data(), text.size(), call.pool),
                                       nullptr, target, &rev, &setRev, detail::On(force), ctx(), call.pool);
    });
}

} // namespace vexor
