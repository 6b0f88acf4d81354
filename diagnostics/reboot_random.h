#ifndef REBOOT_RANDOM_H
#define REBOOT_RANDOM_H

// The holding times are drawn from 0 to 32767, whatever the platform's
// rand() spans: the C standard's sample generator, kept per view.
class reboot_random
{
public:
    explicit reboot_random(unsigned seed = 1) : m_next(seed) {}
    void seed(unsigned seed) { m_next = seed; }
    int next()
    {
        m_next = m_next * 1103515245u + 12345u;
        return int((m_next / 65536u) % 32768u);
    }

private:
    unsigned m_next;
};

#endif // REBOOT_RANDOM_H
