// scripts/with-simulated-box, the path of scripts/run --simulated-box after its build: the box
// comes up, the program's simulated build backs it up, receives its settings and finds a USB
// stick and a hard disk with one image on the multiboot page (a scripted person at the window,
// offscreen), the user's settings file stays as it was, the box's password is on no command
// line, and the box is gone afterwards.
#include "fakebox/fakebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether something listens on address:port.
bool listening(const std::string& address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    ::close(fd);
    return connected;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SimulatedRun, BackupReceiveAndTheMultibootPageWorkAndTheBoxIsGoneAfterwards)
{
    TK_REQUIRE_FAKEBOX();
    const auto reservation = tk::FakeBox::reserveAddress();
    const QString address = QString::fromStdString(reservation->address());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(".config");
    const QString data = home.filePath(".local/share");
    const QString settingsFile = config + "/tunerkeeper/tunerkeeper.ini";
    // The user's own settings, for another box.
    const QByteArray settings =
        "#\r\n#\r\n\r\n4.5b dishmend\r\n0\r\nroot\r\n\r\n192.168.1.50\r\n\r\n\r\n\r\n\r\n0\r\n\r\n## EOF\r\n";
    QDir().mkpath(config + "/tunerkeeper");
    QFile f(settingsFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(settings);
    f.close();
    const QString backup = home.filePath("box.tkz");
    // The program's temporary folder is one per user in the system's; runs side by side
    // (other checkouts' suites, a program the user has open) each get a system folder of their own.
    const QString temp = home.filePath("tmp");
    QDir().mkpath(temp);

    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", data);
    env.insert("TMPDIR", temp);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TK_SIMULATED_BOX_ADDRESS", address);
    env.insert("TK_DRIVER_BACKUP", backup);
    // The build this test belongs to, wherever it stands.
    env.insert("TK_BUILD_DIR", TK_BUILD);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(TK_WITH_SIMULATED_BOX, {TK_SIMULATED_RUN_DRIVER});
    ASSERT_TRUE(script.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(script.readAll());
    EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(script.exitCode(), 0) << output.toStdString();

    EXPECT_TRUE(output.contains("received: ") && output.contains("services")) << output.toStdString();
    // What the README says the try box holds.
    EXPECT_TRUE(output.contains("devices: usb 64000 hdd 128000\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("images: Second-Image\n")) << output.toStdString();
    // The login worked (the backup above), yet the password was on no command line, and nothing
    // the program starts inherits it.
    const qsizetype at = output.indexOf("command line: ");
    ASSERT_GE(at, 0) << output.toStdString();
    const QString commandLine = output.mid(at, output.indexOf('\n', at) - at);
    EXPECT_TRUE(commandLine.contains("--box " + address)) << commandLine.toStdString();
    EXPECT_FALSE(commandLine.contains("quilpane")) << commandLine.toStdString();
    EXPECT_TRUE(output.contains("password in the environment: no")) << output.toStdString();
    EXPECT_EQ(readAll(backup).left(16), QByteArray("TUNERKEEPER FBKP"));
    EXPECT_GT(QFileInfo(backup).size(), 0x100000);
    // Nothing of the run stays in the user's folders.
    EXPECT_EQ(readAll(settingsFile), settings);
    EXPECT_FALSE(QDir(data + "/tunerkeeper").exists());

    const QString base = qEnvironmentVariable("TK_FAKEBOX_BASE", "/run/tk-fakebox");
    EXPECT_FALSE(QFileInfo::exists(base + "/" + address)) << "the box's state stays";
    for (int port : {21, 23, 80})
        EXPECT_FALSE(listening(reservation->address(), port)) << "the box still answers on port " << port;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
