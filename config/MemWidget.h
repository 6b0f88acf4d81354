#ifndef MEMWIDGET_H
#define MEMWIDGET_H

#include <QByteArray>
#include <QWidget>

namespace Ui {
class MemWidget;
}

// One memory of the receiver (flash or backup RAM) read in 1024-byte blocks:
// start address, size, progress line, hex dump, receive buffer and export.
class MemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MemWidget(QWidget *parent = nullptr);
    ~MemWidget() override;

    // One block as it arrived, appended in arrival order.
    void receiveBlock(quint32 address, const QByteArray &block);
    const QByteArray &buffer() const { return m_buffer; }

    // The dump of bytes: "%02X " per byte, a line feed after every 32nd.
    static QByteArray dumpText(const QByteArray &bytes);

Q_SIGNALS:
    void memQuery(quint32 addr);

private Q_SLOTS:
    void showMessage(QString msg);
    void on_pushButtonQuery_clicked();
    void on_pushButtonExport_clicked();

private:
    Ui::MemWidget *ui;
    QByteArray m_buffer;
};

#endif // MEMWIDGET_H
