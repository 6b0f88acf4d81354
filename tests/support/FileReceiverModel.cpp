/*
 * Cuts the byte stream reaching a simulated receiver into file packages and answers each one.
 * Blocks may split or join packages, so bytes wait in a pending buffer until a whole package is
 * there; it is then checked, counted, announced by signal and answered, in that order.
 * expectFile() sets the sizes that the cutting relies on and clears the previous file's state.
 */
#include "FileReceiverModel.h"

#include "SimulatedReceiver.h"
#include "nmea_reader.h"

FileReceiverModel::FileReceiverModel(SimulatedReceiver &receiver, QObject *parent)
    : QObject(parent), m_receiver(receiver)
{
    receiver.setResponder([this](SimulatedReceiver &, const QByteArray &block) { onBlock(block); });
}

QByteArray FileReceiverModel::ackSentence()
{
    return nmea_make_sentence("SNDFILE,A");
}

void FileReceiverModel::expectFile(qint64 fileSize, int packageSize, bool withXor)
{
    m_fileSize = fileSize;
    m_packageSize = qMax(1, packageSize);
    m_withXor = withXor;
    m_pending.clear();
    m_packages.clear();
    m_packageCount = 0;
    m_data.clear();
    m_dataSize = 0;
    m_badXor = 0;
}

int FileReceiverModel::expectedLength() const
{
    qint64 data = m_packageSize;
    // The last package is shorter: a 1000-byte file in packages of 400 gives 400, 400, 200, each
    // one longer with the XOR byte. Past the file's end the length stays at least 1, so
    // onBlock()'s loop still advances.
    if (m_fileSize > 0)
        data = qMin(data, qMax<qint64>(1, m_fileSize - m_dataSize));
    return int(data) + (m_withXor ? 1 : 0);
}

void FileReceiverModel::onBlock(const QByteArray &block)
{
    m_pending += block;
    int used = 0;
    for (int need = expectedLength(); m_pending.size() - used >= need; need = expectedLength()) {
        const QByteArray package = m_pending.mid(used, need);
        used += need;
        QByteArray data = package;
        if (m_withXor) {
            data.chop(1);
            char x = 0;
            for (const char c : std::as_const(data))
                x ^= c;
            // A mismatch is only counted; the package is still stored and answered like a good
            // one.
            if (x != package.back())
                ++m_badXor;
        }
        m_dataSize += data.size();
        if (m_keepPackages) {
            m_data += data;
            m_packages.append(package);
        }
        ++m_packageCount;
        // A test may change the answer for this very package.
        Q_EMIT packageReceived(m_packageCount - 1);
        answer();
    }
    m_pending.remove(0, used);
    if (!m_keepPackages)
        m_receiver.clearReceived();
}

void FileReceiverModel::answer()
{
    switch (m_answer) {
    case Answer::Ack:
        m_receiver.send(ackSentence());
        break;
    case Answer::OtherLetter:
        m_receiver.send(nmea_make_sentence("SNDFILE,a"));
        break;
    case Answer::BadChecksum: {
        QByteArray wrong = ackSentence();
        // In an NMEA sentence ending in *hh CR LF, this is the last checksum digit.
        wrong[wrong.size() - 3] = wrong.at(wrong.size() - 3) == '0' ? '1' : '0';
        m_receiver.send(wrong);
        break;
    }
    case Answer::None:
        break;
    }
}
