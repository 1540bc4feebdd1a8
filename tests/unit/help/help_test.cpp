// The help buttons, the web links and the update check of the main window. Pages open
// through the people seam, which records them; the update check asks a real HTTPS server
// on this machine with a certificate the test makes and trusts.
#include "program_folder.h"

#include "help/help_and_links.h"
#include "shell/program_start.h"
#include "shell/testing/scripted_people.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Starts the program in a temporary folder with empty help pages, since only their addresses are
// compared. Language Aaa has a page of its own for flash alone, so config and multiboot must fall
// back to English.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeSettings(settingsFile({"0", "root", "pw", "box", "", "", "", "", "0"}));
        for (const char* page : {"flash.htm", "multiboot.htm", "config.htm"})
            write("docs/english/" + QString::fromLatin1(page));
        write("docs/Aaa-0/flash.htm");  // text 0 of language Aaa names its help folder
        form = tk::startProgram(folder.options());
        ASSERT_FALSE(form->Terminated);
        links = &tk::attachHelpAndLinks(*form, {QStringLiteral("https://site.example/"),
                                                 QStringLiteral("https://product.example/page"), QString()});
    }
    // Creates an empty file, and the folders above it where they are missing.
    void write(const QString& relative)
    {
        QDir().mkpath(QFileInfo(folder.file(relative)).path());
        QFile f(folder.file(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QUrl page(const QString& relative) const { return QUrl::fromLocalFile(QFileInfo(folder.file(relative)).absoluteFilePath()); }
    // Delivers only the release of the left button, straight to the widget. `sendEvent` returns
    // after the event has been handled, so the effects can be checked on the next line.
    static void click(QWidget* w)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    // Members are destroyed in reverse order, so the form goes before the folder and the scripted
    // people it was started with. Keep `form` declared after both.
    tk::ScriptedPeople people;
    ProgramFolder folder;
    std::unique_ptr<TForm1> form;
    // Points to the object that `attachHelpAndLinks` returned by reference; the fixture does not
    // delete it.
    tk::HelpAndLinks* links = nullptr;
};

TEST_F(HelpTest, LanguagePageOrEnglishWithOneNoticePerLanguageLoad)
{
    form->HelpButt_flash->click();
    form->HelpButt_config->click();
    form->HelpButt_multiboot->click();
    form->HelpButt_config->click();
    ASSERT_EQ(people.opened, (QList<QUrl>{page("docs/Aaa-0/flash.htm"), page("docs/english/config.htm"),
                                          page("docs/english/multiboot.htm"), page("docs/english/config.htm")}));
    // Three of the four clicks fell back to English (config, multiboot, config), yet the person is
    // told once.
    ASSERT_EQ(people.asked.size(), 1);
    EXPECT_TRUE(people.asked[0].message.startsWith("Sorry, help file is not available for the selected language.\r"));
    EXPECT_EQ(people.asked[0].kind, tk::Question::Warning);
    EXPECT_EQ(people.asked[0].beep, 64u);

    // A new load of the language brings the notice back once.
    form->LinguaComboBox->setCurrentIndex(1);
    // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made by the user,
    // so the test emits it by hand.
    emit form->LinguaComboBox->activated(1);
    form->HelpButt_config->click();
    form->HelpButt_config->click();
    // Two more fallbacks add one notice to the first.
    EXPECT_EQ(people.asked.size(), 2);
}

TEST_F(HelpTest, LinksOpenOnlyWebAddresses)
{
    click(form->Image2);
    click(form->IMAGE_orvanta);
    click(form->StaticText1);
    click(form->LABEL_URL);  // text 2 of the test language is no web address
    // Four clicks open three pages, as the last label is refused.
    EXPECT_EQ(people.opened, (QList<QUrl>{QUrl("https://site.example/"), QUrl("https://product.example/page"),
                                          QUrl("https://product.example/page")}));
    for (const char* address : {"https://ok.example/x", "http://ok.example/", "file:///etc/passwd", "javascript:x",
                                "ftp://h/", "https://"})
        EXPECT_EQ(tk::isWebAddress(QString::fromLatin1(address)), QByteArray(address).startsWith("http") &&
                                                                      QByteArray(address) != "https://")
            << address;
}

// Where the desktop opens nothing, the person learns which page or address to open by hand.
TEST_F(HelpTest, APageTheDesktopCannotOpenIsNamedToThePerson)
{
    people.openingWorks = false;
    form->HelpButt_flash->click();
    click(form->Image2);
    // An attempt is recorded even when opening fails, so both lists have two entries.
    ASSERT_EQ(people.opened.size(), 2);
    ASSERT_EQ(people.told.size(), 2);
    const QString byHand = "This computer has no program that opens it; please open it by hand:\r";
    // A local page is named by its path in the platform's own form rather than as a file URL, so
    // that it can be found by hand.
    EXPECT_EQ(people.told[0].text, byHand + QDir::toNativeSeparators(page("docs/Aaa-0/flash.htm").toLocalFile()));
    EXPECT_EQ(people.told[1].text, byHand + "https://site.example/");
    EXPECT_TRUE(people.told[1].error);

    // Where it opens them, nothing is said.
    people.openingWorks = true;
    people.told.clear();
    // The config page still falls back to English, but that notice goes to `asked`; `told` holds
    // only the messages about failed openings.
    form->HelpButt_config->click();
    EXPECT_TRUE(people.told.isEmpty());
}

// The version server, its certificate and the address of each of its answers.
class VersionServer {
public:
    VersionServer()
    {
        const QString cert = dir_.filePath("cert.pem"), key = dir_.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                                  cert});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        certificate = cert;
        server_.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                      {TK_VERSION_SERVER, cert, key});
        // The first line of the server's output is the port it listens on. Without a line within
        // ten seconds, or with one that is no number, the port is 0.
        if (server_.waitForReadyRead(10000))
            port = server_.readLine().trimmed().toInt();
    }
    // Closing the write channel gives the script the end of its input. If it is still running five
    // seconds later, it is killed, so that no server outlives the test.
    ~VersionServer()
    {
        server_.closeWriteChannel();
        if (!server_.waitForFinished(5000))
            server_.kill();
    }
    QString address(const char* path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path); }
    // Takes what the server has written to standard error, waiting up to two seconds for it.
    // Reading empties the buffer, so a second call returns only later output, and the read channel
    // stays switched.
    QByteArray requestLog()
    {
        server_.setReadChannel(QProcess::StandardError);
        server_.waitForReadyRead(2000);
        return server_.readAllStandardError();
    }

    QString certificate;
    int port = 0;

private:
    // Declared before the process, so the folder with the certificate and key is removed only
    // after the process object is gone.
    QTemporaryDir dir_;
    QProcess server_;
};

TEST_F(HelpTest, UpdateCheckOffersOnlyAnotherPlausibleVersion)
{
    VersionServer server;
    ASSERT_GT(server.port, 0) << "the version server did not start";
    links->IdHTTP1.caFile = server.certificate;
    // Only a server that names this very version says it is the newest; an answer without a
    // version says so, with the address.
    enum Said { Newest, NoVersion, Offered };
    struct Case {
        const char* path;
        Said said;
    };
    for (const Case& c : {Case{"/exact", Newest}, Case{"/exact-line-end", Newest}, Case{"/empty", NoVersion},
                          Case{"/missing", NoVersion}, Case{"/redirect", NoVersion}, Case{"/long", NoVersion},
                          Case{"/control", NoVersion}, Case{"/newer", Offered}}) {
        people.asked.clear();
        // Answering No keeps the program open and the product page closed, so the loop can go on
        // to the next path after an offer.
        people.answers = {tk::Question::ResultNo};
        links->addresses.VersionFileAddress = server.address(c.path);
        form->SB_checkupdate->click();
        ASSERT_EQ(people.asked.size(), 1) << c.path;
        if (c.said == Offered) {
            EXPECT_EQ(people.asked[0].message, "Tunerkeeper 4.6 cleanair\rAaa-105\rAaa-106") << c.path;
            EXPECT_EQ(people.asked[0].buttons, tk::Question::YesNo);
        } else if (c.said == Newest) {
            EXPECT_EQ(people.asked[0].message, "Aaa-218") << c.path;
        } else {
            EXPECT_EQ(people.asked[0].message,
                      "The update server did not answer with a version.\rAddress tried: " + server.address(c.path));
        }
    }
    EXPECT_TRUE(people.opened.isEmpty());
    EXPECT_TRUE(server.requestLog().contains("/exact|text/html, */*|Mozilla/3.0 (compatible; Indy Library)"));

    // A certificate that does not check out, or nobody listening: the server was not reached,
    // which is no news of the newest version.
    links->IdHTTP1.caFile.clear();
    links->addresses.VersionFileAddress = server.address("/newer");
    people.asked.clear();
    form->SB_checkupdate->click();
    // Nothing is expected to listen on port 1, so this check fails at the connection itself, yet
    // the person reads the same kind of message.
    links->addresses.VersionFileAddress = QStringLiteral("https://127.0.0.1:1/TKversion");
    form->SB_checkupdate->click();
    ASSERT_EQ(people.asked.size(), 2);
    const QString unreached = "The update check could not reach the update server.\rAddress tried: ";
    EXPECT_EQ(people.asked[0].message, unreached + server.address("/newer"));
    EXPECT_EQ(people.asked[1].message, unreached + "https://127.0.0.1:1/TKversion");
    EXPECT_EQ(people.asked[1].kind, tk::Question::Warning);
}

TEST_F(HelpTest, YesOpensTheProductPageAndClosesTheProgramWithItsSettings)
{
    VersionServer server;
    ASSERT_GT(server.port, 0) << "the version server did not start";
    links->IdHTTP1.caFile = server.certificate;
    links->addresses.VersionFileAddress = server.address("/newer");
    // The form must be visible first, or the check that it is hidden afterwards would pass without
    // any closing.
    form->show();
    form->IP->setText("192.0.2.77");
    people.answers = {tk::Question::ResultYes};
    form->SB_checkupdate->click();
    EXPECT_EQ(people.opened, (QList<QUrl>{QUrl("https://product.example/page")}));
    EXPECT_FALSE(form->isVisible());
    // The address was typed but never saved by the test, so finding it in the file shows that
    // closing wrote the settings.
    EXPECT_TRUE(folder.readSettings().contains("192.0.2.77"));
}

}  // namespace
