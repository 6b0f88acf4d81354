#include "message_page_rig.h"

#include "InspectionRecording.h"
#include "appearance.h"
#include "keobin_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

namespace {
QTreeWidget *treeOf(MessageView *view)
{
    return view->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}
} // namespace

MessagePageRig::MessagePageRig() : view(rig.open<MessageView>(8)) {}

QTreeWidgetItem *MessagePageRig::item(const QString &path) const
{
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
    const int height = table->maximumHeight();
    return height == table->minimumHeight() &&
           height - 2 * table->frameWidth() - table->horizontalHeader()->sizeHint().height() >=
               rowHeight;
}

int MessagePageRig::filledRows(QTableWidget *table)
{
    int filled = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            if (!text(table, r, c).isEmpty())
                filled = r + 1;
    return filled;
}

QString MessagePageRig::setUpScreenshotAppearance()
{
    const QByteArray language = qgetenv("ORBALYX_LANGUAGE");
    if (qEnvironmentVariableIsEmpty("ORBALYX_SCREENSHOT_DIR"))
        return QStringLiteral("en");
    static QTranslator translator;
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QSettings settings;
    const QByteArray theme = qgetenv("ORBALYX_THEME");
    settings.setValue(QStringLiteral("Theme"), theme.isEmpty() ? "light" : theme.constData());
    settings.setValue(QStringLiteral("Language"), language.isEmpty() ? "en" : language.constData());
    setupAppearance(translator);
    return language.isEmpty() ? QStringLiteral("en") : QString::fromLatin1(language);
}

bool MessagePageRig::replayRecording(int epochs)
{
    rig.window->resize(1300, 800);
    rig.window->findChild<QMdiArea *>()->activeSubWindow()->showMaximized();
    const bool exposed = QTest::qWaitForWindowExposed(rig.window);
    InspectionRecording recording(1);
    const QByteArray stream = recording.epochs(epochs);
    for (qsizetype at = 0; at < stream.size(); at += 4096) {
        rig.feed(stream.mid(at, 4096));
        QCoreApplication::processEvents();
    }
    treeOf(view)->expandAll();
    return exposed;
}

QImage MessagePageRig::shoot(const QString &path, const QString &name)
{
    show(path);
    view->refreshPage();
    QTest::qWait(50);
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
