#include "terminal/telnet_form.h"

#include "shell/form_builder.h"
#include "shell/step_icons.h"
#include "shell/tk_application.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>

using namespace tk::form;

TTelnetForm::TTelnetForm(tk::ConnectionHost& host, std::function<bool()> operationRunning, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host), m_session(host, std::move(operationRunning))
{
    setObjectName(QStringLiteral("TelnetForm"));
    setWindowTitle(QStringLiteral("RivarIrovoz Window"));
    setFixedSize(670, 492);

    TnEmulVT1 = place(new tk::TerminalView(m_session.screen(), this), "TnEmulVT1", 0, 0, 670, 468);
    connect(TnEmulVT1, &tk::TerminalView::keyTyped, this, &TTelnetForm::onKeyTyped);
    connect(&m_session.screen(), &tk::TerminalScreen::bell, this, [] { QApplication::beep(); });

    Panel1 = place(new QWidget(this), "Panel1", 0, 468, 670, 24);
    CopyToCb = pictureButton(Panel1, "CopyToCb", 0, 0, 27, 24, tk::pictureIcon(tk::Picture::Copy, 16), 16);
    CopyFromCb = pictureButton(Panel1, "CopyFromCb", 27, 0, 27, 24, tk::pictureIcon(tk::Picture::Paste, 16), 16);
    for (QToolButton* b : {CopyToCb, CopyFromCb})
        b->setFocusPolicy(Qt::NoFocus);
    connect(CopyToCb, &QToolButton::clicked, this, &TTelnetForm::CopyToCbClick);
    connect(CopyFromCb, &QToolButton::clicked, this, &TTelnetForm::CopyFromCbClick);
    SpeedButton2 = commandButton("SpeedButton2", 0, "ls -lsa", "ls -lsa\r");
    SpeedButton3 = commandButton("SpeedButton3", 1, "chmod 755", "chmod 755 ");
    SpeedButton4 = commandButton("SpeedButton4", 2, "cat .version", "cat .version\r");
    SpeedButton5 = commandButton("SpeedButton5", 3, "clear", "clear\r");
    SpeedButton6 = commandButton("SpeedButton6", 4, "ps", "ps\r");
    SpeedButton7 = commandButton("SpeedButton7", 5, "ifconfig", "/sbin/ifconfig\r");
    SpeedButton8 = commandButton("SpeedButton8", 6, "df", "df\r");
    SpeedButton10 = commandButton("SpeedButton10", 7, "free", "free\r");

    // The folder list: kept, never shown.
    DirPanel = place(new QWidget(this), "DirPanel", 670, 0, 0, 468);
    DirGrid = place(new QTableWidget(1, 3, DirPanel), "DirGrid", 0, 0, 0, 468);
    DirGrid->setColumnWidth(0, 164);
    DirGrid->setColumnWidth(1, 70);
    DirGrid->setColumnWidth(2, 31);
    DirGrid->verticalHeader()->setDefaultSectionSize(17);
    DirGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DirGrid->hide();
    DirPanel->hide();
    connect(&m_session, &tk::TerminalSession::directoryListed, this, &TTelnetForm::onDirectoryListed);
}

QPushButton* TTelnetForm::commandButton(const char* name, int index, const char* caption, const QByteArray& bytes)
{
    QPushButton* b = button(Panel1, name, 108 + index * 69, 1, 69, 22);
    b->setText(QLatin1String(caption));
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QPushButton::clicked, this, [this, bytes] { m_session.sendToBox(bytes); });
    return b;
}

void TTelnetForm::openIn(const QString& hostName, const QString& startDir)
{
    if (m_session.isStarted()) {
        if (!m_session.AutoLoginDone())
            m_session.StartDir = startDir;
        raise();
        activateWindow();
        return;
    }
    m_session.HostName = hostName;
    m_session.StartDir = startDir;
    FormShow();
}

void TTelnetForm::FormShow()
{
    CopyToCb->setToolTip(m_host.GetStr(226));
    CopyFromCb->setToolTip(m_host.GetStr(227));
    TerminalClipboard = QGuiApplication::clipboard();
    DirGrid->setRowCount(1);
    // A failed FTP login is shown as the error it is, and the window stays closed.
    if (!tk::guarded([this] { m_session.FormShow(); })) {
        TerminalClipboard = nullptr;
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(width() / 2, height() / 2));
    }
    TnEmulVT1->clearSelection();
    show();
    raise();
    activateWindow();
    TnEmulVT1->setFocus();
}

void TTelnetForm::FormHide()
{
    TerminalClipboard = nullptr;
    m_session.FormHide();
    DirGrid->setRowCount(1);
}

void TTelnetForm::closeEvent(QCloseEvent* event)
{
    FormHide();
    event->accept();
}

void TTelnetForm::onKeyTyped(const tk::TypedKey& key)
{
    if (!m_session.connectionOpen())
        return;
    for (char c : key.characters)
        Memo1KeyPress(c);
    m_session.sendToBox(m_session.screen().keyBytes(key));
}

void TTelnetForm::Memo1KeyPress(char character)
{
    if (character == 3)
        CopyToCbClick();
    else if (character == 22)
        CopyFromCbClick();
    else
        m_session.Memo1KeyPress(character);
}

void TTelnetForm::CopyToCbClick()
{
    if (TerminalClipboard)
        TerminalClipboard->setText(TnEmulVT1->selectedText().left(MaxClipboardText));
}

void TTelnetForm::CopyFromCbClick()
{
    if (!TerminalClipboard)
        return;
    const QString text = TerminalClipboard->text().left(MaxClipboardText);
    m_session.sendToBox(text.toLatin1());
}

void TTelnetForm::onDirectoryListed()
{
    DirGrid->setRowCount(static_cast<int>(m_session.DirEntries().size()) + 1);
}
