// The music catalogue against the loopback capture server: answering from
// fresh cache files, the request on the wire, the paths of a genre, the
// song rules, what each kind of answer leaves behind, and a stop during a
// stalled answer.
#include "mlsv/music/music_download.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "capture_server/capture_server.h"
#include "fake_music_owner.h"
#include "gzip_bytes.h"
#include "platform/http_request.h"
#include "platform/paths.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Of the four Genera only Pop and the one with id 2^32 + 5 are valid; the empty name and the
// missing id are dropped, and UpdateTime 3600 becomes the list's refresh time.
const char kGenreXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<Channels UpdateTime=\"3600\">\r\n"
    "<Genera><ID>7</ID><Name>Pop</Name></Genera>\r\n"
    "<Genera><ID>8</ID><Name></Name></Genera>\r\n"
    "<Genera><Name>No id</Name></Genera>\r\n"
    "<Genera><Name>Rock</Name><ID>4294967301</ID></Genera>\r\n"
    "</Channels>\r\n";

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

void SetAge(const fs::path& file, std::chrono::seconds age) {
    // Moves the file's modification time into the past, the time IsFresh compares against.
    fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

// Builds a raw HTTP/1.1 answer with an exact Content-Length, the only kind of body Run accepts.
std::string Answer(const std::string& body, const std::string& status = "200 OK") {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class MusicDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts without cache files, whatever ran before it.
        folder = fs::path(std::getenv("VXT_ROOT")) / "Music";
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(server.Start());
        // Requests for the fake owner's loopback host go to the capture server's port.
        plat::http::SetDefaultPortOverride(server.Port());
        music.Init(&owner, plat::ToWindowsPathW(folder.string()));
    }
    void TearDown() override {
        music.Stop();
        plat::http::SetDefaultPortOverride(0);
    }
    // Waits until the genre list's task has ended `count` times.
    bool WaitForListEnds(int count) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        // listEnds grows whatever the outcome, so it marks the end of each list task; waiting
        // through the window's Settle lets posted messages be handled meanwhile.
        while (owner.listEnds < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            owner.window.Settle(5);
        }
        owner.window.Settle(20);
        return true;
    }

    fs::path folder;
    standin::CaptureServer server;
    FakeMusicOwner owner;
    CMusicDownload music;
};

}  // namespace

TEST_F(MusicDownloadTest, FreshGenreFileIsPostedOnce) {
    WriteAll(folder / "MusicGenera.xml", kGenreXml);
    // Thirty minutes old counts as fresh under the owner's starting refresh time.
    SetAge(folder / "MusicGenera.xml", 30min);
    music.LoadGenres();
    // The second call finds the list already posted and posts nothing more.
    music.LoadGenres();
    owner.window.Settle(100);
    ASSERT_EQ(owner.window.Count(WM_MTL_MUSIC_GENRES), 1u);
    const MusicGeneraList& genres = owner.GenreList();
    ASSERT_EQ(genres.size(), 2u);
    EXPECT_EQ(genres[0]->ID, 7);
    EXPECT_EQ(genres[0]->Name, u"Pop");
    // The full 64-bit id survives the read.
    EXPECT_EQ(genres[1]->ID, 4294967301);
    EXPECT_EQ(genres[1]->refreshTime, 7200);
    // The file's UpdateTime reached the owner while the file was read.
    EXPECT_EQ(owner.listRefresh, 3600);
    // Answered from the cache, with no connection made.
    EXPECT_EQ(server.ConnectionCount(), 0u);

    // Older than the refresh time (now 3600 s): downloaded again.
    SetAge(folder / "MusicGenera.xml", 2h);
    server.SetRawReply("/xml/music/music.gz", Answer(GzipMember(kGenreXml)));
    // Stale now, so LoadGenres downloads even though a list was posted before, and OnDownloaded
    // posts the second list.
    music.LoadGenres();
    ASSERT_TRUE(WaitForListEnds(1));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(owner.window.Count(WM_MTL_MUSIC_GENRES), 2u);
}

TEST_F(MusicDownloadTest, OneRequestWithTheHeaderLinesVerbatim) {
    server.SetReply(standin::CaptureReply::Stall);
    music.LoadGenres();
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    // listRunning is still set by the stalled task, so these calls return at once.
    music.LoadGenres();  // running: returns at once
    music.LoadGenres();
    owner.window.Settle(100);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The request head is compared byte for byte, tabs and spacing included.
    EXPECT_EQ(server.Requests()[0].head,
              "GET /xml/music/music.gz HTTP/1.1\r\n"
              "Host: 127.0.0.1:" +
                  std::to_string(server.Port()) +
                  "\r\n"
                  "Accept:\t\t*/*\r\n"
                  "User-Agent:\tMozilla/4.0   (compatible;   MSIE   5.01;   Windows   NT   5.0)\r\n"
                  "Content-Type:\tapplication/x-www-form-urlencoded\r\n"
                  "Connection:\tclose\r\n\r\n");
    server.ReleaseStalls();  // "OK": not XML, so a failed download
    ASSERT_TRUE(WaitForListEnds(1));
    EXPECT_FALSE(owner.listRunning);
    EXPECT_EQ(owner.window.Count(WM_MTL_MUSIC_GENRES), 0u);
    EXPECT_FALSE(fs::exists(folder / "MusicGenera.xml"));
}

TEST_F(MusicDownloadTest, GenreSongsByTheLow32BitsOfTheId) {
    // The id's low 32 bits are 5, hence the request path genera_5.gz and the file
    // MusicInGenera5.xml.
    const int64_t id = (int64_t{1} << 32) + 5;
    const std::string songs =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Music UpdateTime=\"600\">"
        "<Channel><ID>11</ID><Title>Song</Title><Artist>Band</Artist>"
        "<URL>http://a/b.mp3</URL><FileSize>3.2MB</FileSize><FileFormat>mp3</FileFormat></Channel>"
        "</Music>";
    server.SetRawReply("/xml/music/genera_5.gz", Answer(GzipMember(songs)));
    tagMusicGenera* genre = owner.AddGenre(id);
    music.LoadGenreSongs(genre);
    // downloadRunning is set on the calling thread before the task runs.
    EXPECT_EQ(genre->downloadRunning, 1);
    music.LoadGenreSongs(genre);  // running: nothing more
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_MUSIC_SONGS));
    // kEndSongs comes after the songs message because the end guard runs only once Run returns,
    // after OnDownloaded has posted.
    for (int i = 0; i < 2000 && owner.songEnds == 0; ++i) {
        owner.window.Settle(5);
    }
    ASSERT_EQ(owner.songEnds, 1);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ReadAll(folder / "MusicInGenera5.xml"), songs);
    // The posted heap id is the full 64-bit id, not its low word.
    EXPECT_EQ(owner.SongGenreId(), id);
    ASSERT_EQ(owner.SongList().size(), 1u);
    const tagMusicChannel& song = *owner.SongList()[0];
    EXPECT_EQ(song.FileFormat, u".mp3");
    EXPECT_EQ(song.FileSize, u"3.2MB");
    EXPECT_EQ(song.iconIndex, 3);
    // UpdateTime 600 reached the genre through the kRefresh message.
    EXPECT_EQ(genre->refreshTime, 600);
    EXPECT_EQ(genre->downloadRunning, 0);
    // Fresh now and posted before: nothing.
    music.LoadGenreSongs(genre);
    owner.window.Settle(50);
    EXPECT_EQ(owner.window.Count(WM_MTL_MUSIC_SONGS), 1u);

    // The low word 0xFFFFFFFF read as int32 is -1.
    EXPECT_EQ(MusicGenreSongsPath(0xFFFFFFFFll), u"/xml/music/genera_-1.gz");
    // The low word 0x80000000 read as int32 is INT32_MIN, so the name reads -2147483648.
    EXPECT_EQ(music.GetSongFilePath((int64_t{3} << 32) | 0x80000000),
              music.GetGenreFilePath().substr(0, music.GetGenreFilePath().rfind(u'\\')) +
                  u"\\MusicInGenera-2147483648.xml");
}

TEST_F(MusicDownloadTest, SongRules) {
    const fs::path file = folder / "songs.xml";
    WriteAll(file,
             "<Music>"
             // @@@, .mp3, @@@@@@, .wma with a query: two addresses, the first's format
             "<Channel><ID>1</ID><Title>Two</Title><URL>@@@http://h/x.mp3@@@@@@http://h/y.wma?k=1"
             "</URL></Channel>"
             "<Channel><ID>2</ID><Title>Query</Title><URL>http://h/v.flv?a=b</URL></Channel>"
             "<Channel><ID>3</ID><URL>http://h/no-title.mp3</URL></Channel>"
             "<Channel><ID>4</ID><Title></Title><URL>http://h/empty.mp3</URL></Channel>"
             "<Channel><ID>5</ID><Title>No pieces</Title><URL>@@@@@@</URL></Channel>"
             "<Channel><Title>No id</Title><URL>http://h/a.mp3</URL></Channel>"
             "<Channel><ID>7</ID><Title>Long query</Title>"
             "<URL>http://h/a.verylongext?x</URL><URL>ignored</URL></Channel>"
             "<Channel><ID>8</ID><Title>Given</Title><FileFormat>wma</FileFormat>"
             "<URL>http://h/a.mp3</URL></Channel>"
             "</Music>");
    MusicChannelList list;
    // The file has no UpdateTime, so the preset 7200 must come back unchanged.
    int32_t refresh = 7200;
    music.LoadSongFile(plat::ToWindowsPathW(file.string()), &list, &refresh);
    // Channels 1, 2, 7 and 8 stay; 3 has no Title, 4 an empty Title, 5's URL splits into nothing
    // and the unnamed one has no ID.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->URLs,
              (std::vector<plat::WString>{u"http://h/x.mp3", u"http://h/y.wma?k=1"}));
    EXPECT_EQ(list[0]->FileFormat, u".mp3");
    EXPECT_EQ(list[0]->iconIndex, 3);
    EXPECT_EQ(list[1]->FileFormat, u".flv");
    EXPECT_EQ(list[2]->Title, u"Long query");
    EXPECT_EQ(list[2]->FileFormat, u"");  // ".verylongext" is 12 characters before the "?"
    EXPECT_EQ(list[3]->FileFormat, u".wma");
    EXPECT_EQ(refresh, 7200);
    // The list was never posted, so its records are freed here.
    for (tagMusicChannel* song : list) {
        delete song;
    }
}

TEST_F(MusicDownloadTest, WhatEachAnswerLeaves) {
    const std::string xml = kGenreXml;
    const std::string gz = GzipMember(xml);
    std::string badCrc = gz;
    badCrc[badCrc.size() - 8] ^= 1;
    const std::string half = gz.substr(0, gz.size() / 2);
    // A chunked answer carries the whole gzip but no Content-Length, so Run refuses it.
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
        [&] {
            std::stringstream hex;
            hex << std::hex << gz.size();
            return hex.str();
        }() +
        "\r\n" + gz + "\r\n0\r\n\r\n";
    struct Case {
        const char* what;
        std::string reply;  // empty: the server closes without a word
        size_t maxBytes;
        bool posted;
        std::string file;  // "OLD": the old copy stays
    };
    const size_t cap = CMusicDownload::kDefaultMaxBytes;
    const Case cases[] = {
        {"gzip", Answer(gz), cap, true, xml},
        {"two members", Answer(GzipMember(xml.substr(0, 50)) + GzipMember(xml.substr(50))), cap,
         true, xml},
        {"trailing garbage", Answer(gz + "junk"), cap, true, xml + "junk"},
        {"plain XML", Answer(xml), cap, true, xml},
        // Damaged lists: the old copy stays until a download succeeds.
        {"bad check value", Answer(badCrc), cap, false, "OLD"},
        {"gzip cut between elements", Answer(half), cap, false, "OLD"},
        {"plain XML cut between elements", Answer(xml.substr(0, xml.find("<Genera><Name>"))), cap,
         false, "OLD"},
        {"another root", Answer(GzipMember("<Music></Music>")), cap, false, "OLD"},
        {"404", Answer(gz, "404 Not Found"), cap, false, "OLD"},
        {"chunked", chunked, cap, false, "OLD"},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + gz.substr(0, 10), cap,
         false, "OLD"},
        {"zero length", Answer(""), cap, false, "OLD"},
        {"no length, ended by the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + gz, cap,
         false, "OLD"},
        {"early close", "", cap, false, "OLD"},
        {"length over the cap", Answer(gz), gz.size() - 1, false, "OLD"},
        {"unpacked over the cap", Answer(GzipMember(std::string(200000, ' '))), 100000, false,
         "OLD"},
        {"unpacks to nothing", Answer(GzipMember("")), cap, false, "OLD"},
    };
    const fs::path file = folder / "MusicGenera.xml";
    int ends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restores "OLD" three hours old so LoadGenres downloads again; Forget clears
        // the messages recorded so far.
        WriteAll(file, "OLD");
        SetAge(file, 3h);
        owner.window.Forget();
        if (c.reply.empty()) {
            server.SetRawReply("/xml/music/music.gz", "");
        } else {
            server.SetRawReply("/xml/music/music.gz", c.reply);
        }
        // The cap is passed to the HTTP request and to the unpacker alike.
        music.SetMaxBytes(c.maxBytes);
        music.LoadGenres();
        // ends counts the list tasks, one per case.
        ASSERT_TRUE(WaitForListEnds(++ends));
        EXPECT_EQ(owner.window.Count(WM_MTL_MUSIC_GENRES), c.posted ? 1u : 0u);
        EXPECT_EQ(ReadAll(file), c.file);
        // No trial file is left behind in any case.
        EXPECT_FALSE(fs::exists(folder / "MusicGenera.xml.new"));
    }
}

TEST_F(MusicDownloadTest, StopDuringAStalledAnswer) {
    server.SetReply(standin::CaptureReply::Stall);
    music.LoadGenres();
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    const auto start = std::chrono::steady_clock::now();
    music.Stop();
    // Stop returns within 300 ms though the server never answers, because the request's cancel
    // callback sees the stop.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
    // The running flag was cleared even though the request was cut off.
    EXPECT_FALSE(owner.listRunning);
    owner.window.Settle(50);
    EXPECT_EQ(owner.window.Count(WM_MTL_MUSIC_GENRES), 0u);
}
