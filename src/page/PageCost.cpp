#include "PageCost.h"

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <array>
#include <ctime>
#include <malloc.h>

namespace kelmo {

QDataStream &operator<<(QDataStream &out, const PageForm &form)
{
    return out << form.font << form.margin << form.styleSheet << qint32(form.option.alignment())
               << qint32(form.option.wrapMode()) << qint32(form.option.flags()) << form.option.tabStopDistance()
               << form.designMetrics << form.indentWidth << qint32(form.width) << qint32(form.narrower) << form.screen;
}

QDataStream &operator>>(QDataStream &in, PageForm &form)
{
    qint32 alignment = 0;
    qint32 wrap = 0;
    qint32 flags = 0;
    qreal tabStop = 0;
    qint32 width = 0;
    qint32 narrower = 0;
    in >> form.font >> form.margin >> form.styleSheet >> alignment >> wrap >> flags >> tabStop >> form.designMetrics
        >> form.indentWidth >> width >> narrower >> form.screen;
    form.option = QTextOption(Qt::Alignment(alignment));
    form.option.setWrapMode(QTextOption::WrapMode(wrap));
    form.option.setFlags(QTextOption::Flags(flags));
    form.option.setTabStopDistance(tabStop);
    form.width = width;
    form.narrower = narrower;
    return in;
}

void applyPageForm(QTextDocument &document, const PageForm &form)
{
    document.setDefaultFont(form.font);
    document.setDocumentMargin(form.margin);
    document.setDefaultStyleSheet(form.styleSheet);
    document.setDefaultTextOption(form.option);
    document.setUseDesignMetrics(form.designMetrics);
    document.setIndentWidth(form.indentWidth);
    document.setTextWidth(form.width);
}

std::chrono::nanoseconds threadProcessorTime()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

std::chrono::nanoseconds asThisBuildPays(std::chrono::nanoseconds bound)
{
#if defined(__SANITIZE_ADDRESS__)
    return 4 * bound;
#else
    return bound;
#endif
}

namespace {

// What the reference page's layout takes a quiet core of this machine (a plain build, the median of
// three layouts as referenceLayoutTime takes it, the least of several runs, 2026-12-18).
constexpr std::chrono::microseconds kReferenceQuiet {46000};

const QString &referencePage()
{
    static const QString page = [] {
        QString html = QStringLiteral("<html><body><h1>Cataleg</h1>")
            + QStringLiteral("<img src=\"referencia.png\" width=\"40\" height=\"40\"/>").repeated(4);
        for (int i = 0; i < 400; ++i)
            html += QStringLiteral("<h3>Metadada %1</h3><p>Mapa topografic 1:5 000, full %1. <b>Escala</b> 1:5 000, "
                                   "<i>sistema de referencia</i> ETRS89 UTM 31N; <a href=\"fitxa.html\">fitxa "
                                   "completa</a> i data de revisio del full.</p>")
                        .arg(i);
        return html + QStringLiteral("</body></html>");
    }();
    return page;
}

std::chrono::nanoseconds referenceCost()
{
    // The memory freed before given back to the system, so that the reference meets memory the
    // process has not touched yet, as a page set anew does.
    ::malloc_trim(0);
    QTextDocument document;
    document.setTextWidth(600);
    // A picture of a million pixels shown small four times at the page's head: painted from all its
    // pixels each time, as every picture is, through memory the process takes anew for it, which a
    // busy machine's other programs slow down more than the text's layout.
    QImage picture(1000, 1000, QImage::Format_Mono);
    picture.fill(0);
    document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("referencia.png")), picture);
    const auto start = threadProcessorTime();
    document.setHtml(referencePage());
    document.size();
    QImage screen(600, 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&screen);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, 600, 400);
    document.documentLayout()->draw(&painter, context);
    return threadProcessorTime() - start;
}

} // namespace

std::chrono::nanoseconds referenceLayoutTime()
{
    referencePage();
    std::array<std::chrono::nanoseconds, 3> runs {};
    for (auto &run : runs)
        run = referenceCost();
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

double slowdownNow()
{
    return std::max(1.0, std::chrono::duration<double>(referenceLayoutTime()) / asThisBuildPays(kReferenceQuiet));
}

bool costsMoreThan(std::chrono::nanoseconds spent, std::chrono::nanoseconds bound)
{
    if (spent <= bound)
        return false;
    const double times = std::chrono::duration<double>(spent) / std::chrono::duration<double>(bound);
    const double slowdown = slowdownNow();
    if (times <= slowdown)
        return false;
    // Within twice the bound so stretched, the work is weighed once more against the slowdown
    // measured a moment later: a burst of other programs' work may have stretched it more than the
    // reference's layout that followed it. Past twice, no such burst explains the measure.
    return times > 2 * slowdown || times > slowdownNow();
}

std::chrono::nanoseconds restOfWindowCost(QTextDocument &document, const PageForm &form)
{
    const auto start = threadProcessorTime();
    if (form.narrower > 0 && document.size().height() > form.screen.height()) {
        document.setTextWidth(form.narrower);
        document.size();
    }
    if (!form.screen.isEmpty()) {
        QImage screen(form.screen, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&screen);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, 0), form.screen);
        document.documentLayout()->draw(&painter, context);
    }
    return threadProcessorTime() - start;
}

namespace {

// The beginning of the text no longer than `most` characters that ends where a character and its
// marks end.
QString beginning(const QString &text, qsizetype most)
{
    if (most >= text.size())
        return text;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(most);
    const qsizetype end = characters.isAtBoundary() ? most : characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(end, 0));
}

} // namespace

QString fittingPart(const QString &text, const PageForm &form, std::chrono::nanoseconds budget)
{
    constexpr qsizetype kFirstTried = 1024;
    QString fitting;
    for (qsizetype most = kFirstTried;; most *= 2) {
        const QString tried = beginning(text, most);
        // A character whose marks would more than double the part is left out with them: measured,
        // it could cost any multiple of what the part does.
        if (tried.size() > 2 * std::max(fitting.size(), kFirstTried))
            return fitting;
        if (tried.size() > fitting.size()) {
            QTextDocument document;
            applyPageForm(document, form);
            const auto start = threadProcessorTime();
            document.setPlainText(tried);
            document.size();
            const auto cost = threadProcessorTime() - start + restOfWindowCost(document, form);
            // Measured in the window's own thread, whose processor time it is: never stretched by
            // a measure of the machine's slowdown, which would cost that thread more than the part.
            if (cost > budget)
                return fitting;
            fitting = tried;
        }
        if (most >= text.size())
            return fitting;
    }
}

} // namespace kelmo
