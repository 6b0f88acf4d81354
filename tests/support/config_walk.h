#ifndef CONFIG_WALK_H
#define CONFIG_WALK_H

// The configuration view walked as an engineer reads a receiver out: Query
// on select pressed, every item of the command tree selected in turn with
// the arrow key, and each page left only once it shows what the receiver
// holds. The receiver side is a ReceiverDeviceModel set up by
// config_walk_prepare, in the test's process or in a helper of its own.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class ConfigureView;
class ReceiverDeviceModel;

// Gives the device settings and records that differ from the view's defaults
// on every page a poll fills.
void config_walk_prepare(ReceiverDeviceModel &device);

struct config_walk_result
{
    QList<int> pages; // the page of each item, in the walk's order
    QString failure;  // the page that timed out and what it lacked
    // Per item: the time the selection itself took (switching the page and
    // sending its polls), and the time until the page showed the values.
    QList<qint64> selectNs;
    QList<qint64> shownNs;
};

// The walk over one view. Every page's widgets are looked up when it is
// made, so run() spends its time on the view's work and the link's.
class ConfigWalk
{
public:
    explicit ConfigWalk(ConfigureView *view);
    ~ConfigWalk();
    ConfigWalk(const ConfigWalk &) = delete;
    ConfigWalk &operator=(const ConfigWalk &) = delete;

    // Walks the whole tree from its first item; each page may take up to
    // pageTimeoutMs to fill. Waits on events only, never sleeps.
    config_walk_result run(int pageTimeoutMs);
    // Why the page does not show the prepared device's values yet; empty
    // once it does (and for the pages no poll fills).
    QString mismatch(int pageId) const;

private:
    class PageCheck;
    ConfigureView *m_view;
    std::vector<std::unique_ptr<PageCheck>> m_checks;
};

// A walk of a fresh ConfigWalk.
config_walk_result config_walk(ConfigureView *view, int pageTimeoutMs);

// The sentence bodies (without "$" and checksum) and the frames a walk over
// pages sends, in order.
void config_walk_polls(const QList<int> &pages, QList<QByteArray> *sentences,
                       QList<QByteArray> *frames);

#endif
