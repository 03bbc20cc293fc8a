// The caller names SccInitialize tells apart, with what each must give.
#pragma once

#include "scc/scc.h"

#include <cstdint>

namespace orbeltest {

// Holds caller names as compile-time data, each with the capability value and the flags expected
// for it, so that a test can loop over the rows. Near misses stand beside the recognised names to
// pin down how each comparison treats letter case and extra characters.
struct CallerCase {
    const char* Name;
    LONG Capabilities;
    // Rows fill these by position, so their order must not change alone. "Microsoft Access" sets
    // two, VisualBasic and Access.
    bool PowerBuilder, VisualBasic, Access, PlsqlDev, SlickEditOrLabView, VssProvider;
};

// Expected for two exact names only; other letter case or a trailing blank gives kCapsOthers.
inline constexpr LONG kCapsVisualCpp = static_cast<LONG>(0x5240F3FFu);
// With a 32-bit LONG this is negative, hence the cast from unsigned.
inline constexpr LONG kCapsOthers = static_cast<LONG>(0xFFEFF3FFu);

// Flag names are compared without regard to case; the Visual C++ capability test is exact.
inline constexpr CallerCase kCallerCases[] = {
    {"PowerBuilder", kCapsOthers, true, false, false, false, false, false},
    {"powerBUILDER", kCapsOthers, true, false, false, false, false, false},
    {"Microsoft Visual Basic", kCapsOthers, false, true, false, false, false, false},
    {"Microsoft Access", kCapsOthers, false, true, true, false, false, false},
    {"plsqldev", kCapsOthers, false, false, false, true, false, false},
    {"PlSqlDev", kCapsOthers, false, false, false, true, false, false},
    {"slickedit", kCapsOthers, false, false, false, false, true, false},
    {"National Instruments LabVIEW", kCapsOthers, false, false, false, false, true, false},
    {"vssprovider", kCapsOthers, false, false, false, false, false, true},
    {"Microsoft Visual C++", kCapsVisualCpp, false, false, false, false, false, false},
    {"Microsoft eMbedded Visual C++", kCapsVisualCpp, false, false, false, false, false, false},
    {"MICROSOFT VISUAL C++", kCapsOthers, false, false, false, false, false, false},
    {"Microsoft Visual C++ ", kCapsOthers, false, false, false, false, false, false},
    {"Microsoft Visual Studio", kCapsOthers, false, false, false, false, false, false},
    {"", kCapsOthers, false, false, false, false, false, false},
};

} // namespace orbeltest
