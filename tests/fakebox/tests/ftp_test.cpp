// The box's FTP server, seen by ordinary clients (curl for transfers, a raw control
// connection for the commands the program uses).
#include "clients.h"
#include "fakebox/fakebox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace tk::fakeboxtest;

namespace {
// Starts a fresh simulated box in each test, works on it over FTP and checks the outcome, often by
// a second route: a command run inside the box, the file as the host sees it, or a later FTP
// request. Transfers report a client result in which 0 is success, while the raw control
// connection hands back reply lines that begin with the three-digit FTP code. The login below is
// the one a box accepts when its options name no other.
const std::string kUser = "root", kPass = "quilpane";
}

TEST(FakeBoxFtp, UploadDownloadListDeleteAndRunWhatWasUploaded)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    const std::string a = box->address();
    std::string script = "#!/bin/sh\necho uploaded-and-run\n";
    std::string binary(70000, '\0');
    // The factor 7 puts a line feed at byte 38 and a carriage return at byte 75, which a text-mode
    // transfer could change. The i / 251 term shifts the pattern: byte 0 is 0 but byte 256 is 1,
    // so a lost or repeated block of 256 bytes shows.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);

    ASSERT_EQ(ftpUpload(ftpUrl(a, "/tmp/tool"), kUser, kPass, script).code, 0);
    ASSERT_EQ(ftpUpload(ftpUrl(a, "/tmp/blob"), kUser, kPass, binary).code, 0);
    EXPECT_TRUE(ftpDownload(ftpUrl(a, "/tmp/blob"), kUser, kPass).body == binary); // binary, unchanged

    auto names = ftpNameList(ftpUrl(a, "/tmp/"), kUser, kPass);
    EXPECT_NE(names.body.find("tool"), std::string::npos);
    EXPECT_NE(names.body.find("blob"), std::string::npos);
    auto list = ftpDownload(ftpUrl(a, "/var/tuxbox/config/enigma/"), kUser, kPass);
    EXPECT_NE(list.body.find("userbouquets.tv.epl"), std::string::npos) << list.body;

    // An FTP upload carries no file mode, so the script gets its execute bit here before it is
    // run.
    auto ran = box->run("chmod 755 /tmp/tool && /tmp/tool");
    EXPECT_EQ(ran.output, "uploaded-and-run\n");

    EXPECT_EQ(ftpDelete(a, "/tmp/blob", kUser, kPass).code, 0);
    // Looks at the file from the host, so the deletion is not judged by the FTP server's own
    // answer.
    EXPECT_FALSE(std::filesystem::exists(box->path("/tmp/blob")));
    // Files the box's root made can be fetched and deleted over FTP too.
    box->run("echo made-by-root > /tmp/rc");
    EXPECT_EQ(ftpDownload(ftpUrl(a, "/tmp/rc"), kUser, kPass).body, "made-by-root\n");
    EXPECT_EQ(ftpDelete(a, "/tmp/rc", kUser, kPass).code, 0);
}

TEST(FakeBoxFtp, TheUserWritesWhatTheBoxsRootMadeButReadsOnlyWhatItMayRead)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    const std::string a = box->address();
    // Like the receiver's root FTP user, it replaces root's files and writes into root's
    // folders; what it makes stays its own. Permissions still hold for reading.
    ASSERT_EQ(box->run("mkdir -m 755 /tmp/rootdir && echo old > /tmp/rootdir/file && chmod 644 /tmp/rootdir/file"
                       " && echo secret > /tmp/rootdir/closed && chmod 000 /tmp/rootdir/closed").status, 0);
    EXPECT_EQ(ftpUpload(ftpUrl(a, "/tmp/rootdir/file"), kUser, kPass, "replaced\n").code, 0);
    EXPECT_EQ(ftpUpload(ftpUrl(a, "/tmp/rootdir/new"), kUser, kPass, "new\n").code, 0);
    EXPECT_EQ(box->run("cat /tmp/rootdir/file /tmp/rootdir/new").output, "replaced\nnew\n");
    struct stat file {}, made {};
    ASSERT_EQ(::stat(box->path("/tmp/rootdir/file").c_str(), &file), 0);
    ASSERT_EQ(::stat(box->path("/tmp/rootdir/new").c_str(), &made), 0);
    // Overwriting keeps the owner of an existing file; only the newly created one gets the FTP
    // user's id.
    EXPECT_EQ(file.st_uid, 0u);
    EXPECT_EQ(made.st_uid, 2001u);
    EXPECT_NE(ftpDownload(ftpUrl(a, "/tmp/rootdir/closed"), kUser, kPass).code, 0);
}

TEST(FakeBoxFtp, ControlCommandsAnswerAsTheProgramExpects)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    box->run("echo 12345 > /tmp/present");
    FtpControl ftp(box->address());
    ASSERT_TRUE(ftp.login(kUser, kPass)) << ftp.text();
    EXPECT_EQ(ftp.command("TYPE I").substr(0, 3), "200");
    // Five digits and the newline that echo adds make 6 bytes.
    EXPECT_EQ(ftp.command("SIZE /tmp/present"), "213 6");
    EXPECT_EQ(ftp.command("SIZE /tmp/missing").substr(0, 3), "550");
    EXPECT_EQ(ftp.command("PWD").substr(0, 7), "257 \"/\"");
    EXPECT_EQ(ftp.command("CWD /var/etc").substr(0, 3), "250");
    // The 14 characters include the closing quote, so a longer path such as /var/etc/x would not
    // match.
    EXPECT_EQ(ftp.command("PWD").substr(0, 14), "257 \"/var/etc\"");
    EXPECT_EQ(ftp.command("NOOP").substr(0, 3), "200");
    EXPECT_EQ(ftp.command("DELE /tmp/present").substr(0, 3), "250");
    EXPECT_EQ(ftp.command("SIZE /tmp/present").substr(0, 3), "550");
    EXPECT_EQ(ftp.command("QUIT").substr(0, 3), "221");
}

TEST(FakeBoxFtp, WrongPasswordIsRefused)
{
    TK_REQUIRE_FAKEBOX();
    auto box = tk::FakeBox::up();
    auto r = ftpDownload(ftpUrl(box->address(), "/etc/tksim/release"), kUser, "wrong");
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.response, 530);
}

TEST(FakeBoxFtp, IdleOptionClosesSilentControlConnections)
{
    TK_REQUIRE_FAKEBOX();
    tk::FakeBox::Options o;
    o.ftpIdleSeconds = 2;
    auto box = tk::FakeBox::up(o);

    FtpControl quiet(box->address()), busy(box->address());
    ASSERT_TRUE(quiet.login(kUser, kPass));
    ASSERT_TRUE(busy.login(kUser, kPass));
    // Each gap of half a second stays under the 2-second limit while the whole loop outlasts it,
    // so the busy connection survives only if every command restarts its idle time.
    for (int i = 0; i < 6; ++i) { // 3 seconds of NOOPs keep one of them open
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_EQ(busy.command("NOOP").substr(0, 3), "200") << "pass " << i;
    }
    EXPECT_TRUE(quiet.waitClosed(std::chrono::seconds(5)));
    // 421 is the FTP reply of a server that is closing the control connection.
    EXPECT_NE(quiet.text().find("421"), std::string::npos);
    EXPECT_EQ(busy.command("NOOP").substr(0, 3), "200");
}
