#pragma once
// A connection host for tests: records messages, debug notes and displays,
// keeps its temporary folder under a folder of its own.

#include "connection/connection_host.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

struct TestHost : tk::ConnectionHost {
    QTemporaryDir base;
    QString address = "127.0.0.1";
    QString user = "root";
    QString pass = "quilpane";
    bool closing = false;
    bool enabled = true;
    QStringList dialogs;  // every MyDlg message
    QStringList debug;    // every TkDebug note
    std::vector<int> waitBar;
    QStringList waitLabel;
    std::vector<int> flashBar, mbBar;
    QStringList flashLabel, flashBytes, mbLabel, mbKbytes;
    bool multiboot = false;
    int answer = 1;
    std::function<void(const QString&)> onDialog; // runs while the message is open

    int MyDlg(const QString& msg, int, int, int, unsigned) override
    {
        dialogs << msg;
        if (onDialog)
            onDialog(msg);
        return answer;
    }
    QString GetStr(int n) const override { return QString("text%1").arg(n); }
    bool TEMP_DIR(bool create) override
    {
        QDir dir(TempDir());
        if (create)
            return dir.exists() || QDir().mkdir(TempDir());
        if (!dir.exists())
            return true;
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(f.filePath());
        QDir().rmdir(TempDir());
        return true;
    }
    QString TempDir() const override { return base.path() + "/tktmp"; }
    void Enable_All_Panels(bool enable) override { enabled = enable; }
    void TkDebug(const QString& msg) override { debug << msg; }
    QString boxAddress() const override { return address; }
    QString loginName() const override { return user; }
    QString password() const override { return pass; }
    bool closeRequested() const override { return closing; }

    void setWaitBar(int p) override { waitBar.push_back(p); }
    void setWaitLabel(const QString& t) override { waitLabel << t; }
    void setFlashBar(int p) override { flashBar.push_back(p); }
    void setFlashLabel(const QString& t) override { flashLabel << t; }
    void setFlashBytesLabel(const QString& t) override { flashBytes << t; }
    void setMultibootBar(int p) override { mbBar.push_back(p); }
    void setMultibootLabel(const QString& t) override { mbLabel << t; }
    void setMultibootKbytesLabel(const QString& t) override { mbKbytes << t; }
    bool multibootInFront() const override { return multiboot; }

    // Whether any message or debug note holds text.
    bool anyTextHolds(const QString& text) const
    {
        // The match is case-sensitive and leaves out the labels and bars.
        for (const QString& s : dialogs + debug)
            if (s.contains(text))
                return true;
        return false;
    }
};
