#ifndef GNAVIEW_H
#define GNAVIEW_H

#include <QProcess>
#include <QSettings>
#include <QStringDecoder>
#include <QWidget>

class GNAFigure;
class QComboBox;

namespace Ui {
class GNAView;
}

// Runs the user's analysis program on recorded files (step 1) and plots the
// CSV files it writes, one figure per ticked file with the ticked column
// groups (step 2).
class GNAView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Figures = 32;
    // Paragraphs the output box keeps; older ones scroll away.
    static constexpr int OutputParagraphs = 5000;
    // Bytes of a result file's first line that the listing reads: enough for
    // any header the analysis program writes, and a file that is no CSV
    // costs no more than that.
    static constexpr qint64 HeaderReadLimit = 64 * 1024;
    // Items a history keeps when the view closes.
    static constexpr int HistoryItems = 10;
    // Characters a folder or position combo asks room for, however long its
    // items are.
    static constexpr int ComboChars = 10;

    explicit GNAView(QWidget *parent = nullptr);
    ~GNAView() override;
    // Inside the MDI area the user may shrink it freely.
    QSize minimumSizeHint() const override;

    // Moves text to the top of the combo's items, once, and makes it current.
    static void pushComboHistory(QComboBox *combo, const QString &text);
    void listPlotDir(const QString &folder);
    void appendStdout(const QString &text);

    GNAFigure *figure(int index) const { return m_figures[index]; }
    QProcess *process() const { return m_process; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void on_pushButtonExtProgram_clicked();
    void on_pushButtonAddInputFiles_clicked();
    void on_pushButtonRemove_clicked();
    void on_pushButtonSelectOutDir_clicked();
    void on_pushButtonExecute_clicked();
    void onProcStarted();
    void onProcFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcReadyReadStandardError();
    void onProcReadyReadStandardOutput();
    void onProcErrorOccurred(QProcess::ProcessError error);
    void on_pushButtonPlot_clicked();
    void on_pushButtonBrowse_clicked();
    void on_comboBoxPlotDir_currentTextChanged(const QString &text);
    void on_pushButtonStaticsPanel_clicked(bool checked);

private:
    void showExpandState();

    Ui::GNAView *ui;
    QProcess *m_process;
    QSettings m_settings;
    GNAFigure *m_figures[Figures];
    int m_timerId = 0;
    // The output folder of the program now running, listed again when it ends.
    QString m_runOutputDir;
    int m_shownExpand = -1;
    // A chunk of output may end inside a character; the rest comes with
    // the next one.
    QStringDecoder m_stdoutText{QStringDecoder::Utf8};
    QStringDecoder m_stderrText{QStringDecoder::Utf8};
};

#endif // GNAVIEW_H
