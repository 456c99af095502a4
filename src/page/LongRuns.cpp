#include "LongRuns.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <limits>
#include <utility>

namespace kelmo {

namespace {

// Whether the layout may break a line at the character: a space of any width but a non-breaking
// one, a line's or a paragraph's end, or a zero-width space.
bool breaksLine(char32_t c, QChar::Category category)
{
    switch (c) {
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
        return category == QChar::Separator_Space;
    }
}

bool isMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// Writes the text out, counting the units of the run since the last place a line may break, and
// breaks a run longer than kLongestRun once it has ended: only then are the ends of its grapheme
// clusters known, and an ordinary page, whose runs are short, never asks for them.
class RunBreaker {
public:
    explicit RunBreaker(qsizetype size) { m_out.reserve(size + size / kRunPiece + 16); }

    // A code point, or an entity that stands for one, as the text gives it.
    void character(QStringView given, char32_t c, bool entity)
    {
        const QChar::Category category = QChar::category(c);
        if (breaksLine(c, category)) {
            endRun();
            m_marks = 0;
            m_out += given;
            m_runStart = m_out.size();
            return;
        }
        if (!isMark(category))
            m_marks = 0;
        else if (m_marks < kMostMarks)
            ++m_marks;
        else
            return;
        if (entity)
            m_asides.append({m_out.size(), given.size(), c});
        m_out += given;
        m_run += QChar::requiresSurrogates(c) ? 2 : 1;
    }

    // Markup, which the run goes on across.
    void markup(QStringView given)
    {
        if (given.isEmpty())
            return;
        m_asides.append({m_out.size(), given.size(), 0});
        m_out += given;
    }

    QString take()
    {
        endRun();
        return std::move(m_out);
    }

private:
    // What the run's text holds that shows otherwise than as it is written: markup, which shows
    // nothing, or an entity, which shows the character it stands for.
    struct Aside {
        qsizetype written;
        qsizetype size;
        char32_t stands; // 0 for markup
    };

    void endRun()
    {
        if (m_run > kLongestRun)
            breakRun();
        m_run = 0;
        m_asides.clear();
    }

    // Calls `piece` for each code point of the run, with what the text gives of it and the units it
    // shows (none for markup), in order.
    template<typename Piece> void forEachPiece(QStringView run, Piece piece) const
    {
        qsizetype at = 0;
        for (const Aside &aside : std::as_const(m_asides)) {
            const qsizetype asideAt = aside.written - m_runStart;
            for (; at < asideAt; ++at)
                pieceAt(run, at, asideAt, piece);
            piece(run.sliced(at, aside.size), aside.stands == 0 ? QStringView() : QStringView(stands(aside)));
            at += aside.size;
        }
        for (; at < run.size(); ++at)
            pieceAt(run, at, run.size(), piece);
    }

    template<typename Piece> static void pieceAt(QStringView run, qsizetype &at, qsizetype end, Piece &piece)
    {
        const qsizetype size = run[at].isHighSurrogate() && at + 1 < end && run[at + 1].isLowSurrogate() ? 2 : 1;
        piece(run.sliced(at, size), run.sliced(at, size));
        at += size - 1;
    }

    static QString stands(const Aside &aside)
    {
        const char32_t c[] = {aside.stands};
        return QString::fromUcs4(c, 1);
    }

    void breakRun()
    {
        const QString run = m_out.sliced(m_runStart);
        // A run of plain text shows as it is written.
        QString shown;
        if (m_asides.isEmpty()) {
            shown = run;
        } else {
            shown.reserve(m_run);
            forEachPiece(run, [&](QStringView, QStringView shows) { shown += shows; });
        }
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, shown);
        m_out.truncate(m_runStart);
        qsizetype at = 0;
        qsizetype sinceBreak = 0;
        forEachPiece(run, [&](QStringView given, QStringView shows) {
            if (!shows.isEmpty() && at > 0) {
                clusters.setPosition(at);
                if ((sinceBreak >= kRunPiece && clusters.isAtBoundary()) || sinceBreak >= kLongestCluster) {
                    m_out += kRunBreak;
                    sinceBreak = 0;
                }
            }
            m_out += given;
            at += shows.size();
            sinceBreak += shows.size();
        });
    }

    QString m_out;
    // Where the run begins in what is written, and the units it shows.
    qsizetype m_runStart = 0;
    qsizetype m_run = 0;
    // The marks in a row the text shows last.
    int m_marks = 0;
    QList<Aside> m_asides;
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

// The character an entity stands for: a numeric one's code point, a letter for any other (none of
// the names Qt knows stands for a mark or a space that breaks a line).
char32_t entityCharacter(QStringView entity)
{
    constexpr char32_t kLetter = u'x';
    if (!entity.startsWith(u"&#"))
        return kLetter;
    const bool hex = entity.size() > 3 && (entity[2] == u'x' || entity[2] == u'X');
    bool read = false;
    const uint c = entity.sliced(hex ? 3 : 2).chopped(1).toUInt(&read, hex ? 16 : 10);
    return read && c > 0 && c <= QChar::LastValidCodePoint && !QChar::isSurrogate(c) ? char32_t(c) : kLetter;
}

// Walks a page's HTML, handing its text and its markup to the breaker, and counts what it reads.
class HtmlWalk {
public:
    HtmlWalk(QStringView text, RunBreaker &out)
        : m_text(text)
        , m_out(out)
    {
    }

    qsizetype walk()
    {
        for (qsizetype i = 0; i < m_text.size();) {
            const QChar c = m_text[i];
            const QChar next = i + 1 < m_text.size() ? m_text[i + 1] : QChar();
            qsizetype end = i + 1;
            if (c == u'<' && isAt(m_text, i, QLatin1StringView("<!--"))) {
                const qsizetype closed = m_text.indexOf(QLatin1StringView("-->"), i + 4);
                end = closed < 0 ? m_text.size() : closed + 3;
                m_read += end - i;
                m_out.markup(m_text.sliced(i, end - i));
            } else if (c == u'<' && (next.isLetter() || next == u'/' || next == u'!' || next == u'?')) {
                end = tagEnd(m_text, i);
                m_read += end - i;
                if (isOpenStyle(i, end))
                    end = styleEnd(end);
                m_out.markup(m_text.sliced(i, end - i));
            } else if (const qsizetype entity = c == u'&' ? entityLength(m_text, i) : 0; entity > 0) {
                end = i + entity;
                m_read += entity;
                m_out.character(m_text.sliced(i, entity), entityCharacter(m_text.sliced(i, entity)), true);
            } else if (c.isHighSurrogate() && next.isLowSurrogate()) {
                end = i + 2;
                m_read += 2;
                m_out.character(m_text.sliced(i, 2), QChar::surrogateToUcs4(c, next), false);
            } else {
                ++m_read;
                m_out.character(m_text.sliced(i, 1), c.unicode(), false);
            }
            i = end;
        }
        return m_read;
    }

private:
    // Whether the tag from `at` to `end` opens a style element that holds something.
    bool isOpenStyle(qsizetype at, qsizetype end) const
    {
        const QLatin1StringView style("style");
        const qsizetype named = at + 1 + style.size();
        return isAt(m_text, at + 1, style) && named < m_text.size() && !m_text[named].isLetterOrNumber()
            && !m_text.first(end).endsWith(u"/>");
    }

    // What a style element holds is its rules, no text of the page: it is left whole, to its end tag,
    // when it ends. Where a search found no end, none is searched for again from further on.
    qsizetype styleEnd(qsizetype from)
    {
        if (from >= m_noStyleEndFrom)
            return from;
        const qsizetype closed = m_text.indexOf(QLatin1StringView("</style"), from, Qt::CaseInsensitive);
        m_read += (closed < 0 ? m_text.size() : closed) - from;
        if (closed >= 0)
            return closed;
        m_noStyleEndFrom = from;
        return from;
    }

    QStringView m_text;
    RunBreaker &m_out;
    qsizetype m_read = 0;
    qsizetype m_noStyleEndFrom = std::numeric_limits<qsizetype>::max();
};

} // namespace

QString breakLongRuns(const QString &text, PageText kind, qsizetype *read)
{
    RunBreaker out(text.size());
    if (kind == PageText::Html) {
        const qsizetype walked = HtmlWalk(text, out).walk();
        if (read)
            *read += walked;
    } else {
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype size
                = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            const QStringView given = QStringView(text).sliced(i, size);
            out.character(given, size == 2 ? QChar::surrogateToUcs4(given[0], given[1]) : given[0].unicode(), false);
            i += size;
        }
        if (read)
            *read += text.size();
    }
    return out.take();
}

QString withoutRunBreaks(QString text)
{
    text.remove(kRunBreak);
    return text;
}

} // namespace kelmo
