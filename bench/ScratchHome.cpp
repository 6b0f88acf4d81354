#include "ScratchHome.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <list>

namespace {

class ScratchHome
{
public:
    ScratchHome()
    {
        if (!m_dir.isValid())
            qFatal("no scratch folder for the benchmark: %s", qPrintable(m_dir.errorString()));
        const struct
        {
            const char *variable;
            const char *folder;
        } places[] = {
            {"HOME", "home"},
            {"XDG_CONFIG_HOME", "config"},
            {"XDG_DATA_HOME", "data"},
            {"XDG_STATE_HOME", "state"},
            {"XDG_CACHE_HOME", "cache"},
            {"XDG_RUNTIME_DIR", "runtime"},
        };
        for (const auto &place : places) {
            const QString path = m_dir.filePath(QString::fromLatin1(place.folder));
            QDir().mkpath(path);
            qputenv(place.variable, QFile::encodeName(path));
        }
        // Qt accepts a runtime folder only when it is the owner's alone.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

ScratchHome home;

} // namespace

namespace bench {

void enter_scratch_folder(int argc, char **argv)
{
    // The arguments rewritten live as long as the program.
    static std::list<QByteArray> kept;
    const QByteArray option("--benchmark_out=");
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!arg.startsWith(option))
            continue;
        const QString file = QFile::decodeName(arg.mid(option.size()));
        if (file.isEmpty() || QDir::isAbsolutePath(file))
            continue;
        kept.push_back(option + QFile::encodeName(QFileInfo(file).absoluteFilePath()));
        argv[i] = kept.back().data();
    }
    QDir::setCurrent(home.path());
}

} // namespace bench
