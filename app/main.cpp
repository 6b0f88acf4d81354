#include "MainWindow.h"
#include "WholeFileWriter.h"
#include "app_files.h"
#include "appearance.h"

#include <QApplication>
#include <QTranslator>
#include <QtDebug>

int main(int argc, char *argv[])
{
    // Under a file-size limit the status log, a recording or an export fails
    // with its reason instead of ending the program.
    WholeFileWriter::ignoreFileSizeSignal();
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("pemrix.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // Policy 3 (Floor) always rounds a fractional scale factor down.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        static_cast<Qt::HighDpiScaleFactorRoundingPolicy>(3));

    QApplication app(argc, argv);
    // Before anything is stored: the store holds the services' passwords.
    secure_settings_store();
    QTranslator translator;
    setupAppearance(translator);

    qDebug() << "App set finished";
    MainWindow window;
    window.show();
    return app.exec();
}
