// Where a folder's check-out list lives: the cases that every program computing the place (the
// provider and the read-only flag monitor) must answer alike.
#pragma once

struct CheckoutListPathCase {
    const char* root;
    const char* folder;
    const char* admin;
    const char* expected; // "" when there is no list for the folder
};

inline constexpr CheckoutListPathCase CheckoutListPathCases[] = {
    {"/w/wc", "/w/wc", ".svn", "/w/wc/.svn/zarnik.halvyn"},
    {"/w/wc", "/w/wc/", ".svn", "/w/wc/.svn/zarnik.halvyn"},
    {"/w/wc/", "/w/wc", "_svn", "/w/wc/_svn/zarnik.halvyn"},
    {"/w/wc", "/w/wc/src", ".svn", "/w/wc/.svn/zarnik.halvyn.d/src/zarnik.halvyn"},
    {"/w/wc", "/w/wc/src/deep/er", ".svn", "/w/wc/.svn/zarnik.halvyn.d/src/deep/er/zarnik.halvyn"},
    {"/w/wc", "/w/wc//src///x/", ".svn", "/w/wc/.svn/zarnik.halvyn.d/src/x/zarnik.halvyn"},
    {"\\w\\wc", "\\w\\wc\\src", ".svn", "/w/wc/.svn/zarnik.halvyn.d/src/zarnik.halvyn"},
    {"/", "/top", ".svn", "/.svn/zarnik.halvyn.d/top/zarnik.halvyn"},
    {"/w/wc", "/w/wc2/src", ".svn", ""},  // a sibling whose name starts like the root's
    {"/w/wc", "/w/WC/src", ".svn", ""},   // letter case is the file system's
    {"/w/wc", "/w", ".svn", ""},          // above the root
    {"/w/wc", "/w/wc/../x", ".svn", ""},  // no way out of the administrative folder
    {"/w/wc", "/w/wc/./src", ".svn", ""}, //
    {"/w/wc", "w/wc/src", ".svn", ""},    // relative
    {"", "/w/wc", ".svn", ""},            //
    {"/w/wc", "/w/wc", "", ""},           // no administrative folder name
    {"/w/wc", "/w/wc", "a/b", ""},        //
};
