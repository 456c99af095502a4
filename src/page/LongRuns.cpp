#include "LongRuns.h"

#include <QList>
#include <utility>

namespace kelmo {

namespace {

// Whether the layout may break a line at the character: a space of any width but a non-breaking
// one, a line's or a paragraph's end, or a zero-width space.
bool breaksLine(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0: // no-break space
    case 0x2007: // figure space
    case 0x202F: // narrow no-break space
        return false;
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\f':
    case 0x200B: // zero-width space
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return c.category() == QChar::Separator_Space;
    }
}

// Whether a break may go before the character: not inside a surrogate pair, before a mark or a
// format character (a joiner among them), nor after a joiner.
bool breakableBefore(QChar c, QChar previous)
{
    return !c.isLowSurrogate() && !c.isMark() && c.category() != QChar::Other_Format && previous.unicode() != 0x200D;
}

// Writes the text out, counting the characters since the last place a line may break, and breaks
// a run once it is longer than kLongestRun: the places already passed are broken then, every
// kRunPiece characters, and the rest of the run as it is written.
class RunBreaker {
public:
    explicit RunBreaker(qsizetype size) { m_out.reserve(size + size / kRunPiece + 16); }

    // A character, or an entity that stands for one, as the text gives it.
    void character(QStringView given, QChar c)
    {
        if (breaksLine(c)) {
            m_run = 0;
            m_places.clear();
            m_previous = c;
            m_out += given;
            return;
        }
        const bool breakable = breakableBefore(c, m_previous);
        m_previous = c;
        if (m_run < kLongestRun) {
            if (breakable)
                m_places.append({m_out.size(), m_run});
        } else {
            if (m_run == kLongestRun)
                breakPlacesPassed();
            if (breakable && m_sincePiece >= kRunPiece) {
                m_out += kRunBreak;
                m_sincePiece = 0;
            }
        }
        m_out += given;
        ++m_run;
        ++m_sincePiece;
    }

    // Markup, which the run goes on across.
    void markup(QStringView given) { m_out += given; }

    QString take() { return std::move(m_out); }

private:
    // A place a break may go: where it is written, and how far into its run.
    struct Place {
        qsizetype written;
        qsizetype inRun;
    };

    void breakPlacesPassed()
    {
        QList<qsizetype> chosen;
        qsizetype last = 0;
        for (const Place &place : std::as_const(m_places)) {
            if (place.inRun - last >= kRunPiece) {
                chosen.append(place.written);
                last = place.inRun;
            }
        }
        m_places.clear();
        m_sincePiece = m_run - last;
        if (chosen.isEmpty())
            return;
        const qsizetype from = chosen.first();
        const QString tail = m_out.sliced(from);
        m_out.truncate(from);
        qsizetype at = from;
        for (const qsizetype place : std::as_const(chosen)) {
            m_out += QStringView(tail).sliced(at - from, place - at);
            m_out += kRunBreak;
            at = place;
        }
        m_out += QStringView(tail).sliced(at - from);
    }

    QString m_out;
    qsizetype m_run = 0;
    qsizetype m_sincePiece = 0;
    QChar m_previous;
    QList<Place> m_places;
};

bool isAt(QStringView text, qsizetype at, QLatin1StringView what)
{
    return text.sliced(at).startsWith(what, Qt::CaseInsensitive);
}

// Where the tag that begins at `at` ends, past its '>': a '>' inside a quoted value ends nothing.
qsizetype tagEnd(QStringView text, qsizetype at)
{
    QChar quote;
    bool value = false;
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'>') {
            return i + 1;
        } else if (c == u'=') {
            value = true;
        } else if (value && (c == u'"' || c == u'\'')) {
            quote = c;
            value = false;
        } else if (!c.isSpace()) {
            value = false;
        }
    }
    return text.size();
}

// Where what begins at `at` ends, past `end`; the text's end when it does not.
qsizetype endOf(QStringView text, qsizetype at, QLatin1StringView end)
{
    const qsizetype found = text.indexOf(end, at);
    return found < 0 ? text.size() : found + end.size();
}

// The length of the entity that begins at `at`, or 0 when the '&' is a character of its own.
qsizetype entityLength(QStringView text, qsizetype at)
{
    constexpr qsizetype kLongestEntity = 32;
    for (qsizetype i = at + 1; i < text.size() && i - at <= kLongestEntity; ++i) {
        const QChar c = text[i];
        if (c == u';')
            return i > at + 1 ? i + 1 - at : 0;
        if (!c.isLetterOrNumber() && c != u'#')
            return 0;
    }
    return 0;
}

void breakHtml(QStringView text, RunBreaker &out)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == u'<' && isAt(text, i, QLatin1StringView("<!--"))) {
            const qsizetype end = endOf(text, i + 4, QLatin1StringView("-->"));
            out.markup(text.sliced(i, end - i));
            i = end;
        } else if (c == u'<' && (next.isLetter() || next == u'/' || next == u'!' || next == u'?')) {
            qsizetype end = tagEnd(text, i);
            // What a style element holds is its rules, no text of the page: it is left whole when it
            // ends.
            const QLatin1StringView style("style");
            const qsizetype named = i + 1 + style.size();
            if (isAt(text, i + 1, style) && named < text.size() && !text[named].isLetterOrNumber()
                && !text.first(end).endsWith(u"/>")) {
                if (const qsizetype closed = text.indexOf(QLatin1StringView("</style"), end, Qt::CaseInsensitive);
                    closed >= 0)
                    end = closed;
            }
            out.markup(text.sliced(i, end - i));
            i = end;
        } else if (const qsizetype entity = c == u'&' ? entityLength(text, i) : 0; entity > 0) {
            out.character(text.sliced(i, entity), QChar(u'x'));
            i += entity;
        } else {
            out.character(text.sliced(i, 1), c);
            ++i;
        }
    }
}

} // namespace

QString breakLongRuns(const QString &text, PageText kind)
{
    RunBreaker out(text.size());
    if (kind == PageText::Html) {
        breakHtml(text, out);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i)
            out.character(QStringView(text).sliced(i, 1), text[i]);
    }
    return out.take();
}

QString withoutRunBreaks(QString text)
{
    text.remove(kRunBreak);
    return text;
}

} // namespace kelmo
