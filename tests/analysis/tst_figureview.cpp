// The figure view: its options record, the legend text and the options
// dialog, frame and panel visibility.
#include "FigureFrame.h"
#include "FigureOptDlg.h"
#include "FigureView.h"
#include "QCustomPlotWrapper.h"
#include "StatisticsPanel.h"
#include "dialog_hooks.h"
#include "view_test_support.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cstring>

// Checks how the figure view keeps, edits and applies its options: which frames and plots show,
// and the legend text that names the graphs. Options travel as a record of fixed size from the
// settings into a new view, through the options dialog and back, and are stored when the view
// closes. Tests therefore write the settings before they build a view and close it before they
// read them back. A hook stands in for the dialog's exec(), changing its widgets and returning the
// button pressed. The legend functions are also tested alone, including with damaged records.
class TestFigureView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void declaredInterface();
    void parsing_data();
    void parsing();
    void linesShowAsTyped();
    void sixtyFifthLineIsDropped();
    void summary();
    void firstOpening();
    void recordRoundTrip();
    void oneByteShortGivesDefaults();
    void hostileRecords();
    void statisticsButton();
    void hiddenFrameStillDraws();
    void optionsDialogAccepted();
    void optionsDialogCancelled();
    void contextMenuOnRightRelease();

private:
    // Sends the close event directly, so the view's handler has run, and its options are stored,
    // when this returns. The view need not have been shown.
    static void closeView(FigureView &view)
    {
        QCloseEvent e;
        QCoreApplication::sendEvent(&view, &e);
    }
};

namespace {

// Reads the labels through the same accessors as the program, so their limits on counts and
// offsets apply here too.
QStringList labelsOf(const legend_entry_s &e)
{
    QStringList out;
    for (int j = 0; j < legendLabelCount(e); ++j)
        out << QString::fromUtf8(legendLabel(e, j));
    return out;
}

figure_s oneValue(int number, float x, float y)
{
    figure_s f;
    // Zeroing leaves the other plots invalid and the title ended by a zero.
    std::memset(&f, 0, sizeof f);
    f.number = number;
    f.plots[0].valid = 1;
    // The legend texts in the tests below use this title when their names are meant to reach the
    // graph.
    std::strcpy(f.plots[0].title, "T");
    f.plots[0].x = x;
    f.plots[0].y[0] = y;
    f.plots[0].has_y[0] = 1;
    f.plots[0].count = 1;
    return f;
}

// numbered(1, 3) gives "1,2,3".
QString numbered(int from, int to)
{
    QStringList parts;
    for (int i = from; i <= to; ++i)
        parts << QString::number(i);
    return parts.join(QLatin1Char(','));
}

} // namespace

void TestFigureView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // Removes what an earlier run that broke off may have left; cleanup() takes care of the time
    // between tests.
    QSettings().clear();
}

void TestFigureView::cleanup()
{
    // The hooks refer to local variables of a test and must not outlive it.
    dialog_hooks::setExecDialogHook(nullptr);
    QSettings().clear();
}

void TestFigureView::declaredInterface()
{
    // The list must match in order as well as in names. Slots named on_object_signal are found by
    // Qt through their names, so renaming one would cut its connection without a compile error.
    QCOMPARE(view_test_methods(FigureView::staticMetaObject),
             (QStringList{"onFigure(figure_s)", "onFigureSettings()", "on_pushButtonOpt_clicked()",
                          "onResetAction()", "on_pushButtonStatisticsPanel_clicked(bool)"}));
    QCOMPARE(view_test_methods(StatisticsPanel::staticMetaObject),
             (QStringList{"on_comboBoxSource_currentIndexChanged(int)", "onReset()",
                          "onReCalculate()"}));
    QCOMPARE(view_test_methods(FigureFrame::staticMetaObject),
             (QStringList{"onPlotMousePress(QMouseEvent*)", "onPlotExport()"}));
    FigureView view;
    QCOMPARE(view.windowTitle(), QStringLiteral("Figure View"));
    QCOMPARE(view.minimumSizeHint(), QSize(0, 0));
    QStringList resets;
    // The text counts from 1 for the user, the data from 0 as the index of the frame.
    for (QAction *a : view.resetMenu()->actions())
        resets << a->text() + "=" + a->data().toString();
    QCOMPARE(resets,
             (QStringList{"Reset Fig.1=0", "Reset Fig.2=1", "Reset Fig.3=2", "Reset Fig.4=3"}));
    QCOMPARE(view_test_child<QPushButton>(&view, "pushButtonReset")->menu(), view.resetMenu());
    QVERIFY(view_test_action(view.contextMenu(), QStringLiteral("Figure Settings")));
    for (int k = 0; k < 4; ++k)
        QCOMPARE(view.frame(k)->captionLabel()->text(), QStringLiteral("Fig.%1").arg(k + 1));
}

void TestFigureView::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("labels");
    // Blank lines give no entry, and blanks around a line are trimmed, so the title is "B" and not
    // "   B".
    QTest::newRow("three lines with blanks")
        << "A,x,y\n\n   B,z  \n"
        << QStringList{"A", "B"} << QList<QStringList>{{"x", "y"}, {"z"}};
    QTest::newRow("title only") << "Speed" << QStringList{"Speed"} << QList<QStringList>{{}};
    QTest::newRow("empty label") << "Speed,,East" << QStringList{"Speed"}
                                 << QList<QStringList>{{"", "East"}};
    // A comma at the end opens one more label, an empty one, which counts.
    QTest::newRow("trailing comma") << "S,a," << QStringList{"S"} << QList<QStringList>{{"a", ""}};
    QStringList sixteen;
    for (int i = 1; i <= 16; ++i)
        sixteen << QString::number(i);
    QTest::newRow("sixteen labels")
        << "T," + numbered(1, 16) << QStringList{"T"} << QList<QStringList>{sixteen};
    QStringList seventeen = sixteen;
    // An entry has room for sixteen labels. The commas after the sixteenth no longer separate, so
    // the rest of the line is kept as part of that label.
    seventeen.last() = "16,17,18";
    QTest::newRow("seventeen labels stay in the sixteenth")
        << "T," + numbered(1, 18) << QStringList{"T"} << QList<QStringList>{seventeen};
    QTest::newRow("CR LF") << "P,a\r\nQ,b\r\n"
                           << QStringList{"P", "Q"} << QList<QStringList>{{"a"}, {"b"}};
}

void TestFigureView::parsing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, labels);
    legend_map_s map;
    // Every byte is set to a value other than zero, so anything the parser failed to reset would
    // show in the counts or texts.
    std::memset(&map, 0x5A, sizeof map); // parsing starts from zero
    parseLegendText(map, text);
    QCOMPARE(map.count, titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(QString::fromUtf8(legendTitle(map.entries[i])), titles[i]);
        QCOMPARE(labelsOf(map.entries[i]), labels[i]);
    }
}

void TestFigureView::linesShowAsTyped()
{
    // Covers an empty label, more than sixteen labels, a title alone and letters that take two
    // bytes in UTF-8.
    const QString text = "Speed,,East\nT," + numbered(1, 18) + "\nAlone\nHöhe,Süd,Ost\n";
    figure_opt_s o = defaultFigureOptions();
    parseLegendText(o.legend, text);
    // The sum is 38: 2 for "T,", 18 for the numbers 1 to 9 with their commas and 18 for 10 to 15
    // with theirs. The sixteenth label, "16,17,18", starts after that and must still come back
    // whole below.
    QCOMPARE(o.legend.entries[1].length,
             2 + 2 * 9 + 3 * 6); // "T,1,...,15," up to the sixteenth comma
    FigureOptDlg dlg;
    dlg.loadOptions(o);
    QCOMPARE(view_test_child<QPlainTextEdit>(&dlg, "plainTextEditPlotLegend")->toPlainText(), text);
    // Saved again it gives the same record.
    const figure_opt_s again = dlg.saveOptions();
    // Compares the whole record as bytes, so offsets and unused space must agree too, not just the
    // visible text.
    QCOMPARE(figureOptionsToBytes(again), figureOptionsToBytes(o));
}

void TestFigureView::sixtyFifthLineIsDropped()
{
    QString text;
    for (int i = 1; i <= 65; ++i)
        text += QStringLiteral("P%1,l%1\n").arg(i);
    // This line comes after the 64 entries are used up, so its excess length must do no harm
    // either.
    text += QString(600, QLatin1Char('x')) + QStringLiteral(",y\n");
    legend_map_s map;
    parseLegendText(map, text);
    QCOMPARE(map.count, 64);
    // The first 64 lines are kept in their order, and the later ones do not push out earlier ones.
    QCOMPARE(legendTitle(map.entries[63]), QByteArray("P64"));
    QVERIFY(!findLegendEntry(map, "P65"));

    // A line longer than the text keeps its first 512 bytes.
    parseLegendText(map, QString(600, QLatin1Char('x')) + QStringLiteral(",y"));
    // The comma stands after 600 letters and is cut off with the rest, so the entry has a title of
    // 512 bytes and no label.
    QCOMPARE(legendTitle(map.entries[0]), QByteArray(512, 'x'));
    QCOMPARE(legendLabelCount(map.entries[0]), 0);
}

void TestFigureView::summary()
{
    legend_map_s map;
    parseLegendText(map, QStringLiteral("A,x,y\nB"));
    // Each label is followed by a blank, the last one too, and a title without labels still gets
    // its own line.
    QCOMPARE(legendSummary(map), QByteArray("PlotTitle:A L1:x L2:y \nPlotTitle:B \n"));
    QString many;
    // Makes well over 7000 bytes of summary, 112 or 113 for each of the 64 lines, to reach the
    // limit.
    for (int i = 0; i < 64; ++i)
        many += QStringLiteral("Title%1,%2\n").arg(i).arg(numbered(1, 16));
    parseLegendText(map, many);
    const QByteArray s = legendSummary(map);
    // The summary is cut at 1023 bytes, wherever in a line that falls.
    QCOMPARE(s.size(), 1023);
    QVERIFY(s.startsWith("PlotTitle:Title0 L1:1 L2:2 "));
}

void TestFigureView::firstOpening()
{
    // The settings are empty here, so the view starts with the default options.
    FigureView view;
    view.resize(900, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.frame(0)->isHidden());
    // isHidden() tells a widget's own state, while isVisible() also needs every parent to be
    // shown.
    for (int k = 1; k < 4; ++k)
        QVERIFY(view.frame(k)->isHidden());
    QVERIFY(view.frame(0)->plot(0)->isVisible());
    QVERIFY(view.frame(0)->panel(0)->isVisible());
    for (int p = 1; p < 4; ++p) {
        QVERIFY(view.frame(0)->plot(p)->isHidden());
        QVERIFY(view.frame(0)->panel(p)->isHidden());
    }
    QVERIFY(view_test_child<QPushButton>(&view, "pushButtonStatisticsPanel")->isChecked());
    // The button column is at the left, the frames follow.
    QVERIFY(view_test_child<QPushButton>(&view, "pushButtonOpt")->geometry().right() <
            view.frame(0)->geometry().left());
}

void TestFigureView::recordRoundTrip()
{
    figure_opt_s o;
    // Clears unused bytes and any padding, which the memcmp() below compares as well.
    std::memset(&o, 0, sizeof o);
    o.figureVisible[2] = 1;
    // Four flags for each frame, one after another: 4 * 2 + 3 = 11 is plot 4 of frame 3.
    o.plotVisible[4 * 2 + 3] = 7; // any non-zero shows
    parseLegendText(o.legend, QStringLiteral("T,a,b"));
    // Has to be stored before the view is built, since the view reads its options as it is
    // constructed.
    QSettings().setValue(QStringLiteral("FigureView/FigOpt"), figureOptionsToBytes(o));
    {
        FigureView view;
        QVERIFY(std::memcmp(&view.options(), &o, sizeof o) == 0);
        QVERIFY(view.frame(0)->isHidden());
        QVERIFY(!view.frame(2)->isHidden());
        QVERIFY(view.frame(2)->plot(0)->isHidden());
        QVERIFY(!view.frame(2)->plot(3)->isHidden());
        // Plot 1 of frame 3 is hidden, yet it gets its graph and the name from the stored legend.
        view.onFigure(oneValue(3, 1, 2));
        QCOMPARE(view.frame(2)->plot(0)->graph(0)->name(), QStringLiteral("a"));
        // With the setting gone, the record read below can only come from closing the view.
        QSettings().remove(QStringLiteral("FigureView/FigOpt"));
        closeView(view);
    }
    const QByteArray stored = QSettings().value(QStringLiteral("FigureView/FigOpt")).toByteArray();
    // 20 bytes of visibility flags, 4 for the entry count and 64 entries of 584 bytes: 24 + 37376
    // = 37400. Changing the layout makes records stored earlier unreadable.
    QCOMPARE(stored.size(), 37400);
    QCOMPARE(stored, figureOptionsToBytes(o));
    QCOMPARE(stored.mid(0, 4), QByteArray("\0\0\1\0", 4));
    QCOMPARE(stored.at(20), '\1'); // entry count, little-endian
    // The first entry's text starts at byte 24. The commas are stored as zero bytes, so the title
    // and each label end in one.
    QCOMPARE(stored.mid(24, 6), QByteArray("T\0a\0b\0", 6));
}

void TestFigureView::oneByteShortGivesDefaults()
{
    figure_opt_s o;
    // Ones everywhere differ from the defaults in nearly every field, so a record taken over in
    // part would be noticed.
    std::memset(&o, 1, sizeof o);
    // A record of the wrong size is dropped as a whole, with no attempt to use the bytes that are
    // there.
    QSettings().setValue(QStringLiteral("FigureView/FigOpt"), figureOptionsToBytes(o).chopped(1));
    FigureView view;
    QCOMPARE(figureOptionsToBytes(view.options()), figureOptionsToBytes(defaultFigureOptions()));
    const figure_opt_s d = defaultFigureOptions();
    // By default the first plot of each of the four frames is on and the other three are off.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(d.plotVisible), 16),
             QByteArray("\1\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0", 16));
    QCOMPARE(d.legend.count, 0);
    closeView(view);
    // Closing replaces the short record in the settings with a complete one.
    QCOMPARE(QSettings().value(QStringLiteral("FigureView/FigOpt")).toByteArray(),
             figureOptionsToBytes(defaultFigureOptions()));
}

void TestFigureView::hostileRecords()
{
    // Counts, offsets and lengths out of range, text without any zero byte.
    figure_opt_s o = defaultFigureOptions();
    // Leaves no zero byte to end a text, so the accessors have to stop at the size of the field.
    std::memset(&o.legend, 'A', sizeof o.legend);
    o.legend.count = 100000;
    for (legend_entry_s &e : o.legend.entries) {
        e.labelCount = 1000;
        e.length = 1 << 30;
        // Odd labels get a negative offset, even ones 511, 513, 515 and so on. The text has bytes
        // 0 to 511, so only label 0 points into it, at its last byte.
        for (int j = 0; j < 16; ++j)
            e.labelOffsets[j] = j % 2 ? -7 : 511 + j;
    }
    o.legend.entries[63].labelCount = -3;
    o.legend.entries[62].length = -1;
    // The stored count of 100000 is limited to the 64 entries that exist.
    QCOMPARE(legendEntryCount(o.legend), 64);
    QCOMPARE(legendTitle(o.legend.entries[0]), QByteArray(512, 'A'));
    QCOMPARE(legendLabel(o.legend.entries[0], 0), QByteArray("A")); // offset 511: one byte
    QCOMPARE(legendLabel(o.legend.entries[0], 1), QByteArray());    // negative
    QCOMPARE(legendLabel(o.legend.entries[0], 2), QByteArray());    // beyond the text
    // A negative label count reads as none.
    QCOMPARE(legendLabelCount(o.legend.entries[63]), 0);
    QCOMPARE(legendLineText(o.legend.entries[0]), QString(512, QLatin1Char('A')));
    QVERIFY(legendSummary(o.legend).size() <= 1023);

    // The size of this record is right, so the view takes it in and has to cope with its contents.
    QSettings().setValue(QStringLiteral("FigureView/FigOpt"), figureOptionsToBytes(o));
    FigureView view;
    figure_s f = oneValue(1, 1, 1);
    std::memset(f.plots[0].title, 'A', 63); // no entry title is 63 bytes long
    view.onFigure(f);
    // No legend entry fits, and the figure is drawn all the same.
    QCOMPARE(view.frame(0)->plot(0)->graphCount(), 1);
    FigureOptDlg dlg;
    dlg.loadOptions(o);
    // Each of the 64 entries gives one line with a line break at its end, including those with
    // damaged lengths.
    QCOMPARE(view_test_child<QPlainTextEdit>(&dlg, "plainTextEditPlotLegend")
                 ->toPlainText()
                 .count(QLatin1Char('\n')),
             64);
}

void TestFigureView::statisticsButton()
{
    figure_opt_s o = defaultFigureOptions();
    o.figureVisible[1] = 1;
    // 4 + 2 = 6 is plot 3 of frame 2, in addition to the first plots that are on by default.
    o.plotVisible[4 + 2] = 1;
    QSettings().setValue(QStringLiteral("FigureView/FigOpt"), figureOptionsToBytes(o));
    FigureView view;
    auto *button = view_test_child<QPushButton>(&view, "pushButtonStatisticsPanel");
    QCOMPARE(button->toolTip(), QStringLiteral("Show/Hide statistics panel."));
    // The button starts out checked, so the first click hides the panels and the second brings
    // them back.
    button->click();
    QVERIFY(!button->isChecked());
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < 4; ++p)
            QVERIFY(view.frame(k)->panel(p)->isHidden());
    button->click();
    QStringList shown;
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < 4; ++p)
            if (!view.frame(k)->panel(p)->isHidden())
                shown << QStringLiteral("%1.%2").arg(k + 1).arg(p + 1);
    // Plot 1 of frames 3 and 4 is set visible, but the frames are hidden:
    // their panels follow the plots' own visibility.
    QCOMPARE(shown, (QStringList{"1.1", "2.1", "2.3", "3.1", "4.1"}));
    QVERIFY(!view.frame(2)->isVisible());
}

void TestFigureView::hiddenFrameStillDraws()
{
    FigureView view;
    view.show();
    QVERIFY(view.frame(3)->isHidden());
    view.onFigure(oneValue(4, 1, 10));
    view.onFigure(oneValue(4, 2, 20));
    // Both points were kept while the frame was hidden, so they are there as soon as it is shown.
    QCOMPARE(view.frame(3)->plot(0)->graph(0)->dataCount(), 2);
    dialog_hooks::setExecDialogHook([](QDialog *dlg) {
        // Each figure has five boxes, its own and four for its plots, so the one for figure 4 is
        // at 3 * 5 = 15.
        dlg->findChildren<QCheckBox *>().at(15)->setChecked(true); // Figure.4
        return int(QDialog::Accepted);
    });
    view_test_child<QPushButton>(&view, "pushButtonOpt")->click();
    QVERIFY(view.frame(3)->isVisible());
    QVERIFY(view.frame(3)->plot(0)->isVisible());
}

void TestFigureView::optionsDialogAccepted()
{
    FigureView view;
    QStringList boxes;
    QString title;
    dialog_hooks::setExecDialogHook([&](QDialog *dlg) {
        title = dlg->windowTitle();
        // Notes the boxes as the dialog was loaded; this loop must come before the next one
        // changes them.
        for (QCheckBox *b : dlg->findChildren<QCheckBox *>())
            boxes << b->text() + (b->isChecked() ? "+" : "");
        // Every box is set one way or the other, so Figure.1 and all the Plot.1 boxes go off. The
        // text "Plot.2" occurs once in each figure, so that plot is turned on in all four.
        for (QCheckBox *b : dlg->findChildren<QCheckBox *>())
            b->setChecked(b->text() == "Figure.2" || b->text() == "Plot.2");
        view_test_child<QPlainTextEdit>(dlg, "plainTextEditPlotLegend")
            ->setPlainText(QStringLiteral("T,first"));
        return int(QDialog::Accepted);
    });
    view.onFigure(oneValue(2, 1, 1));
    const QString before = view.frame(1)->plot(0)->graph(0)->name();
    QAction *settings = view_test_action(view.contextMenu(), QStringLiteral("Figure Settings"));
    // Has to be announced before the action runs. The test also fails if the message does not
    // come, so this checks the text logged for the new legend.
    QTest::ignoreMessage(QtDebugMsg, "Current Legend Mapping: PlotTitle:T L1:first \n.");
    settings->trigger();
    QCOMPARE(title, QStringLiteral("FigureView Options"));
    QCOMPARE(boxes.mid(0, 5), (QStringList{"Figure.1+", "Plot.1+", "Plot.2", "Plot.3", "Plot.4"}));
    // Four figures with five boxes each.
    QCOMPARE(boxes.size(), 20);
    QVERIFY(view.frame(0)->isHidden());
    QVERIFY(!view.frame(1)->isHidden());
    QVERIFY(view.frame(1)->plot(0)->isHidden());
    QVERIFY(!view.frame(1)->plot(1)->isHidden());
    QVERIFY(view.frame(1)->panel(0)->isHidden());
    // The statistics button is still checked, so the panels follow their plots: the first goes,
    // the second appears.
    QVERIFY(!view.frame(1)->panel(1)->isHidden());
    QCOMPARE(view.options().figureVisible[1], uint8_t(1));
    // 4 * 1 + 1 = 5 is plot 2 of frame 2.
    QCOMPARE(view.options().plotVisible[5], uint8_t(1));
    // New names reach the graphs with the next figure; nothing is stored yet.
    QCOMPARE(view.frame(1)->plot(0)->graph(0)->name(), before);
    view.onFigure(oneValue(2, 2, 1));
    QCOMPARE(view.frame(1)->plot(0)->graph(0)->name(), QStringLiteral("first"));
    // Accepting changes only the open view; the settings are written when it closes.
    QVERIFY(!QSettings().contains(QStringLiteral("FigureView/FigOpt")));
}

void TestFigureView::optionsDialogCancelled()
{
    FigureView view;
    const QByteArray before = figureOptionsToBytes(view.options());
    // Changes every box before rejecting, so anything taken over in spite of the cancel would
    // alter the record.
    dialog_hooks::setExecDialogHook([](QDialog *dlg) {
        for (QCheckBox *b : dlg->findChildren<QCheckBox *>())
            b->setChecked(true);
        return int(QDialog::Rejected);
    });
    view_test_child<QPushButton>(&view, "pushButtonOpt")->click();
    QCOMPARE(figureOptionsToBytes(view.options()), before);
    QVERIFY(view.frame(1)->isHidden());
    QVERIFY(view.findChildren<FigureOptDlg *>().isEmpty()); // deleted either way
}

void TestFigureView::contextMenuOnRightRelease()
{
    FigureView view;
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    bool shown = false;
    // A left release must open nothing.
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(5, 390));
    QVERIFY(!view.contextMenu()->isVisible());
    // Set up before the release, because opening the menu blocks until it is closed. The timer
    // fires inside the menu's own event loop, notes that the menu is up and hides it, which lets
    // the release below return.
    QTimer::singleShot(50, view.contextMenu(), [&] {
        shown = view.contextMenu()->isVisible();
        view.contextMenu()->hide();
    });
    QTest::mouseRelease(&view, Qt::RightButton, {}, QPoint(5, 390));
    // No event loop runs between the release and this check, so the flag can only have been set
    // while the menu was open.
    QVERIFY(shown);
}

// Runs the slots in the order of their declaration. The moc file follows because the class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFigureView)
#include "tst_figureview.moc"
