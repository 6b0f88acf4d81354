#ifndef FLASHRAMVIEW_H
#define FLASHRAMVIEW_H

#include "keobin_records.h"

#include <QByteArray>
#include <QWidget>

namespace Ui {
class FlashRamView;
}

// Reads the receiver's flash and backup RAM block by block: each tab's
// MemWidget asks for blocks, this view turns a request into a KEOBIN MON
// frame and hands each reply to the widget of its memory.
class FlashRamView : public QWidget
{
    Q_OBJECT

public:
    explicit FlashRamView(QWidget *parent = nullptr);
    ~FlashRamView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

Q_SIGNALS:
    void sendMessage(QByteArray ba);

public Q_SLOTS:
    void onFlashData(const mon_flash &msg);
    void onBRamData(const mon_bram &msg);

private Q_SLOTS:
    void onQueryFlash(uint addr);
    void onQueryBakRAM(uint addr);
    void queryMem(uint addr, uchar msgid);

private:
    Ui::FlashRamView *ui;
};

#endif // FLASHRAMVIEW_H
