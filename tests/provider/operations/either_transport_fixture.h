// A project whose working copy reaches its repository over file://, or through svnserve on
// 127.0.0.1: the rows of a table run over both.
#pragma once

#include "tests/provider/operations/file_ops_fixture.h"

#include <ostream>
#include <string>

namespace providertest {

enum class Transport { File, SvnServe };

inline void PrintTo(Transport t, std::ostream* out) {
    *out << (t == Transport::File ? "OverFile" : "OverSvnServe");
}

class EitherTransportTest : public HostServerProjectTest {
protected:
    virtual Transport Over() const = 0;
    bool Served() const { return Over() == Transport::SvnServe; }
    // A writable repository with `tree` in its folder "project", and a working copy of it.
    void MakeProject(const testsupport::Tree& tree) {
        if (Served()) {
            ServeWorkingCopy(tree, true);
            work_ = &swc();
        } else {
            MakeWorkingCopy(tree);
            work_ = &wc();
        }
    }
    void Open() {
        if (Served())
            OpenServedProject(false);
        else
            OpenProject({}, false);
    }
    const testsupport::WorkingCopy& W() const { return *work_; }
    std::string P(const std::string& rel) const { return W().Path(rel).string(); }
    DriverScope& ui() { return boxes(); }
    void ConfirmMessage(const std::string& text) { providertest::ConfirmMessage(ui(), text); }
    std::string LastBoxText(const std::string& caption) { return ui().LastBoxText(caption); }

private:
    const testsupport::WorkingCopy* work_ = nullptr;
};

} // namespace providertest
