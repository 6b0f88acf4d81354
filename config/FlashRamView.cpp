/*
 * Bridges two memory widgets and the link: a widget's block request becomes an outgoing frame, and
 * a decoded reply is copied into the widget for that memory. Requests and replies are not paired
 * up here, so only the reply's record type decides where it goes.
 */
#include "FlashRamView.h"
#include "ui_FlashRamView.h"

#include "keobin_reader.h"
#include "view_scroll.h"

#include <QIcon>
#include <QtEndian>

FlashRamView::FlashRamView(QWidget *parent) : QWidget(parent), ui(new Ui::FlashRamView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("Flash and RAM view"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/flashram.png")));
    connect(ui->widgetFlash, &MemWidget::memQuery, this, &FlashRamView::onQueryFlash);
    connect(ui->widgetRam, &MemWidget::memQuery, this, &FlashRamView::onQueryBakRAM);
}

FlashRamView::~FlashRamView()
{
    delete ui;
}

void FlashRamView::onQueryFlash(uint addr)
{
    queryMem(addr, 0x20);
}

void FlashRamView::onQueryBakRAM(uint addr)
{
    queryMem(addr, 0x21);
}

void FlashRamView::queryMem(uint addr, uchar msgid)
{
    QByteArray payload(4, '\0');
    // The address goes out low byte first whatever the host's order: 0x08001000 is sent as 00 10
    // 00 08.
    qToLittleEndian<quint32>(addr, payload.data());
    Q_EMIT sendMessage(keobin_make_frame(0x0A, msgid, payload));
}

void FlashRamView::onFlashData(const mon_flash &msg)
{
    ui->widgetFlash->receiveBlock(
        msg.address, QByteArray(reinterpret_cast<const char *>(msg.data), sizeof msg.data));
}

void FlashRamView::onBRamData(const mon_bram &msg)
{
    ui->widgetRam->receiveBlock(
        msg.address, QByteArray(reinterpret_cast<const char *>(msg.data), sizeof msg.data));
}
