#ifndef SETJOURNAL_H
#define SETJOURNAL_H

#include <QByteArray>

#include <vector>

#include <sys/types.h>

// The record of a set of files being put in place, so that a writer killed
// halfway leaves every file of the set earlier, not some new beside some
// earlier. It is written before anything takes a name, and lists for each
// file its name, the hidden name its earlier file is kept under meanwhile,
// and the new file. Dropping it is the moment the set is in place: until
// then whoever finds it, its writer gone (the next write to one of the names,
// or a helper that outlives the writer), puts every earlier file back.
//
// The files of a set share one folder. The record is a hidden file
// ".<name>.set-XXXXXX" beside them; the writer holds a lock on it for as long
// as it lives. The caller holds the folder's lock around all of it.
class SetJournal
{
public:
    struct Entry
    {
        QByteArray name;
        QByteArray aside; // empty: no earlier file
        bool removal = false;
        dev_t device = 0; // the new file's, where it is not a removal
        ino_t inode = 0;
    };

    SetJournal() = default;
    ~SetJournal();
    SetJournal(const SetJournal &) = delete;
    SetJournal &operator=(const SetJournal &) = delete;

    // Writes the record in folder (not owned). False with errno when it
    // cannot be written; nothing of it is then left.
    bool begin(int folder, const std::vector<Entry> &entries);
    // Every earlier file back where it was, the new ones gone; then the
    // record goes.
    void rollBack();
    // The set is in place: the record goes.
    void end();

    // What the sets of killed writers left in folder is put right: each such
    // set's earlier files go back. True when a set whose writer lives has a
    // record there (its hidden files are not yet leftovers).
    static bool recover(int folder);
    static bool isRecordName(const QByteArray &entry);

    // The hidden names beside a file: '.', the name, the kind (".part-",
    // ".aside-", ".set-") and six random letters or digits, a shape unlike
    // the user's own files.
    static QByteArray hiddenName(const QByteArray &name, const QByteArray &kind);
    static bool isHiddenName(const QByteArray &entry, const QByteArray &name,
                             const QByteArray &kind);

    // A record as written (in SetJournal.cpp).
    struct Record;

private:
    void drop();

    int m_folder = -1; // not owned
    QByteArray m_name; // of the record; empty once it is gone
    int m_fd = -1;
    std::vector<Entry> m_entries;
};

#endif // SETJOURNAL_H
