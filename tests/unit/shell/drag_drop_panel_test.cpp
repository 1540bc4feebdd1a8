// Files dropped onto the drop panel: one event per local file, after the drop has returned.
#include "shell/drag_drop_panel.h"
#include "shell/testing/scripted_people.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Delivered {
    int x, y;
    QString name;
    bool operator==(const Delivered& o) const { return x == o.x && y == o.y && name == o.name; }
};

// Drops `data` at `at`; whether the panel accepted the drop.
bool drop(TDragDropPanel& panel, QMimeData& data, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &enter);
    QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &dropped);
    return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

QMimeData* files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << (p.startsWith('/') ? QUrl::fromLocalFile(p) : QUrl(p));
    data->setUrls(urls);
    return data;
}

class DragDropPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.setActive(true);
        panel.OnFileDropped = [this](TDragDropPanel* sender, int x, int y, const QString& name) {
            EXPECT_EQ(sender, &panel);
            got.push_back({x, y, name});
            if (name.endsWith(QStringLiteral("fails")))
                throw std::runtime_error("the handler failed");
        };
    }

    tk::ScriptedPeople people;
    TDragDropPanel panel;
    std::vector<Delivered> got;
};

} // namespace

TEST_F(DragDropPanelTest, EachLocalFileOfOneDropArrivesInOrderWithTheSamePointAfterTheDrop)
{
    const QString longPath = QStringLiteral("/tmp/") + QString(300, QLatin1Char('n')) + QStringLiteral("/with blank.img");
    std::unique_ptr<QMimeData> data(files({QStringLiteral("/a/one.img"), QStringLiteral("http://example.org/x.img"),
                                           QStringLiteral("/b/two.tkz"), longPath}));
    EXPECT_TRUE(drop(panel, *data, QPoint(17, 5)));
    EXPECT_TRUE(got.empty()) << "handlers ran inside the drop event";
    QApplication::processEvents();
    const std::vector<Delivered> expected = {
        {17, 5, QStringLiteral("/a/one.img")}, {17, 5, QStringLiteral("/b/two.tkz")}, {17, 5, longPath}};
    EXPECT_EQ(got, expected);
}

TEST_F(DragDropPanelTest, AHandlerErrorIsShownAndDropsTheRestOfThatDrop)
{
    std::unique_ptr<QMimeData> data(files({QStringLiteral("/a/1"), QStringLiteral("/a/fails"), QStringLiteral("/a/3")}));
    drop(panel, *data, QPoint(1, 2));
    QApplication::processEvents();
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(people.told.size(), 1);
    EXPECT_TRUE(people.told[0].text.contains(QStringLiteral("the handler failed")));

    got.clear();
    std::unique_ptr<QMimeData> next(files({QStringLiteral("/a/4")}));
    drop(panel, *next, QPoint(1, 2));
    QApplication::processEvents();
    EXPECT_EQ(got.size(), 1u) << "the next drop is delivered again";
}

TEST_F(DragDropPanelTest, ActiveDecidesAndNoHandlerMeansNoEvent)
{
    std::unique_ptr<QMimeData> data(files({QStringLiteral("/a/one.img")}));
    panel.setActive(false);
    EXPECT_FALSE(drop(panel, *data, QPoint(3, 3)));
    QApplication::processEvents();
    EXPECT_TRUE(got.empty());

    QWidget other;
    panel.setParent(&other);
    panel.setActive(true);
    EXPECT_TRUE(drop(panel, *data, QPoint(3, 3)));
    QApplication::processEvents();
    EXPECT_EQ(got.size(), 1u);

    panel.OnFileDropped = nullptr;
    EXPECT_TRUE(drop(panel, *data, QPoint(3, 3)));
    QApplication::processEvents();
    panel.setParent(nullptr);
}

TEST_F(DragDropPanelTest, DragsWithoutFilesAskOnDragOverAndDropAfterwards)
{
    QObject* sourceSeen = reinterpret_cast<QObject*>(1);
    int dropped = 0;
    QMimeData entry;
    entry.setData(QStringLiteral("application/x-test-entry"), "0");
    EXPECT_FALSE(drop(panel, entry, QPoint(2, 2))) << "no OnDragOver: refused";

    panel.OnDragOver = [&](TDragDropPanel*, QObject* source, const QMimeData* d, int, int) {
        sourceSeen = source;
        return d->hasFormat(QStringLiteral("application/x-test-entry"));
    };
    panel.OnDragDrop = [&](TDragDropPanel*, int x, int y) {
        EXPECT_EQ(QPoint(x, y), QPoint(9, 8));
        ++dropped;
    };
    EXPECT_TRUE(drop(panel, entry, QPoint(9, 8)));
    EXPECT_EQ(dropped, 0);
    QApplication::processEvents();
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(sourceSeen, nullptr);
    EXPECT_TRUE(got.empty());
}
