// Which clicked addresses the link opener opens, and as what.
#include "web_address.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, WebAddressesAndBareHostNamesOpenEverythingElseIsRefused) {
    const struct {
        const char* clicked;
        const char* opened;  // empty: refused
    } cases[] = {
        {"http://a.example/", "http://a.example/"},
        {"HTTPS://a.example/x?y=1", "HTTPS://a.example/x?y=1"},
        {"www.example.com/promo", "http://www.example.com/promo"},
        {"www.example.com", "http://www.example.com"},
        {"shop.example.com:8080/a?b=c#d", "http://shop.example.com:8080/a?b=c#d"},
        {"10.0.0.1/page", "http://10.0.0.1/page"},
        {"a-b.example/\xE4\xB8\xAD", "http://a-b.example/\xE4\xB8\xAD"},
        {"", ""},
        {"promo", ""},                // one label: a local name
        {"C:\\Tools\\page.htm", ""},  // a drive path
        {"..\\setup.exe", ""},
        {"file:///C:/Tools/htmview.exe", ""},
        {"rozaruz://abc", ""},
        {"//a.example/x", ""},
        {"user@a.example", ""},
        {"cmd.exe /c del", ""},  // a blank after the host
        {"a.example/x y", ""},   // a blank in the path
        {"a.example/x\ny", ""},
        {"-a.example", ""},
        {"a..example", ""},
        {"a.example:", ""},
        {"a.example:123456", ""},
        {"a.example\\x", ""},
        {" www.example.com", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glintcast::WebAddressToOpen(c.clicked), c.opened) << c.clicked;
    }
    EXPECT_EQ(glintcast::WebAddressToOpen(nullptr), "");
}

}  // namespace
