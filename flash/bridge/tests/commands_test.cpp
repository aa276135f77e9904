// What reaches the player: its command line and the commands, as the
// stand-in logs them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>

#include "bridge_fixture.h"

using Lines = std::vector<std::string>;

namespace {

using CommandsTest = BridgeFixture;

// Passed as an extra player argument, it appears on the command line as standin_fps=0.
const std::vector<std::pair<std::string, std::string>> kNoFrames = {{"standin_fps", "0"}};

TEST_F(CommandsTest, CommandLineFolderAndLibraryPath) {
    FlashClient* client = NewClient();
    ASSERT_TRUE(Open(client, {{"width", "800"}, {"height", "600"}}, {}, kNoFrames));
    // The player logs its working folder first, so once that line is there the command line and
    // library path lines are too.
    ASSERT_TRUE(WaitForLogLine("cwd=" + playerFolder_.string()));
    const Lines log = Log();
    ASSERT_GE(log.size(), 4u);
    const std::string pid = std::to_string(getpid());
    // The names carry this process's pid and a number. The path joins the folder and the
    // executable with a backslash, and every argument, the last one included, is followed by a
    // blank.
    const std::regex commandLine(
        "commandline=" + playerFolder_.string() + "\\\\duvovuraru-rid32\\.exe snm=vq-sem-" + pid +
        "-([0-9]+) mm=vq-file-" + pid +
        "-([0-9]+) ms=10486785 ipc_name=vq-[0-9]+ width=800 height=600 standin_log=[^ ]+ "
        "standin_fps=0 ");  // every word followed by a blank
    std::smatch numbers;
    ASSERT_TRUE(std::regex_match(log[1], numbers, commandLine)) << log[1];
    // The mapping's number is one above the semaphore's: with snm=vq-sem-123-4 the mapping is
    // mm=vq-file-123-5.
    EXPECT_EQ(std::stoul(numbers[2]), std::stoul(numbers[1]) + 1);
    EXPECT_EQ(log[3], "libpath=" + (playerFolder_ / "xulrunner-win32" / "bin").string());
}

TEST_F(CommandsTest, EveryCommandAsTheLineThePlayerReads) {
    FlashClient* client = NewClient();
    ASSERT_TRUE(Open(client, {}, {}, kNoFrames));
    const int bigStep = 300;  // only the low eight bits travel
    EXPECT_TRUE(FlashUserText(client, "caption", "hello", 1));
    // Negative coordinates travel as unsigned 32-bit numbers: -1 becomes 4294967295 here, and -2
    // becomes 4294967294 in the move below.
    EXPECT_TRUE(FlashSendMouseClick(client, -1, 5));
    // 300 cast to unsigned char is 300 - 256 = 44, the BIGSTEP value expected below.
    EXPECT_TRUE(FlashBigStep(client, static_cast<unsigned char>(bigStep)));
    EXPECT_TRUE(FlashSmallStep(client, 255));
    EXPECT_TRUE(FlashSendMouseMove(client, 10, -2));
    EXPECT_TRUE(FlashSendKeyStroke(client, 4294967295u));
    EXPECT_TRUE(FlashPause(client));
    EXPECT_TRUE(FlashPlay(client));
    EXPECT_TRUE(FlashSetVolume(client, 80));
    EXPECT_TRUE(FlashActivateExt(client, 7));
    // The whole TEXT line may hold 2047 characters, its line feed included.
    EXPECT_TRUE(FlashUserText(client, "id", std::string(2047 - 12, 't').c_str(), 0));
    EXPECT_FALSE(FlashUserText(client, "id", std::string(2047 - 11, 't').c_str(), 0));
    // Null id and text are sent as empty words, giving "TEXT @  255".
    EXPECT_TRUE(FlashUserText(client, nullptr, nullptr, 255));
    // A line end in a text never reaches the player as a command of its own.
    for (const auto& [id, text] : {std::pair{"box", "hi\nPAUSE 0"}, std::pair{"box", "hi\r"},
                                   std::pair{"box\nPLAY", "hi"}, std::pair{"\r", "hi"}}) {
        // Each call is refused as a whole, so none of these lines appears in the expected
        // commands.
        EXPECT_FALSE(FlashUserText(client, id, text, 0)) << text;
    }
    FlashClose(client);

    // Waiting for the player's exit line makes sure the whole command log is written before it is
    // read.
    ASSERT_TRUE(WaitForLogLine("exit stop"));
    const Lines expected = {"TEXT @caption hello 1",
                            "CLICK 4294967295,5",
                            "BIGSTEP 44",
                            "STEP 255",
                            "MOVE 10,4294967294",
                            "KEY 4294967295",
                            "PAUSE",
                            "PLAY",
                            "VOL 80",
                            "EXT 7",
                            "TEXT @id " + std::string(2047 - 12, 't') + " 0",
                            "TEXT @  255",
                            "STOP"};
    EXPECT_EQ(Commands(), expected);
    EXPECT_FALSE(FlashPlay(client));  // no player any more
}

TEST_F(CommandsTest, ClientsMadeInOneSecondGetTheirOwnNames) {
    FlashClient* first = NewClient();
    FlashClient* second = NewClient();
    ASSERT_TRUE(Open(first, {}, {}, kNoFrames));
    ASSERT_TRUE(Open(second, {}, {}, kNoFrames));
    // The second argument picks which client's log to look in.
    ASSERT_TRUE(WaitForLogLine("cwd=" + playerFolder_.string(), 0));
    ASSERT_TRUE(WaitForLogLine("cwd=" + playerFolder_.string(), 1));
    const std::regex names(".* snm=([^ ]+) mm=([^ ]+) ms=10486785 ipc_name=([^ ]+) .*");
    std::smatch a;
    std::smatch b;
    const std::string lineA = Log(0)[1];
    const std::string lineB = Log(1)[1];
    ASSERT_TRUE(std::regex_match(lineA, a, names));
    ASSERT_TRUE(std::regex_match(lineB, b, names));
    // The semaphore, mapping and ipc names must all differ between the two clients.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(a[i].str(), b[i].str());
    }
}

}  // namespace
