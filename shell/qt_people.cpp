#include "shell/qt_people.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPushButton>

namespace tk {
namespace {

// The pair CR LF has to be replaced first: the other way round, "a\r\nb" would end up with two
// line breaks.
QString plain(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::Icon iconFor(int kind)
{
    switch (kind) {
    case Question::Warning: return QMessageBox::Warning;
    case Question::Error: return QMessageBox::Critical;
    case Question::Confirmation: return QMessageBox::Question;
    default: return QMessageBox::Information;
    }
}

// The platform's title of a message box of this kind.
QString titleFor(int kind)
{
    switch (kind) {
    case Question::Warning: return QObject::tr("Warning");
    case Question::Error: return QObject::tr("Error");
    case Question::Confirmation: return QObject::tr("Confirm");
    default: return QObject::tr("Information");
    }
}

} // namespace

void widenForTitle(QMessageBox& box)
{
    // Room for the title itself and for what the title bar holds besides: icon and buttons.
    constexpr int kTitleBarExtras = 160;
    const int wanted = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
    // A message box takes its size from its layout, so a plain resize would not last. A spacer of
    // zero height in a new last row, spanning all columns, sets the minimum width instead. The
    // layout owns the spacer. With any other kind of layout the box keeps its width.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0,
                      1, grid->columnCount());
}

int QtPeople::ask(const Question& q)
{
    QApplication::beep();
    QMessageBox box(iconFor(q.kind), titleFor(q.kind), plain(q.message), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* yes = nullptr;
    QAbstractButton* ok = nullptr;
    QAbstractButton* cancel = nullptr;
    if (q.buttons == Question::YesNo) {
        yes = box.addButton(QMessageBox::Yes);
        QAbstractButton* no = box.addButton(QMessageBox::No);
        box.setDefaultButton(qobject_cast<QPushButton*>(q.noByDefault ? no : yes));
    } else {
        ok = box.addButton(QMessageBox::Ok);
        if (q.buttons == Question::OkCancel)
            cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(qobject_cast<QPushButton*>(ok));
    }
    widenForTitle(box);
    box.adjustSize();
    box.move(q.topLeft);
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (pressed && pressed == yes) return Question::ResultYes;
    if (pressed && pressed == ok) return Question::ResultOk;
    if (yes) return Question::ResultNo;         // No, or the box closed otherwise
    if (cancel) return Question::ResultCancel;
    return Question::ResultOk;
}

void QtPeople::tell(const PlainMessage& m)
{
    QMessageBox box(m.error ? QMessageBox::Critical : QMessageBox::NoIcon, QApplication::applicationName(),
                    plain(m.text), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    widenForTitle(box);
    box.exec();
}

QString QtPeople::choose(const FileChoice& c)
{
    QFileDialog dialog(QApplication::activeWindow(), c.title, c.initialFolder, c.filter);
    switch (c.kind) {
    case FileChoice::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileChoice::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Leaves the dialog's own question before overwriting switched on, so choose() returns an
        // existing file only after the person agreed.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        break;
    case FileChoice::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        // Qt heeds this option only in the Directory file mode set just above.
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    if (!c.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(c.defaultSuffix);
    if (!c.suggestedName.isEmpty())
        dialog.selectFile(c.suggestedName);
    // Cancelling gives the empty string that callers take as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool QtPeople::open(const QUrl& address) { return QDesktopServices::openUrl(address); }

} // namespace tk
