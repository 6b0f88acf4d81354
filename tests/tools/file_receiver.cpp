// The file-taking receiver in a process of its own, for benchmarks that must
// not count its work as the sender's: file_receiver <pty> <package size>
// <ack|none>. It answers every package in Ack mode, prints "ready" once it
// listens and runs until it is ended.
#include "FileReceiverModel.h"
#include "SimulatedReceiver.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: file_receiver <pty> <package size> <ack|none>\n");
        return 2;
    }
    SimulatedReceiver receiver;
    if (!receiver.attachPty(args.at(1))) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    FileReceiverModel model(receiver);
    model.setKeepPackages(false);
    model.expectFile(0, args.at(2).toInt(), false);
    model.setAnswer(args.at(3) == QLatin1String("ack") ? FileReceiverModel::Answer::Ack
                                                       : FileReceiverModel::Answer::None);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
