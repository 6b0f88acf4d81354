#ifndef KORVAUPDATER_H
#define KORVAUPDATER_H

#include "GnssUpdater.h"

// The update of the Korva module: three chips behind one serial link, the
// controller (chip 0) in front. The controller's own rate is set with a
// sentence instead of a VQBUP frame; each chip is selected before its
// section and rebooted after it, and the controller is selected again
// before the next one.
class KorvaUpdater : public GnssUpdater
{
    Q_OBJECT

public:
    explicit KorvaUpdater(QObject *parent = nullptr);

    // "$<body>*<XOR of body>" CR LF.
    static QByteArray updater_nmea_sentence(QByteArray body);
    // The chip a section slot goes to, or -1.
    static int chipOfSlot(int slot);

public Q_SLOTS:
    void onChipSelected(int ack);
    void onEnterUpdateMode();

protected:
    void onCheckReply(int result) override;
    void onRebootReply(int ack) override;
    ubf_parse_result loadSections(const char *data, qint64 size) override;
    void enterUpdateMode() override;
    void afterEnd(int code) override;
    QString sectionText() override;

    void selectChip(int chip);
    // False when the updater was deleted during its wait.
    bool setupMcuBaudrate(int rate);
    void updateSection();
};

#endif
