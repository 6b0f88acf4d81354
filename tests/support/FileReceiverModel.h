#ifndef FILERECEIVERMODEL_H
#define FILERECEIVERMODEL_H

#include <QByteArray>
#include <QList>
#include <QObject>

class SimulatedReceiver;

// The receiver-side program that takes a file package by package, behind a
// SimulatedReceiver: it cuts what arrives into packages of the agreed size
// (the last one holds the rest of the announced file), checks each package's
// XOR byte when that option is on, and answers every package with the
// acknowledgement sentence, or, as a faulty receiver would, with another
// letter, a wrong checksum or nothing at all.
class FileReceiverModel : public QObject
{
    Q_OBJECT
public:
    enum class Answer
    {
        Ack,         // "$SNDFILE,A*32"
        OtherLetter, // "$SNDFILE,a" with its correct checksum
        BadChecksum, // "$SNDFILE,A" with a wrong checksum
        None
    };

    explicit FileReceiverModel(SimulatedReceiver &receiver, QObject *parent = nullptr);

    // The agreed package size and XOR option, and the size of the file the
    // sender is about to stream; starts a new file.
    void expectFile(qint64 fileSize, int packageSize, bool withXor);
    void setAnswer(Answer answer) { m_answer = answer; }
    // Keeping the packages and the data costs memory on long runs; the
    // counts are kept regardless.
    void setKeepPackages(bool keep) { m_keepPackages = keep; }

    // Every package as it arrived, XOR byte included.
    const QList<QByteArray> &packages() const { return m_packages; }
    int packageCount() const { return m_packageCount; }
    // The file's bytes, XOR bytes removed.
    const QByteArray &data() const { return m_data; }
    qint64 dataSize() const { return m_dataSize; }
    // Packages whose XOR byte did not match their data.
    int badXorCount() const { return m_badXor; }
    bool complete() const { return m_fileSize > 0 && m_dataSize >= m_fileSize; }

    // Sends the answer of the current kind now, as for a package.
    void answer();

    static QByteArray ackSentence();

Q_SIGNALS:
    // Emitted before the package is answered.
    void packageReceived(int index);

private:
    void onBlock(const QByteArray &block);
    int expectedLength() const;

    SimulatedReceiver &m_receiver;
    qint64 m_fileSize = 0;
    int m_packageSize = 256;
    bool m_withXor = false;
    bool m_keepPackages = true;
    Answer m_answer = Answer::Ack;
    QByteArray m_pending;
    QList<QByteArray> m_packages;
    int m_packageCount = 0;
    QByteArray m_data;
    qint64 m_dataSize = 0;
    int m_badXor = 0;
};

#endif
