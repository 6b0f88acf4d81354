#include "pathline_track.h"

#include "gnss_format.h"

#include <cstring>

void track_state_clear(track_state &state)
{
    std::memset(&state, 0, sizeof state);
}

void track_state_position(track_state &state, gnss_latlong latlong)
{
    if ((state.flags & TRACK_POSITION_CACHED) || latlong.valid == 0)
        return;
    state.latlong = latlong;
    state.flags |= TRACK_POSITION_CACHED | TRACK_POSITION_SEEN;
}

track_epoch track_state_classify(const track_state &state, gnss_time t)
{
    // The first time after a clear is always a new epoch: compared with the
    // cleared zero time, an epoch at 00:00:00 would otherwise be dropped.
    if (!(state.flags & TRACK_TIME_ACCEPTED))
        return TRACK_EPOCH_NEW;
    if (gnss_time_abs_diff(t, state.time) < 0.1)
        return TRACK_EPOCH_SAME;
    // Until a position has arrived, a record would carry 0, 0.
    return (state.flags & TRACK_POSITION_SEEN) ? TRACK_EPOCH_RECORD : TRACK_EPOCH_NEW;
}

void track_state_advance(track_state &state, gnss_time t)
{
    state.time = t;
    state.flags &= ~TRACK_POSITION_CACHED;
    state.flags |= TRACK_TIME_ACCEPTED;
}

QString json_string_body(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20 || u >= 0x7F)
                out += QString::asprintf("\\u%04x", unsigned(u));
            else
                out += c;
        }
    }
    return out;
}

QString formatTrackJson(gnss_time time, gnss_latlong latlong, const QString &tag)
{
    const QByteArray name = json_string_body(tag).toLatin1();
    const QByteArray hms =
        QString::asprintf("%02d:%02d:%02d", time.hour, time.minute, time.second).toLatin1();
    return QString::asprintf(
        "${\"name\": \"%s\", \"time\": \"%s\", \"latitude\": \"%.8f\", \"longitude\": \"%.8f\"}#",
        name.constData(), hms.constData(), latlong.lat, latlong.lon);
}

bool track_reply_is_error(const QByteArray &reply)
{
    return QString::fromUtf8(reply).toLower().contains(QLatin1String("[error]"));
}

QString track_reply_text(const QByteArray &reply)
{
    QString text = QString::fromUtf8(reply);
    text.removeIf([](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
        }
    });
    return text;
}
