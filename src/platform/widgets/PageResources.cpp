#include "PageResources.h"

#include <QImage>
#include <QString>

namespace kelmo::platform {

namespace {

QImage emptyPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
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

AnsweringDocument::AnsweringDocument(Reader reader, QObject *parent)
    : QTextDocument(parent)
    , m_reader(std::move(reader))
{
}

void AnsweringDocument::clear()
{
    m_read.clear();
    m_answers.clear();
    QTextDocument::clear();
}

QVariant AnsweringDocument::loadResource(int type, const QUrl &name)
{
    const std::pair key(type, baseUrl().resolved(name));
    if (!m_answers.contains(key)) {
        // A file named both as a picture and as a style sheet is read once.
        const bool wanted = m_reader && (type == ImageResource || type == StyleSheetResource);
        if (wanted && !m_read.contains(key.second))
            m_read.insert(key.second, m_reader(key.second));
        m_answers.insert(key, resourceAnswer(type, wanted ? m_read.value(key.second) : std::nullopt));
    }
    return m_answers.value(key, resourceAnswer(type, std::nullopt));
}

} // namespace kelmo::platform
