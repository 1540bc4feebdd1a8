#pragma once
// The terminal window: an interactive shell on the box in a VT100 terminal, a bar of
// buttons that type frequent commands, copy and paste through the clipboard, and a
// hidden folder list that follows the shell's "cd" over FTP.
//
//   form.openIn(address, "/");   // shows the window; it connects and logs in by itself
//
// A second opening while the window is open only brings it to the front; the new start
// folder counts only while the login has not reached the shell yet.
#include "terminal/terminal_session.h"
#include "terminal/terminal_view.h"

#include <QWidget>

#include <functional>

class QClipboard;
class QPushButton;
class QTableWidget;
class QToolButton;

class TTelnetForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxClipboardText = 499;

    TTelnetForm(tk::ConnectionHost& host, std::function<bool()> operationRunning, QWidget* parent = nullptr);

    // The contract of every opener: host name and start folder, then the window does the rest.
    void openIn(const QString& hostName, const QString& startDir);

    tk::TerminalView* TnEmulVT1;
    QWidget* Panel1;
    QToolButton* CopyToCb;
    QToolButton* CopyFromCb;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton3;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton5;
    QPushButton* SpeedButton6;
    QPushButton* SpeedButton7;
    QPushButton* SpeedButton8;
    QPushButton* SpeedButton10;
    QWidget* DirPanel;
    QTableWidget* DirGrid;
    QClipboard* TerminalClipboard = nullptr; // while the window is open

    tk::TerminalSession& session() { return m_session; }
    const QString& StartDir() const { return m_session.StartDir; }
    bool AutoLoginDone() const { return m_session.AutoLoginDone(); }

    void FormShow();
    void FormHide();
    // A typed character before it goes to the box: Ctrl+C copies, Ctrl+V pastes, the rest
    // is tracked for "cd".
    void Memo1KeyPress(char character);
    void CopyToCbClick();
    void CopyFromCbClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onKeyTyped(const tk::TypedKey& key);
    void onDirectoryListed();
    QPushButton* commandButton(const char* name, int index, const char* caption, const QByteArray& bytes);

    tk::ConnectionHost& m_host;
    tk::TerminalSession m_session;
};
