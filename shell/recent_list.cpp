/*
 * Lets entries be dragged out of the list but nothing dropped in. The drag carries only the
 * process id under a private format, and isEntryDrag() compares that id with its own.
 */
#include "shell/recent_list.h"

#include <QCoreApplication>
#include <QMimeData>

namespace {

const QString kEntryFormat = QStringLiteral("application/x-tunerkeeper-recent-image");

QByteArray thisProgram()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

TRecentList::TRecentList(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

bool TRecentList::isEntryDrag(const QMimeData* data)
{
    // The format alone is not enough: a second running copy uses it too, but with another process
    // id.
    return data && data->hasFormat(kEntryFormat) && data->data(kEntryFormat) == thisProgram();
}

QStringList TRecentList::mimeTypes() const
{
    return {kEntryFormat};
}

QMimeData* TRecentList::mimeData(const QList<QListWidgetItem*>& items) const
{
    if (items.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(kEntryFormat, thisProgram());
    return data;
}
