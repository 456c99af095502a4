/*
 * Answers what a page asks for by address. loadResource resolves the address and looks in
 * m_answers; on a miss, answerFor has the finder name the file, reuses an answer already made for
 * that file, or has styleSheetOf or pictureOf charge the page's budget and read it. After
 * answerFrom, the answers handed in are the sole source until clear().
 */
#include "PageResources.h"

#include "PageCost.h"
#include "Pictures.h"

#include <QImage>
#include <QString>

namespace kelmo::platform {

namespace {

QImage emptyPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so without the fill the one pixel could show as a
    // stray dot.
    picture.fill(Qt::transparent);
    return picture;
}

} // namespace

QVariant resourceAnswer(int type, const std::optional<QByteArray> &bytes)
{
    switch (type) {
    case QTextDocument::ImageResource: {
        const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
        return picture.isNull() ? emptyPicture() : picture;
    }
    case QTextDocument::StyleSheetResource:
        return bytes ? QString::fromUtf8(*bytes) : QString(QLatin1String(""));
    default:
        return QByteArray("");
    }
}

AnsweringDocument::AnsweringDocument(Finder finder, QObject *parent)
    : QTextDocument(parent)
    , m_finder(std::move(finder))
{
}

void AnsweringDocument::clear()
{
    m_answers.clear();
    m_answersGiven = false;
    m_answersByFile.clear();
    m_bytesRead = 0;
    m_styleSheetBytesRead = 0;
    m_pixelsDecoded = 0;
    m_picturesLeftOut = 0;
    m_styleSheetsLeftOut = 0;
    m_boundsMet = {};
    QTextDocument::clear();
}

void AnsweringDocument::answerFrom(Answers answers, int picturesLeftOut, int styleSheetsLeftOut, BoundsMet boundsMet)
{
    m_boundsMet = boundsMet;
    m_answers = std::move(answers);
    // Keeps loadResource from turning to the finder for an address the given answers lack.
    m_answersGiven = true;
    m_picturesLeftOut = picturesLeftOut;
    m_styleSheetsLeftOut = styleSheetsLeftOut;
}

void AnsweringDocument::leaveOut(int &count)
{
    // Counted before the handler runs, so a handler that asks for the counts sees this resource in
    // them.
    ++count;
    if (m_leftOutHandler)
        m_leftOutHandler();
}

QVariant AnsweringDocument::styleSheetOf(const FoundFile &found)
{
    const qint64 size = found.status().st_size;
    // Reaching a bound exactly is allowed. With 700 KiB of style sheets read, one of 400 KiB is
    // left out (1100 over 1024), yet a later one of 300 KiB still fits.
    if (m_bytesRead + size > kPageBudget.bytes || m_styleSheetBytesRead + size > kPageBudget.styleSheetBytes) {
        if (m_bytesRead + size > kPageBudget.bytes)
            m_boundsMet.bytes = true;
        else
            m_boundsMet.styleSheetBytes = true;
        leaveOut(m_styleSheetsLeftOut);
        return resourceAnswer(StyleSheetResource, std::nullopt);
    }
    // Counted before it is read: a file that grows is read no further than this size.
    m_bytesRead += size;
    m_styleSheetBytesRead += size;
    return resourceAnswer(StyleSheetResource, found.readAll(size));
}

QVariant AnsweringDocument::pictureOf(const FoundFile &found)
{
    const qint64 size = found.status().st_size;
    if (m_bytesRead + size > kPageBudget.bytes) {
        m_boundsMet.bytes = true;
        leaveOut(m_picturesLeftOut);
        return resourceAnswer(ImageResource, std::nullopt);
    }
    m_bytesRead += size;
    PictureRefusal why = PictureRefusal::None;
    // Unscaled, and held to the pixels still unspent: after 60,000,000, a picture of 3000 by 2000
    // is refused, as 4,000,000 remain. Its bytes stay charged.
    const QImage picture = readPicture(found, 0, kPageBudget.pixels - m_pixelsDecoded, &why);
    if (why == PictureRefusal::TooManyPixels) {
        m_boundsMet.pixels = true;
        leaveOut(m_picturesLeftOut);
    }
    if (picture.isNull())
        return resourceAnswer(ImageResource, std::nullopt);
    m_pixelsDecoded += qint64(picture.width()) * picture.height();
    return picture;
}

QVariant AnsweringDocument::answerFor(int type, const QUrl &address)
{
    if (!m_finder || (type != ImageResource && type != StyleSheetResource))
        return resourceAnswer(type, std::nullopt);
    const FoundFile found = m_finder(address);
    if (!found.allowed())
        return resourceAnswer(type, std::nullopt);
    // The type is part of the key because one file may be asked for both as a picture and as a
    // style sheet, with different answers.
    const std::pair file(type, std::pair(quint64(found.status().st_dev), quint64(found.status().st_ino)));
    if (const auto known = m_answersByFile.constFind(file); known != m_answersByFile.cend())
        return *known;
    const QVariant answer = type == StyleSheetResource ? styleSheetOf(found) : pictureOf(found);
    // Refusals are kept too, so a second address of a file left out does not count it again.
    m_answersByFile.insert(file, answer);
    return answer;
}

QVariant AnsweringDocument::loadResource(int type, const QUrl &name)
{
    const std::pair key(type, baseUrl().resolved(name));
    if (!m_answers.contains(key) && !m_answersGiven) {
        const auto start = threadProcessorTime();
        m_answers.insert(key, answerFor(type, key.second));
        m_readingTime += threadProcessorTime() - start;
    }
    return m_answers.value(key, resourceAnswer(type, std::nullopt));
}

} // namespace kelmo::platform
