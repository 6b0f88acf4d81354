// Every resource path the sources and forms name must be compiled in.
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// Scans the source tree for quoted resource paths and checks that each one resolves in the running
// binary, then decodes the images and loads a font. The two tests share no state and can run in
// either order. The first proves only that a path exists, the second that the content is usable.
class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyNamedResourceExists();
    void imagesLoad();
};

void TestResources::everyNamedResourceExists()
{
    // The leading quote or ">" (text inside a .ui element) stays outside the capture, and the
    // slash after the colon is optional, so both ":/gfx/app.ico" and ":gfx/fonts/..." match.
    static const QRegularExpression pathRe(QStringLiteral("[\">](:/?[A-Za-z][A-Za-z0-9_./-]*)"));
    QSet<QString> names;
    for (const char *dir : {"app", "kit", "views", "inspect", "config", "update", "services",
                            "diagnostics", "analysis", "forms", "protocol"}) {
        QDirIterator it(QStringLiteral(ORBALYX_SOURCE_DIR "/") + QLatin1String(dir),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = pathRe.globalMatch(text);
            while (matches.hasNext()) {
                const QString path = matches.next().captured(1);
                // A path ending in a slash, such as ":/gfx/", is a prefix and names no file.
                if (path.size() > 2 && !path.endsWith(QLatin1Char('/')))
                    names.insert(path);
            }
        }
    }
    // A scan that matched nothing would leave no missing names and pass, so one known path of each
    // form must turn up.
    QVERIFY2(names.contains(QStringLiteral(":/gfx/app.ico")), "scan found the window icon");
    QVERIFY2(names.contains(QStringLiteral(":gfx/fonts/PerfectDOSVGA437Win.ttf")),
             "scan found the root-relative font path");
    QStringList missing;
    // A name may be written without its ".qm" suffix, so either form counts.
    for (const QString &name : std::as_const(names))
        if (!QFile::exists(name) && !QFile::exists(name + QStringLiteral(".qm")))
            missing << name;
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestResources::imagesLoad()
{
    QDirIterator it(QStringLiteral(":/gfx"), {QStringLiteral("*.png")}, QDir::Files);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // Icons are 32 px squares; the digit sheets hold 27 glyphs of 6 x 12.
        const bool sheet = path.contains(QLatin1String("digital7x"));
        QCOMPARE(image.size(), sheet ? QSize(162, 12) : QSize(32, 32));
        ++count;
    }
    // Without this, an empty listing would skip the loop and pass.
    QVERIFY(count > 90);
    QVERIFY(!QImage(QStringLiteral(":/gfx/app.ico")).isNull());
    // This name has no extension, so the "*.png" filter above passes it by.
    QVERIFY(!QImage(QStringLiteral(":/gfx/remove")).isNull());
    QImageReader gif(QStringLiteral(":/gfx/updating.gif"));
    QVERIFY(gif.supportsAnimation());
    QCOMPARE(gif.imageCount(), 12);
    QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral(":/gfx/NimbusMonoPS-Bold.otf")) >= 0);
}

// Font loading needs a QGuiApplication, which a guiless main would not create.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
