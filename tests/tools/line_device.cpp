// A device model behind a serial line paced at its rate, in a process of its
// own, for benchmarks that must not count the device's work as the
// program's: line_device <pty|-> <baud> <receiver|module|config>.
//   receiver, module: the update firmware of a receiver or of a module;
//   config: the configuration side of a receiver, with the settings and
//           records of the configuration walk.
// The model answers at once; the line relay between the pty and the model
// gives every byte, both ways, its ten bit times. With "-" it makes the
// host's pseudo-terminal itself (no socat between host and line). It prints
// "ready <the host's pty>" once it listens; on "count" from its input it prints the bytes carried
// to the device and back, and on "sections" the sections the update model holds as "<chip> <type>
// <bytes> <check result>" lines and an empty line. It runs until its input ends.
#include "LineRelay.h"
#include "ReceiverDeviceModel.h"
#include "SimulatedReceiver.h"
#include "UpdateReceiverModel.h"
#include "config_walk.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString kind = args.value(3);
    if (args.size() != 4 || !QStringList{"receiver", "module", "config"}.contains(kind)) {
        std::fprintf(stderr, "usage: line_device <pty|-> <baud> <receiver|module|config>\n");
        return 2;
    }
    const int baud = args.at(2).toInt();
    LineRelay line(baud);
    const bool made = args.at(1) == QLatin1String("-");
    if (made ? !line.makeHostPty() : !line.openHost(args.at(1))) {
        std::fprintf(stderr, "cannot open the host's pty\n");
        return 1;
    }

    // Both models take the line's bytes in this process: the update model
    // directly, the configuration model behind the simulated receiver.
    std::unique_ptr<UpdateReceiverModel> update;
    std::unique_ptr<SimulatedReceiver> receiver;
    std::unique_ptr<ReceiverDeviceModel> config;
    if (kind == QLatin1String("config")) {
        receiver = std::make_unique<SimulatedReceiver>();
        receiver->attachDevice(line.deviceEnd());
        config = std::make_unique<ReceiverDeviceModel>(*receiver);
        config_walk_prepare(*config);
    } else {
        update = std::make_unique<UpdateReceiverModel>(kind == QLatin1String("module"), baud);
        line.setDevice([&line, &update](const QByteArray &bytes) {
            update->receive(bytes);
            line.fromDevice(update->takeOutput());
        });
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray command;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        command.append(buffer, n);
        for (int end = command.indexOf('\n'); end >= 0; end = command.indexOf('\n')) {
            const QByteArray word = command.left(end).trimmed();
            command.remove(0, end + 1);
            if (word == "count") {
                std::printf("%lld %lld\n", static_cast<long long>(line.toDevice()),
                            static_cast<long long>(line.toHost()));
            } else if (word == "sections" && update) {
                for (const UpdateReceiverModel::Section &s : update->sections())
                    std::printf("%d %d %lld %d\n", s.chip, s.type,
                                static_cast<long long>(s.data.size()), s.checkResult);
                std::printf("\n");
            }
            std::fflush(stdout);
        }
    });
    std::printf("ready %s\n", qPrintable(made ? line.hostPath() : args.at(1)));
    std::fflush(stdout);
    return app.exec();
}
