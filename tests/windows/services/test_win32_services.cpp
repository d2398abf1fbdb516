// The Win32 services where they do more than hand a call on to Windows, called as the core
// calls them, with no module and no client: the clipboard's text as the core reads it. Runs
// under Wine inside a window station of its own (own_window_station.h), so that runs beside it
// keep their clipboards apart.

#include "platform_services.h"
#include "player/windows/game_clipboard.h"
#include "player/windows/own_window_station.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class Win32Services : public ::testing::Test {
protected:
    void SetUp() override { services::startServices(); }
    void TearDown() override { services::stopServices(); }

    // The text through the clipboard: written as a game writes it, read as the core reads it.
    static std::string throughTheClipboard(const std::string& text) {
        EXPECT_TRUE(GameClipboard::write(text));
        return services::clipboardText();
    }
};

// Programs put CRLF line ends on the clipboard; the core reads LF, as Qt hands the text over
// on Linux.
TEST_F(Win32Services, TheClipboardsLineEndsReadAsLineFeeds) {
    EXPECT_TRUE(own_window_station::inside(L"ValdraWin32Services")) << "a clipboard of this run's own";
    EXPECT_EQ(throughTheClipboard("a\r\nb"), "a\nb");
    EXPECT_EQ(throughTheClipboard("\r\n\r\nline\r\n"), "\n\nline\n");
}

TEST_F(Win32Services, ACarriageReturnWithoutALineFeedStays) {
    EXPECT_EQ(throughTheClipboard("a\rb\r"), "a\rb\r");
    EXPECT_EQ(throughTheClipboard("a\r\r\nb\n\r"), "a\r\nb\n\r");
}

TEST_F(Win32Services, TextBeyondAsciiComesBackAsItWent) {
    EXPECT_EQ(throughTheClipboard("J\xc3\xbcrgen \xe6\x97\xa5\r\n"), "J\xc3\xbcrgen \xe6\x97\xa5\n");
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    if (!own_window_station::enter(L"ValdraWin32Services", &exitCode)) {
        return exitCode;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
