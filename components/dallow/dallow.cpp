#include "components/dallow/dallow.h"

#include "components/common/pool.h"
#include "components/common/svn_error.h"
#include "components/common/svn_input.h"
#include "components/common/svn_runtime.h"

#include <apr_hash.h>
#include <apr_strings.h>
#include <svn_dirent_uri.h>
#include <svn_io.h>
#include <svn_fs.h>
#include <svn_repos.h>

namespace dallow {

namespace {

class Admin final : public com::Object<com::DispatchImpl<IDallowAdmin>> {
public:
    HRESULT CreateRepository(BSTR path, BSTR fsType) override {
        const IID& iid = com::uuidof<IDallowAdmin>();
        std::string why;
        if (!components::EnsureSvnStarted(&why))
            return components::ReportFailure(E_FAIL, "Cannot start Subversion: " + why, kSource, iid);
        components::Pool pool(components::ProcessPool());
        try {
            const char* where =
                components::CanonicalPath(components::TextArg(path), "CreateRepository (path)", pool);
            std::string type = components::OptionalText(fsType, "CreateRepository (type)");
            if (type.empty())
                type = SVN_FS_TYPE_FSFS;
            apr_hash_t* fsConfig = apr_hash_make(pool);
            apr_hash_set(fsConfig, SVN_FS_CONFIG_FS_TYPE, APR_HASH_KEY_STRING,
                         apr_pstrdup(pool, type.c_str()));
            // The folders above it are made as needed; the folder itself must be missing or empty.
            if (svn_error_t* err = svn_io_make_dir_recursively(svn_dirent_dirname(where, pool), pool))
                return components::ReportSvnError(err, kSource, iid);
            svn_repos_t* repos = nullptr;
            if (svn_error_t* err = svn_repos_create(&repos, where, nullptr, nullptr, nullptr, fsConfig, pool))
                return components::ReportSvnError(err, kSource, iid);
            return S_OK;
        } catch (const components::Failure& f) {
            return components::ReportFailure(f.hr(), f.what(), kSource, iid);
        } catch (const std::bad_alloc&) {
            return components::ReportFailure(E_OUTOFMEMORY, "Out of memory", kSource, iid);
        }
    }

private:
    static constexpr const char* kSource = "Dallow";
};

com::ClassRegistration registration(CLSID_DallowAdmin, "Dallow.Admin", com::CreateObject<Admin>);

} // namespace

} // namespace dallow
