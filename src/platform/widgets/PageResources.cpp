/*
 * Answers the resources a page names from a table kept with the document, filled on first request.
 * loadResource resolves the name, answerFor reads the file through the finder, and resourceAnswer
 * gives the empty form when nothing usable was read. Answers stay until clear() empties the table.
 */
#include "PageResources.h"

#include "Pictures.h"

#include <QImage>
#include <QString>

namespace kelmo::platform {

namespace {

QImage emptyPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialized pixels: without the fill this one could show as a coloured
    // dot.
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
    QTextDocument::clear();
}

QVariant AnsweringDocument::answerFor(int type, const QUrl &address) const
{
    if (!m_finder || (type != ImageResource && type != StyleSheetResource))
        return resourceAnswer(type, std::nullopt);
    const FoundFile found = m_finder(address);
    if (type == StyleSheetResource)
        return resourceAnswer(type, found.readAll(kLargestStyleSheet));
    const QImage picture = readPicture(found);
    return picture.isNull() ? resourceAnswer(type, std::nullopt) : QVariant(picture);
}

QVariant AnsweringDocument::loadResource(int type, const QUrl &name)
{
    const std::pair key(type, baseUrl().resolved(name));
    // Tested by key, not by value, so the empty answer for a missing file is kept too and the
    // finder is not asked again before clear().
    if (!m_answers.contains(key))
        m_answers.insert(key, answerFor(type, key.second));
    return m_answers.value(key, resourceAnswer(type, std::nullopt));
}

} // namespace kelmo::platform
