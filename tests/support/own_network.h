#ifndef OWN_NETWORK_H
#define OWN_NETWORK_H

// A suite whose rigs need network rights (a socket filter that silences a
// server, network namespaces, a link of a set round trip between them) runs
// in a user namespace with a network namespace of its own, where any user
// holds those rights over that network alone. The suite declares it
// (ORBALYX_SUITE_OWN_NETWORK, suite_main.h); its main enters the namespaces
// before anything else runs, while the process has one thread.
//
// Nothing else about the suite changes: its user and group map to
// themselves (root's to every user and group, as outside), and it keeps
// only the capabilities it had, plus the network ones over its own network
// (and the right to make further network namespaces in it). Root takes the
// same road, so a row runs alike for root and for any other user. Loopback
// is up; nothing outside the suite and its children is reachable.

// Enters the namespaces once; in a child the suite starts, which already
// shares them, nothing more.
void own_network_enter();

// Null where this suite holds network rights over a network of its own;
// else why not, in words that start "needs network rights: " (the test
// command names every suite that skipped rows for them).
const char *own_network_missing();

// Skips the row, saying why, where the suite holds no network rights.
#define QSKIP_WITHOUT_NETWORK_RIGHTS()                \
    do {                                              \
        if (const char *why = own_network_missing()) \
            QSKIP(why);                               \
    } while (false)

#endif // OWN_NETWORK_H
