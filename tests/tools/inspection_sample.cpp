// Writes the generated inspection recording as a raw log, the way the window
// records one: inspection_sample <file> <seconds>. samples/inspection-1hz.log
// is its output for 40 seconds at one epoch a second, with the configuration
// answers; the seeds of the inspection views' fuzz target are cut from it.
#include "InspectionRecording.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args.at(2).toInt() <= 0) {
        std::fprintf(stderr, "usage: inspection_sample <file> <seconds>\n");
        return 2;
    }
    InspectionRecording recording(1);
    recording.setConfigurationAnswers(true);
    const QByteArray bytes = recording.epochs(args.at(2).toInt());
    QFile file(args.at(1));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    std::printf("%lld bytes, %lld messages\n", static_cast<long long>(bytes.size()),
                static_cast<long long>(recording.messages().size()));
    return 0;
}
