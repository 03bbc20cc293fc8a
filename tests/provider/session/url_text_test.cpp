// Escapes of repository URLs: made readable without changing the place named, and a decoded
// repository path escaped again for use in a URL.
#include "provider/session/url_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableUrl, DecodesOnlyWhatReadsTheSameOncePlain) {
    struct Case {
        const char* url;
        const char* readable;
    } cases[] = {
        {"svn://h/r/my%20dir/a%2Bb", "svn://h/r/my dir/a+b"},
        {"svn://h/r/100%25ab", "svn://h/r/100%25ab"},
        {"svn://h/r/a%2Fb%5Cc", "svn://h/r/a%2Fb%5Cc"},
        // A zero would end the text; line ends and other control characters stay escaped too.
        {"svn://h/r/a%00b/c", "svn://h/r/a%00b/c"},
        {"svn://h/r/a%0Ab%09c%7F", "svn://h/r/a%0Ab%09c%7F"},
        {"svn://h/r/ends%20", "svn://h/r/ends%20"},
        {"svn://h/r/odd%zz", "svn://h/r/odd%zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CStr readable = ReadableUrl(c.url);
        EXPECT_EQ(readable, c.readable);
        EXPECT_EQ(readable.find('\0'), CStr::npos);
    }
}

TEST(EncodedUrlPath, EscapesWhatAUrlPathCannotHoldAndRoundTrips) {
    struct Case {
        const char* path;
        const char* encoded;
    } cases[] = {
        {"/trunk/a.cpp", "/trunk/a.cpp"},
        {"/my dir/50% a.txt", "/my%20dir/50%25%20a.txt"},
        {"/a#b?c", "/a%23b%3Fc"},
        {"/na\xC3\xAFve", "/na%C3%AFve"},
        {"/keep-._~!$&'()*+,;=:@", "/keep-._~!$&'()*+,;=:@"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EncodedUrlPath(c.path), c.encoded);
        EXPECT_EQ(DecodedUrl(EncodedUrlPath(c.path)), c.path);
    }
    const CStr zero(std::string("/a\0b", 4));
    EXPECT_EQ(EncodedUrlPath(zero), "/a%00b");
}

} // namespace
