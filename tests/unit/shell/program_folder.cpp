#include "program_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

ProgramFolder::ProgramFolder(const QStringList& languages)
{
    QDir(dir_.path()).mkdir(QStringLiteral("Locale"));
    for (const QString& name : languages) {
        QFile f(dir_.filePath(QStringLiteral("Locale/") + name + QStringLiteral(".locale.tkboot.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# test language\r\n");
        for (int i = 0; i < 238; ++i)
            f.write((name + QStringLiteral("-%1\r\n").arg(i)).toLatin1());
    }
    QDir(dir_.path()).mkdir(QStringLiteral("tmp"));
}

void ProgramFolder::writeSettings(const QByteArray& bytes) const
{
    QFile f(dir_.filePath(QStringLiteral("tunerkeeper.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ProgramFolder::readSettings() const
{
    QFile f(dir_.filePath(QStringLiteral("tunerkeeper.ini")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TForm1::Options ProgramFolder::options() const
{
    TForm1::Options o;
    o.programDir = dir_.path();
    o.configDir = dir_.path();
    o.dataDir = dir_.path();
    o.systemTemp = dir_.filePath(QStringLiteral("tmp"));
    o.keyFile = dir_.filePath(QStringLiteral("config/password.key"));
    return o;
}

QByteArray settingsFile(const QList<QByteArray>& linesFrom5)
{
    QByteArray out = "# THIS FILE IS GENERATED AUTOMATICALLY\r\n# PLEASE DON'T EDIT IT!!!\r\n\r\n4.5b dishmend\r\n";
    for (const QByteArray& l : linesFrom5)
        out += l + "\r\n";
    return out;
}

void whenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& step)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = find();
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            step(w);
        } else if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            ADD_FAILURE() << "the window did not appear";
        }
    });
    timer->start(5);
}
