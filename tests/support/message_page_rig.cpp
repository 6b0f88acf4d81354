/*
 * Opens a window with a message view, feeds it frames or a generated recording, and reads back
 * what the tree and tables show. A test either sends single frames and inspects cells, or calls
 * runLooksFinished, which goes through afterRecording, show, filledRows and shoot in that order.
 * Both ways write the page with refreshPage. The screenshot directory in the environment decides
 * the theme at the start and whether a picture is saved at the end.
 */
#include "message_page_rig.h"

#include "InspectionRecording.h"
#include "appearance.h"
#include "keobin_reader.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {
QTreeWidget *treeOf(MessageView *view)
{
    return view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}
} // namespace

// The light theme, unless a screenshot run chose the appearance.
MessagePageRig::MessagePageRig()
{
    if (qEnvironmentVariableIsEmpty("ORBALYX_SCREENSHOT_DIR"))
        appTheme = QStringLiteral("light");
    view = rig.open<MessageView>(8);
}

QTreeWidgetItem *MessagePageRig::item(const QString &path) const
{
    // Walks the whole tree, child items included, and stops at the first match; null when no item
    // has the path.
    for (QTreeWidgetItemIterator it(treeOf(view)); *it; ++it)
        if (MessageView::itemPath(*it) == path)
            return *it;
    return nullptr;
}

void MessagePageRig::show(const QString &path)
{
    treeOf(view)->setCurrentItem(item(path));
}

void MessagePageRig::send(int cls, int id, const QByteArray &payload)
{
    rig.feed(keobin_make_frame(cls, id, payload));
    view->refreshPage();
}

QTableWidget *MessagePageRig::table(const char *objectName) const
{
    return view->findChild<QTableWidget *>(QString::fromLatin1(objectName));
}

bool MessagePageRig::lit(const QString &path) const
{
    QTreeWidgetItem *i = item(path);
    const QColor received = appTheme == QLatin1String("light") ? Qt::black : Qt::white;
    // An item that carries no age also reads as 0, since an empty QVariant converts to 0, so the
    // colour test is needed as well. A path not in the tree counts as unlit.
    return i && i->foreground(0).color() == received &&
           i->data(0, MessageView::AgeRole).toInt() == 0;
}

QString MessagePageRig::text(QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->text() : QStringLiteral("<no item>");
}

QStringList MessagePageRig::rowTexts(QTableWidget *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts.append(text(table, row, c));
    return texts;
}

QStringList MessagePageRig::columnTexts(QTableWidget *table, int column)
{
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r)
        texts.append(text(table, r, column));
    return texts;
}

bool MessagePageRig::fitsOneRow(QTableWidget *table, int rowHeight)
{
    // Equal minimum and maximum mean the height is fixed. A height of 60 with a frame of 1 and a
    // header of 24 leaves 60 - 2 - 24 = 34, enough for a rowHeight of 30 but not of 36.
    const int height = table->maximumHeight();
    return height == table->minimumHeight() &&
           table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
           height - 2 * table->frameWidth() - table->horizontalHeader()->sizeHint().height() >=
               rowHeight;
}

int MessagePageRig::filledRows(QTableWidget *table)
{
    // Ends as the last filled row plus one, so a gap counts too: text in rows 0 and 2 alone gives
    // 3.
    int filled = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (!text(table, r, c).isEmpty())
                filled = r + 1;
    return filled;
}

std::unique_ptr<MessagePageRig> MessagePageRig::afterRecording(int seconds)
{
    // Must come before the rig is made, as its constructor opens the window at once.
    if (!qEnvironmentVariableIsEmpty("ORBALYX_SCREENSHOT_DIR"))
        screenshot_appearance();
    auto page = std::make_unique<MessagePageRig>();
    page->rig.window->resize(1300, 800);
    page->rig.window->findChild<QMdiArea *>()->activeSubWindow()->showMaximized();
    page->exposed = QTest::qWaitForWindowExposed(page->rig.window);
    InspectionRecording recording(1);
    const QByteArray stream = recording.epochs(seconds);
    // A stream of 10000 bytes goes in as 4096, 4096 and 1808, as mid() shortens the last piece.
    // Events run between pieces, so the window handles queued work along the way.
    for (qsizetype at = 0; at < stream.size(); at += 4096) {
        page->rig.feed(stream.mid(at, 4096));
        QCoreApplication::processEvents();
    }
    treeOf(page->view)->expandAll();
    return page;
}

void MessagePageRig::addLooksFinishedColumns()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("filled");
}

std::unique_ptr<MessagePageRig>
MessagePageRig::runLooksFinished(QString &fault,
                                 const std::function<void(MessagePageRig &)> &beforeShot)
{
    // These read the current data row by name, so they work only inside a data-driven test with
    // the columns of addLooksFinishedColumns.
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QByteArray, table);
    QFETCH(int, filled);
    auto page = afterRecording(12);
    if (!page->exposed)
        fault = QStringLiteral("the window was not exposed");
    page->show(path);
    page->view->refreshPage();
    const int rows = filledRows(page->table(table.constData()));
    // The checks from here on leave a fault already set alone, which keeps the first one; the
    // caller must pass it in empty.
    if (fault.isEmpty() && rows != filled)
        fault = QStringLiteral("%1 filled rows instead of %2").arg(rows).arg(filled);
    // Lets pending layout events run before the viewport heights are measured.
    QCoreApplication::processEvents();
    const auto tables = page->view->findChildren<QTableWidget *>();
    for (QTableWidget *t : tables)
        if (fault.isEmpty() && t->isVisible() && t->rowCount() == 1 &&
            t->viewport()->height() < page->view->tableRowHeight())
            fault = t->objectName() + QStringLiteral(" hides part of its row");
    if (beforeShot)
        beforeShot(*page);
    // shoot stands first in the condition so that a picture is still taken when a fault was
    // already found.
    if (page->shoot(path, name).isNull() && fault.isEmpty())
        fault = QStringLiteral("no picture");
    return page;
}

QImage MessagePageRig::shoot(const QString &path, const QString &name)
{
    show(path);
    view->refreshPage();
    let_earlier_timers_fire(50);
    const QImage img = rig.window->grab().toImage();
    const QString dir = QString::fromLocal8Bit(qgetenv("ORBALYX_SCREENSHOT_DIR"));
    if (!dir.isEmpty()) {
        const QByteArray language = qgetenv("ORBALYX_LANGUAGE");
        const QString base =
            QStringLiteral("%1-%2-MessageView-%3")
                .arg(appTheme, language.isEmpty() ? "en" : language.constData(), name);
        img.save(QDir(dir).filePath(base + QStringLiteral(".png")));
        if (qEnvironmentVariableIsSet("ORBALYX_SCREEN_GRAB"))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"),
                               QDir(dir).filePath(base + QStringLiteral("-screen.png"))});
    }
    return img;
}
